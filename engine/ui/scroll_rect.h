// A scroll view: a finger drags the content inside the viewport (which clips it with a
// RectMask2D); released, it glides to a stop on real time. Scroll bars follow and drive it.
// The content is a child of the viewport.
#pragma once

#include "engine/core/delegate.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

class Scrollbar;

enum class ScrollMovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's own rectangle
  bool horizontal = false;
  bool vertical = true;
  ScrollMovementType movementType = ScrollMovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of speed kept after one second
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;

  // 0..1 on each axis: (0, 0) shows the bottom-left of the content, (0, 1) its top-left.
  Vector2 normalizedPosition() const;
  void set_normalizedPosition(Vector2 p);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float v) { set_normalizedPosition({normalizedPosition().x, v}); }
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void set_horizontalNormalizedPosition(float v) { set_normalizedPosition({v, normalizedPosition().y}); }
  Vector2 velocity() const { return m_velocity; }
  void StopMovement() { m_velocity = {0, 0}; }

  void OnInitializePotentialDrag(PointerEventData& e) override { m_velocity = {0, 0}; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RectTransform* View() const;
  // Content and view rectangles in the view's local units.
  bool Bounds(Rect& contentRect, Rect& viewRect) const;
  // How far the content lies past where it may go (0 when inside).
  Vector2 Overshoot(Vector2 extraMove) const;
  void SetContentPosition(Vector2 anchored);
  void UpdateScrollbars();
  void OnScrollbar(int axis, float value);

  bool m_dragging = false;
  int m_dragPointer = 0;
  Vector2 m_pointerStart;   // view-local
  Vector2 m_contentStart;   // content anchoredPosition
  Vector2 m_velocity;
  Vector2 m_prevPosition;
  bool m_havePrev = false;
  Vector2 m_springVelocity;
  void BindScrollbars();
  Callable<void(float)> m_hListener, m_vListener;
  Ref<Scrollbar> m_boundH, m_boundV;
  bool m_updatingBars = false;
};

}  // namespace furrow
