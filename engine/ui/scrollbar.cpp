/*
 * Maps a pointer position along a track to a value from 0 to 1 and shows it by anchoring the
 * handle inside that track. A press passes through the base class, then either grabs the handle or
 * jumps to the pressed point, and later drags reuse the stored m_offset. Both routes end in Set,
 * which stores, redraws and then notifies.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/transform.h"

namespace furrow {

float Scrollbar::ClampValue(float v) const {
  if (!std::isfinite(v)) v = 0.0f;
  v = Mathf::Clamp01(v);
  // With 5 steps, 0.6 * 4 = 2.4 rounds to 2 and gives 0.5. One step would divide by zero, hence
  // the test.
  if (numberOfSteps > 1) v = Mathf::Round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
  return v;
}

float Scrollbar::value() const { return ClampValue(m_value); }

void Scrollbar::Set(float v, bool notify) {
  float nv = ClampValue(v);
  bool changed = nv != m_value;
  m_value = nv;
  RefreshVisual();
  if (changed && notify) onValueChanged.Invoke(nv);
}

void Scrollbar::set_value(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::set_size(float s) {
  m_size = std::isfinite(s) ? Mathf::Clamp01(s) : 0.0f;
  RefreshVisual();
}

RectTransform* Scrollbar::Track() const {
  if (RectTransform* h = handleRect.Get(); h && h->parentRect()) return h->parentRect();
  return gameObject()->GetComponent<RectTransform>();
}

void Scrollbar::UpdateDrag(const PointerEventData& e) {
  RectTransform* track = Track();
  if (!track) return;
  Vector2 local;
  if (!track->ScreenToLocal(e.position, local)) return;
  Rect r = track->rect();
  int a = Axis();
  float len = a == 0 ? r.width : r.height;
  float handle = len * m_size;
  float travel = len - handle;
  // A handle as long as its track has nowhere to go, and the division below needs a positive
  // travel.
  if (travel <= 0) return;
  // Where the handle's centre should be, from the track's start.
  float centre = (a == 0 ? local.x - r.x : local.y - r.y) - m_offset;
  // On a 200 unit track with size 0.2 the handle is 40 and the travel 160, so a centre at 100
  // gives (100 - 20) / 160 = 0.5.
  float v = Mathf::Clamp01((centre - handle * 0.5f) / travel);
  set_value(Reversed() ? 1.0f - v : v);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  bool wasPressed = IsPressed();
  Selectable::OnPointerDown(e);
  // Without the earlier wasPressed reading, a second finger would reset the offset of the drag in
  // progress.
  if (wasPressed || !IsPressed()) return;
  m_offset = 0.0f;
  if (GrabsHandle(handleRect.Get(), Track(), e.position, Axis(), m_offset)) return;
  // A press on the track brings the handle's centre under the finger.
  UpdateDrag(e);
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (e.pointerId != pressingPointer() || !IsInteractable()) return;
  UpdateDrag(e);
}

void Scrollbar::RefreshVisual() {
  Selectable::RefreshVisual();
  RectTransform* h = handleRect.Get();
  if (!h) return;
  float v = value();
  if (Reversed()) v = 1.0f - v;
  // Value 0.5 with size 0.2 starts at 0.4 and ends at 0.6; value 1 ends exactly at the track's
  // end.
  float start = v * (1.0f - m_size);
  if (Axis() == 0) {
    h->anchorMin.x = start;
    h->anchorMax.x = start + m_size;
  } else {
    h->anchorMin.y = start;
    h->anchorMax.y = start + m_size;
  }
}

}  // namespace furrow
