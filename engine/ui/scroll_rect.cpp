/*
 * Moves a content rectangle within a view by drag, glide, spring and scroll bar. Bounds puts both
 * rectangles into the view's units, and Overshoot, normalizedPosition and its setter work from
 * those. Drags, LateUpdate and set_normalizedPosition move the content through SetContentPosition,
 * which applies the axis locks and clamping and then refreshes the bars. During a drag LateUpdate
 * measures velocity; outside one it spends that velocity or springs the content back. The
 * m_updatingBars flag keeps bar updates made here from coming back as scroll commands.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/scrollbar.h"

namespace furrow {

namespace {
// A drag past the end moves the content less and less (a rubber band).
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a view of 400, an overshoot of 200 becomes about 86; however large the overshoot, the
  // result does not exceed the view's size.
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(over);
}
float Get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void Set(Vector2& v, int a, float x) {
  if (a == 0) v.x = x;
  else v.y = x;
}
}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return gameObject()->GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Rect& c, Rect& v) const {
  RectTransform* view = View();
  RectTransform* ct = content.Get();
  if (!view || !ct) return false;
  v = view->rect();
  Vector3 corners[4];
  // This call also syncs the Transforms from the topmost element down to the content, so it comes
  // before the view's Transform is used for the conversion.
  ct->GetWorldCorners(corners);
  Transform* vt = view->transform();
  Vector3 a = vt->InverseTransformPoint(corners[0]);
  Vector3 b = vt->InverseTransformPoint(corners[2]);
  c = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return true;
}

// Tests a move without making it. The result is signed so that subtracting it brings the content
// back: a view from -300 to 0 and content from -250 to 250 give 50 on y.
Vector2 ScrollRect::Overshoot(Vector2 extra) const {
  Rect c, v;
  if (!Bounds(c, v)) return {0, 0};
  c.x += extra.x;
  c.y += extra.y;
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float cMin = a == 0 ? c.x : c.y, cSize = a == 0 ? c.width : c.height;
    float vMin = a == 0 ? v.x : v.y, vSize = a == 0 ? v.width : v.height;
    float o = 0;
    if (cSize <= vSize) {
      // Smaller than the view: it rests at the start (left, or top).
      o = a == 0 ? cMin - vMin : (cMin + cSize) - (vMin + vSize);
    } else if (cMin > vMin) {
      o = cMin - vMin;
    } else if (cMin + cSize < vMin + vSize) {
      o = (cMin + cSize) - (vMin + vSize);
    }
    Set(out, a, o);
  }
  return out;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* ct = content.Get();
  if (!ct) return;
  if (!horizontal) p.x = ct->anchoredPosition.x;
  if (!vertical) p.y = ct->anchoredPosition.y;
  if (movementType == ScrollMovementType::Clamped) {
    Vector2 over = Overshoot(p - ct->anchoredPosition);
    p -= over;
  }
  if (!(p == ct->anchoredPosition)) {
    ct->anchoredPosition = p;
    ct->SyncTransform();
  }
  UpdateScrollbars();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* view = View();
  RectTransform* ct = content.Get();
  if (!view || !ct || !isActiveAndEnabled()) return;
  // From where the finger went down: what was under it stays under it.
  if (!view->ScreenToLocal(e.pressPosition, m_pointerStart)) return;
  m_contentStart = ct->anchoredPosition;
  m_dragging = true;
  m_dragPointer = e.pointerId;
  m_velocity = {0, 0};
  // The first LateUpdate of the drag then only records a position, so no speed is measured against
  // one from before the drag.
  m_havePrev = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!m_dragging || e.pointerId != m_dragPointer) return;
  RectTransform* view = View();
  RectTransform* ct = content.Get();
  Vector2 local;
  if (!view || !ct || !view->ScreenToLocal(e.position, local)) return;
  // Computed from the start of the drag, not step by step, so the rubber band's damping does not
  // accumulate from one event to the next.
  Vector2 target = m_contentStart + (local - m_pointerStart);
  if (movementType == ScrollMovementType::Elastic) {
    Vector2 over = Overshoot(target - ct->anchoredPosition);
    Rect v = view->rect();
    for (int a = 0; a < 2; ++a) {
      float o = Get(over, a);
      if (o != 0) Set(target, a, Get(target, a) - o + RubberDelta(o, a == 0 ? v.width : v.height));
    }
  }
  SetContentPosition(target);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.pointerId == m_dragPointer) m_dragging = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* ct = content.Get();
  if (!ct) return;
  float dt = Time::unscaledDeltaTime();
  // A zero step would divide by zero where the drag speed is measured.
  if (dt <= 0) return;
  Vector2 pos = ct->anchoredPosition;
  if (!m_dragging) {
    Vector2 over = Overshoot({0, 0});
    Vector2 next = pos;
    for (int a = 0; a < 2; ++a) {
      float o = Get(over, a);
      float sv = Get(m_springVelocity, a);
      if (movementType == ScrollMovementType::Elastic && o != 0) {
        // Spring back past the end; no gliding while out there.
        float p = Get(pos, a);
        float n = Mathf::SmoothDamp(p, p - o, sv, elasticity, Mathf::Infinity, dt);
        // SmoothDamp closes in ever more slowly, so the last half unit is jumped to end the
        // spring.
        if (std::fabs(n - (p - o)) < 0.5f) n = p - o;
        Set(next, a, n);
        Set(m_velocity, a, 0);
      } else if (inertia) {
        // The power makes the loss independent of frame rate: at a rate of 0.135 a speed of 1000
        // falls to 135 in one second, whether in one step or many.
        float v = Get(m_velocity, a) * std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1.0f) v = 0;
        Set(m_velocity, a, v);
        Set(next, a, Get(pos, a) + v * dt);
      } else {
        Set(m_velocity, a, 0);
      }
      Set(m_springVelocity, a, sv);
    }
    if (!(next == pos)) SetContentPosition(next);
  } else if (inertia && m_havePrev) {
    Vector2 measured = (pos - m_prevPosition) / dt;
    // At 0.02 s per frame a fifth of the new reading is blended in, and from 0.1 s all of it.
    // While a finger rests the reading is 0, so a pause before release fades the glide.
    float k = Mathf::Clamp01(dt * 10.0f);
    m_velocity = m_velocity + (measured - m_velocity) * k;
  }
  m_prevPosition = ct->anchoredPosition;
  m_havePrev = true;
  UpdateScrollbars();
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  if (!Bounds(c, v)) return {0, 0};
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float cMin = a == 0 ? c.x : c.y, cSize = a == 0 ? c.width : c.height;
    float vMin = a == 0 ? v.x : v.y, vSize = a == 0 ? v.width : v.height;
    float travel = cSize - vSize;
    // Content of 500 in a view of 300 can travel 200; with its bottom 50 below the view's, n is
    // 0.25. Past an end the value leaves 0..1, and content that fits reports left and top.
    float n = travel <= 0 ? (a == 0 ? 0.0f : 1.0f) : (vMin - cMin) / travel;
    Set(out, a, n);
  }
  return out;
}

void ScrollRect::set_normalizedPosition(Vector2 n) {
  Rect c, v;
  RectTransform* ct = content.Get();
  if (!Bounds(c, v) || !ct) return;
  Vector2 p = ct->anchoredPosition;
  for (int a = 0; a < 2; ++a) {
    float cMin = a == 0 ? c.x : c.y, cSize = a == 0 ? c.width : c.height;
    float vMin = a == 0 ? v.x : v.y, vSize = a == 0 ? v.width : v.height;
    float travel = cSize - vSize;
    // Content that fits has nowhere to travel, and a NaN must not reach anchoredPosition; such an
    // axis is left out of the move.
    if (travel <= 0 || !std::isfinite(Get(n, a))) continue;
    float wantMin = vMin - Mathf::Clamp01(Get(n, a)) * travel;
    Set(p, a, Get(p, a) + (wantMin - cMin));
  }
  m_velocity = {0, 0};
  SetContentPosition(p);
}

void ScrollRect::UpdateScrollbars() {
  if (m_updatingBars) return;
  // Binding while disabled would put back the listeners OnDisable removed.
  if (isActiveAndEnabled()) BindScrollbars();
  m_updatingBars = true;
  Rect c, v;
  if (Bounds(c, v)) {
    Vector2 n = normalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.Get()) {
      h->set_size(c.width > 0 ? Mathf::Clamp01(v.width / c.width) : 1.0f);
      h->SetValueWithoutNotify(n.x);
    }
    if (Scrollbar* s = verticalScrollbar.Get()) {
      s->set_size(c.height > 0 ? Mathf::Clamp01(v.height / c.height) : 1.0f);
      s->SetValueWithoutNotify(n.y);
    }
  }
  m_updatingBars = false;
}

void ScrollRect::OnScrollbar(int axis, float value) {
  if (m_updatingBars) return;
  // The setter takes both axes, so the other one is passed back at its present value.
  Vector2 n = normalizedPosition();
  Set(n, axis, value);
  set_normalizedPosition(n);
}

// The bound references remember which bar holds the listener, so a replaced bar is unhooked and
// the new one is hooked once.
void ScrollRect::BindScrollbars() {
  // Scroll bars may be set after the view was enabled (objects made in code): follow the fields.
  if (m_boundH.Get() != horizontalScrollbar.Get()) {
    if (Scrollbar* old = m_boundH.Get()) old->onValueChanged.RemoveListener(m_hListener);
    if (Scrollbar* h = horizontalScrollbar.Get()) h->onValueChanged.AddListener(m_hListener);
    m_boundH = horizontalScrollbar;
  }
  if (m_boundV.Get() != verticalScrollbar.Get()) {
    if (Scrollbar* old = m_boundV.Get()) old->onValueChanged.RemoveListener(m_vListener);
    if (Scrollbar* v = verticalScrollbar.Get()) v->onValueChanged.AddListener(m_vListener);
    m_boundV = verticalScrollbar;
  }
}

void ScrollRect::OnEnable() {
  Ref<ScrollRect> self(this);
  m_hListener = Callable<void(float)>([self](float v) {
    if (ScrollRect* s = self.Get()) s->OnScrollbar(0, v);
  });
  m_vListener = Callable<void(float)>([self](float v) {
    if (ScrollRect* s = self.Get()) s->OnScrollbar(1, v);
  });
  m_boundH.Reset();
  m_boundV.Reset();
  BindScrollbars();
}

void ScrollRect::OnDisable() {
  // Goes by the bound bars, not the public fields, which may name other bars by now.
  if (Scrollbar* h = m_boundH.Get()) h->onValueChanged.RemoveListener(m_hListener);
  if (Scrollbar* v = m_boundV.Get()) v->onValueChanged.RemoveListener(m_vListener);
  m_boundH.Reset();
  m_boundV.Reset();
  m_dragging = false;
  m_velocity = {0, 0};
}

}  // namespace furrow
