/*
 * Maps a pointer position along a track to a value between two limits, and shows that value
 * through a fill and a handle. Presses and drags become a fraction from 0 to 1, which
 * set_normalizedValue turns into a value for Set to clamp, store, draw and announce. RefreshVisual
 * goes the other way, from value back to fraction, so both directions must treat Reversed alike.
 * Until the object wakes, Set merely stores.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/ui/image.h"

namespace furrow {

float Slider::ClampValue(float v) const {
  if (!std::isfinite(v)) v = minValue;
  // The limits may be given in descending order; they are sorted for the clamp alone, while the
  // fraction keeps their given direction.
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = Mathf::Round(v);
  return v;
}

float Slider::value() const { return ClampValue(m_value); }

void Slider::Awake() {
  Selectable::Awake();
  // The range is in place by now, so a value stored while dormant can be clamped; this notifies
  // nobody.
  m_value = ClampValue(m_value);
}

void Slider::Set(float v, bool notify) {
  // Scene data may give the value before the range: keep it as given until the object wakes.
  if (gameObject() && gameObject()->IsDormant()) {
    m_value = std::isfinite(v) ? v : minValue;
    return;
  }
  float nv = ClampValue(v);
  bool changed = nv != m_value;
  m_value = nv;
  // Stored and drawn before the event, so a listener that reads the slider sees the new value.
  RefreshVisual();
  if (changed && notify) onValueChanged.Invoke(nv);
}

void Slider::set_value(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0.0f;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

// On a range of 10 to 50, a fraction of 0.25 gives 10 + 40 * 0.25 = 20.
void Slider::set_normalizedValue(float n) { set_value(minValue + (maxValue - minValue) * Mathf::Clamp01(n)); }

RectTransform* Slider::ClickRect() const {
  // The handle's parent comes first because its anchors are fractions of that rectangle, so
  // pointer and handle share one scale.
  if (RectTransform* h = handleRect.Get(); h && h->parentRect()) return h->parentRect();
  if (RectTransform* f = fillRect.Get(); f && f->parentRect()) return f->parentRect();
  return gameObject()->GetComponent<RectTransform>();
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* area = ClickRect();
  if (!area) return;
  Vector2 local;
  if (!area->ScreenToLocal(e.position, local)) return;
  Rect r = area->rect();
  int a = Axis();
  float len = a == 0 ? r.width : r.height;
  if (len <= 0) return;
  float pos = (a == 0 ? local.x - r.x : local.y - r.y) - m_offset;
  // The handle's centre travels the full length: on a 200 unit track, a press at 130 with offset 5
  // gives 125 / 200 = 0.625.
  float n = Mathf::Clamp01(pos / len);
  if (Reversed()) n = 1.0f - n;
  set_normalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  bool wasPressed = IsPressed();
  Selectable::OnPointerDown(e);
  // Goes on only if this very event started the press; a second finger or a disabled control stops
  // here.
  if (wasPressed || !IsPressed()) return;
  m_offset = 0.0f;
  if (GrabsHandle(handleRect.Get(), ClickRect(), e.position, Axis(), m_offset)) return;
  // A press beside the handle brings the handle under the finger.
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.pointerId != pressingPointer() || !IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::RefreshVisual() {
  Selectable::RefreshVisual();
  float n = normalizedValue();
  int a = Axis();
  bool rev = Reversed();
  auto setAxis = [a](Vector2& v, float x) {
    if (a == 0) v.x = x;
    else v.y = x;
  };
  if (RectTransform* f = fillRect.Get()) {
    Image* img = f->gameObject()->GetComponent<Image>();
    if (img && img->type == ImageType::Filled) {
      // A filled image shows the fraction itself, so its anchors are left alone.
      img->fillAmount = n;
    } else {
      // At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
      setAxis(f->anchorMin, rev ? 1.0f - n : 0.0f);
      setAxis(f->anchorMax, rev ? 1.0f : n);
    }
  }
  if (RectTransform* h = handleRect.Get()) {
    float p = rev ? 1.0f - n : n;
    setAxis(h->anchorMin, p);
    setAxis(h->anchorMax, p);
  }
}

}  // namespace furrow
