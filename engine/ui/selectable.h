// The base of controls a finger can press: interactable flag, colour tint transition and
// press tracking. A non-interactable control still catches touches (they do not fall through
// to what lies beneath) but does nothing with them.
#pragma once

#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace furrow {

class RectTransform;

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };
enum class SelectableTransition { None = 0, ColorTint = 1 };

struct ColorBlock {
  static constexpr bool kIsRecord = true;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // tinted by the transition; defaults to a graphic on this object

  bool interactable() const { return m_interactable; }
  void set_interactable(bool on);
  // Own flag and the canvas groups above.
  bool IsInteractable() const;
  // Pressed while the finger that pressed it is down and over it (sliding off shows it released).
  SelectionState currentState() const;
  bool IsPressed() const { return m_pressPointer != kNoPointer; }
  int pressingPointer() const { return m_pressPointer; }

  // Brings the tint (and subclasses' visuals) up to date; the renderer calls it every frame.
  virtual void RefreshVisual();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Awake() override;
  void OnDisable() override;

 protected:
  // For a control with a handle on a track (a slider, a scroll bar): true when a press at
  // `screen` lands on the handle, with `offset` set to how far along `axis` (0 across, 1 up)
  // it sits from the handle's centre in the track's units, so dragging keeps the handle where
  // the finger holds it instead of jumping its centre there.
  static bool GrabsHandle(RectTransform* handle, RectTransform* track, Vector2 screen, int axis, float& offset);

  static constexpr int kNoPointer = -1000000;
  bool m_interactable = true;
  int m_pressPointer = kNoPointer;
  int m_lastReleased = kNoPointer;  // the pointer whose release is being handled (for click)
  std::vector<int> m_inside;       // pointers over this control
};

}  // namespace furrow
