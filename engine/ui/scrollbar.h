// A scroll position 0..1 with a handle whose length shows the visible share (size).
#pragma once

#include "engine/core/delegate.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace furrow {

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  int numberOfSteps = 0;  // 0 or 1: continuous
  SceneEvent<float> onValueChanged;

  float value() const;
  void set_value(float v);  // clamped to 0..1 (and to the steps); notifies when it changes
  void SetValueWithoutNotify(float v);
  float size() const { return m_size; }
  void set_size(float s);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void RefreshVisual() override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  // 0 works on x and 1 on y, for both the pointer arithmetic and the handle's anchors.
  int Axis() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
  }
  // True when the value grows against the local axis. UpdateDrag and RefreshVisual both flip by 1
  // - v, and must agree or the handle would run away from the finger.
  bool Reversed() const {
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  }
  RectTransform* Track() const;
  void UpdateDrag(const PointerEventData& e);
  // Clamped again by value(), so a later change to numberOfSteps shows up on reading.
  float m_value = 0.0f;
  // Share of the track the handle covers; set_size keeps it within 0..1 and turns non-finite input
  // into 0.
  float m_size = 0.2f;
  // Distance from the handle's centre to the press, along the axis in track units; 0 when the
  // press missed the handle.
  float m_offset = 0.0f;
};

}  // namespace furrow
