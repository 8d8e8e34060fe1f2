/*
 * Slides a text leftward across its rectangle and fades a text's alpha, both advanced in Update.
 * The slide keeps no clock: its progress is the anchored x itself, measured against a bound taken
 * once in Start. The fade counts unscaled seconds in m_elapsed, which FactorAt turns into progress
 * and Sample into alpha; enabling the component starts the count again.
 */
#include "game/world/ambient_text.h"

#include <cmath>

#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace furrow {

void TextAimation::Start() {
  RectTransform* r = RequireRectTransform(gameObject());
  m_bound = -r->rect().width;
}

void TextAimation::Update() {
  RectTransform* r = RequireRectTransform(gameObject());
  // MoveTowards lands exactly on the bound, so the == below is enough to catch the end. A width of
  // 400 gives a bound of -400 and a restart at 200.
  float x = Mathf::MoveTowards(r->anchoredPosition.x, m_bound, speed * Time::deltaTime());
  // Once it has left, it comes in again from half a width to the right.
  if (x == m_bound) x = -m_bound / 2;
  r->anchoredPosition.x = x;
}

float TweenAlphaText::value() const {
  const Text* t = GetComponent<Text>();
  return t ? t->color.a : 1.0f;
}

void TweenAlphaText::set_value(float alpha) {
  if (Text* t = GetComponent<Text>()) t->color.a = alpha;
}

void TweenAlphaText::Sample(float factor) { set_value(from + (to - from) * factor); }

void TweenAlphaText::Play() {
  m_elapsed = 0;
  Sample(0);
}

// At 2.25 durations Loop gives 0.25; at 1.25 PingPong gives 0.75 on its way back, while Once stays
// at 1.
float TweenAlphaText::FactorAt(float elapsed) const {
  if (!(duration > 0)) return 1;
  const float cycles = elapsed / duration;
  switch (style) {
    case Style::Loop:
      return cycles - std::floor(cycles);
    case Style::PingPong: {
      const float f = Mathf::Repeat(cycles, 2.0f);
      return f <= 1 ? f : 2 - f;
    }
    case Style::Once:
      break;
  }
  return Mathf::Clamp01(cycles);
}

void TweenAlphaText::OnEnable() { Play(); }

void TweenAlphaText::Update() {
  if (style == Style::Once && m_elapsed >= duration) return;
  m_elapsed += Time::unscaledDeltaTime();
  Sample(FactorAt(m_elapsed));
}

void RegisterAmbientTextTypes() {
  Reflect::Component<TextAimation>("TextAimation", [](auto& f) { f.Field("speed", &TextAimation::speed); });
  Reflect::Enum<TweenAlphaText::Style>("TweenAlphaText.Style", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
  Reflect::Component<TweenAlphaText>("TweenAlphaText", [](auto& f) {
    f.Field("from", &TweenAlphaText::from);
    f.Field("to", &TweenAlphaText::to);
    f.Field("duration", &TweenAlphaText::duration);
    f.Field("style", &TweenAlphaText::style);
    f.Method("Play", &TweenAlphaText::Play);
    f.Method("SetStartToCurrentValue", &TweenAlphaText::SetStartToCurrentValue);
    f.Method("SetEndToCurrentValue", &TweenAlphaText::SetEndToCurrentValue);
  });
}

}  // namespace furrow
