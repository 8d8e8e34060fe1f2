/*
 * Synthesises four implement sounds in code and registers them in ClipLibrary by name. Register
 * hands over a builder function for each: HitchClank mixes two falling notes into a single hit,
 * and NoiseLoop makes the three looping sounds from filtered, pulsing noise.
 */
#include "game/fieldwork/implement_sounds.h"

#include <cmath>
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/audio/synth.h"
#include "game/platform/sound_bank.h"

namespace furrow::ImplementSounds {
namespace {
constexpr int kRate = SoundBank::kSampleRate;

std::size_t At(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

AudioClipPtr HitchClank() {
  std::vector<float> mix(At(0.35), 0.0f);
  Note hit;
  hit.wave = Waveform::Square;
  hit.frequency = 660.0f;
  hit.frequencyEnd = 420.0f;
  hit.amplitude = 0.4f;
  hit.envelope = {0.001f, 0.0f, 1.0f, 0.18f};
  Synth::MixInto(mix, Synth::Render(hit, kRate), 0, 1.0f, false);
  // The same note is reused with its envelope, higher, at half the amplitude and 0.06 seconds
  // later, as a second strike.
  hit.frequency = 1240.0f;
  hit.frequencyEnd = 980.0f;
  hit.amplitude = 0.2f;
  Synth::MixInto(mix, Synth::Render(hit, kRate), At(0.06), 1.0f, false);
  Synth::LowPass(mix, 3000.0f, kRate, false);
  Synth::Normalize(mix, 0.7f);
  return AudioClip::Make("HitchClank", kRate, std::move(mix));
}

// A one-second loop of filtered noise with a slow pulse.
AudioClipPtr NoiseLoop(const char* name, float cutoff, float pulseHz, float depth, uint32_t seed) {
  const float seconds = 1.0f;
  std::vector<float> mix = Synth::LoopTone(Waveform::Noise, 0.0f, seconds, 0.6f, kRate, seed);
  Synth::LowPass(mix, cutoff, kRate, true);
  // The loop lasts one second, so a whole-number pulseHz such as 6, 14 or 2 ends on a complete
  // pulse and repeats without a jump.
  Synth::Tremolo(mix, pulseHz, depth, kRate);
  Synth::Normalize(mix, 0.6f);
  return AudioClip::Make(name, kRate, std::move(mix));
}
}  // namespace

void Register() {
  // One name stands for all four, so a repeated call adds nothing.
  if (ClipLibrary::Has("HitchClank")) return;
  ClipLibrary::Add("HitchClank", HitchClank);
  ClipLibrary::Add("SoilRumble", [] { return NoiseLoop("SoilRumble", 260.0f, 6.0f, 0.35f, 11); });
  ClipLibrary::Add("SeedRattle", [] { return NoiseLoop("SeedRattle", 2400.0f, 14.0f, 0.6f, 13); });
  ClipLibrary::Add("SprayHiss", [] { return NoiseLoop("SprayHiss", 7000.0f, 2.0f, 0.1f, 17); });
}

}  // namespace furrow::ImplementSounds
