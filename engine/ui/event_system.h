// Takes pointer input once a frame (on real time, so the interface works while the game is
// paused), hit-tests the canvases top-most first and sends the pointer events. Every finger is
// its own pointer: one thumb can steer while the other holds a pedal.
//
// Hit testing: the top-most canvas (highest sort order) first; inside a canvas, later siblings
// and children lie over earlier ones and their parents. Only active, enabled graphics with
// raycastTarget count, inside their masks, and not under a canvas group that stops raycasts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/draw2d.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_renderer.h"

namespace furrow {

class Graphic;
class Canvas;

struct UiRaycastHit {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  Canvas* canvas = nullptr;
};

class EventSystem : public Subsystem {
 public:
  // Adds itself to the running engine; there is one at a time.
  EventSystem();
  ~EventSystem() override;
  static EventSystem* Current();

  // Pointer input: queued, and sent in the next frame's interface stage (or by ProcessEvents).
  void PointerEvent(int pointerId, PointerPhase phase, Vector2 screenPos);
  void ProcessEvents();
  // Distance in pixels a press must move before a drag begins.
  float dragThreshold = 10.0f;
  // Read the input library's touches each frame (when it is built in).
  bool readTouches = true;

  // Top-most first.
  std::vector<UiRaycastHit> RaycastAll(Vector2 screen) const;
  GameObject* Raycast(Vector2 screen) const;
  // Whether that pointer is over an interface object (the game ignores such touches).
  bool IsPointerOverGameObject(int pointerId) const;
  const PointerEventData* Pointer(int pointerId) const;

  // The selected object (a number field being edited); keyboard text goes to it.
  GameObject* selected() const { return m_selected.Get(); }
  void SetSelected(GameObject* go);
  void InjectText(const std::string& utf8);
  void InjectKey(UiKey key);
  // True while the selected object takes text: the platform shows the keyboard.
  bool WantsTextInput() const;

  // Lays out and collects every canvas into the interface's draw list. The app asks for it
  // right before drawing: renderer.SetUiCallback([&] { return &events.BuildDrawList(); }).
  const DrawList2D& BuildDrawList();
  const DrawList2D& drawList() const { return m_drawList; }
  const std::vector<UiDrawQuad>& quads() const { return m_quads; }

  // The interface stage: this frame's touches and queued pointer events are sent.
  void RunStage(float dt) override;
  void OnSceneChanged(Scene* scene) override;

 private:
  struct Queued {
    int id;
    PointerPhase phase;
    Vector2 pos;
  };
  void Process(const Queued& q);
  void Press(PointerEventData& e, GameObject* hit);
  void Release(PointerEventData& e, GameObject* hit, bool canceled);
  void Drag(PointerEventData& e);
  void EnterExit(PointerEventData& e, GameObject* target);
  void ReadTouches();

  std::vector<Queued> m_queue;
  std::map<int, PointerEventData> m_pointers;
  Ref<GameObject> m_selected;
  DrawList2D m_drawList;
  std::vector<UiDrawQuad> m_quads;
  bool m_processing = false;
};

}  // namespace furrow
