// The game's ready-made sounds, synthesised in code. Each call builds a fresh clip; the same
// call always gives the same samples.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/score.h"

namespace furrow {
namespace SoundBank {

inline constexpr int kSampleRate = 44100;

// A one-second diesel hum that loops seamlessly; its pitch follows the vehicle's speed.
AudioClipPtr EngineHum();
// A two-tone farm-vehicle horn, about 0.6 s.
AudioClipPtr Horn();
// A short soft click for interface buttons, about 40 ms.
AudioClipPtr ButtonClick();
// A bright rising jingle with a closing chord for a completed level, about 1.5 s.
AudioClipPtr Celebration();
// A falling "wah-wah-wah-waah" for a failed level, about 1.9 s.
AudioClipPtr FailureSting();
// Eight gentle bars in C major at 96 beats a minute (20 s), seamless when looped.
AudioClipPtr MusicLoop();

// The scores of the three above, which the clip library makes in pieces.
Score CelebrationScore();
Score FailureScore();
Score MusicScore();

// Adds every clip above to the clip library under its name ("EngineHum", "Horn",
// "ButtonClick", "Celebration", "FailureSting", "MusicLoop").
void Register();

}  // namespace SoundBank
}  // namespace furrow
