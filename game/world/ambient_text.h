// Two small text animations: a line that scrolls right to left across its rectangle and
// starts over, and a fade of a text's transparency.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class TextAimation : public Behaviour {
 public:
  float speed = 200;  // units per second
  // Minus the rectangle's width, recorded when it starts: where the line leaves.
  float bound() const { return m_bound; }
  void Start() override;
  void Update() override;

 private:
  float m_bound = 0;
};

// Fades the alpha of the text on its object from `from` to `to` over `duration` seconds of
// real time (a fade on a paused screen still runs); `Sample` sets it at any progress.
class TweenAlphaText : public Behaviour {
 public:
  enum class Style { Once = 0, Loop = 1, PingPong = 2 };
  float from = 1, to = 1;
  float duration = 1;
  Style style = Style::Once;

  // The text's alpha (1 when the object has no text); writing keeps red, green and blue.
  float value() const;
  void set_value(float alpha);
  // Alpha at progress `factor` from 0 to 1: from + (to - from) * factor.
  void Sample(float factor);
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }
  // Starts the fade over from `from`.
  void Play();
  // The progress reached by `elapsed` seconds under the style.
  float FactorAt(float elapsed) const;

  void OnEnable() override;
  void Update() override;

 private:
  float m_elapsed = 0;
};

// Registers the text animations with reflection.
void RegisterAmbientTextTypes();

}  // namespace furrow
