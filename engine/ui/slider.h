// A value between a minimum and a maximum, set by pressing and dragging along its track.
// The fill rectangle stretches to the value (or a filled image fills to it) and the handle
// sits at it.
#pragma once

#include "engine/core/delegate.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace furrow {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SceneEvent<float> onValueChanged;

  float value() const;
  // Clamped (and rounded with wholeNumbers); notifies when it changes.
  void set_value(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void set_normalizedValue(float n);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void RefreshVisual() override;
  void Awake() override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  int Axis() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1; }
  bool Reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
  RectTransform* ClickRect() const;
  void UpdateDrag(const PointerEventData& e);
  float m_value = 0.0f;
  float m_offset = 0.0f;  // press point minus handle centre along the axis (units of the track)
};

}  // namespace furrow
