/*
 * Checks the synthesizer on plain sample vectors, from the parts of a note to finished loops:
 * pitch, waveform and envelope first, then rendered notes, mixing and filtering. Loops are judged
 * at the seam, where the jump from the last sample back to the first may be no larger than the
 * largest jump inside, since a larger one would be heard as a click. The last test covers how a
 * clip repairs bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "wave_checks.h"

namespace furrow {
namespace {

using test::LargestStep;

TEST(Synth, NoteFrequencies) {
  EXPECT_FLOAT_EQ(Synth::NoteFrequency(69), 440.0f);
  EXPECT_FLOAT_EQ(Synth::NoteFrequency(81), 880.0f);
  EXPECT_NEAR(Synth::NoteFrequency(60), 261.626f, 1e-3f);
}

// Phase is a fraction of one cycle. The saw rises as 2 * phase - 1, so 0.75 gives 0.5; the
// triangle starts at its lowest point and peaks at half the cycle.
TEST(Synth, OscillatorShapes) {
  struct Case { Waveform wave; double phase; float value; };
  const Case cases[] = {
      {Waveform::Sine, 0.0, 0.0f},     {Waveform::Sine, 0.25, 1.0f},    {Waveform::Sine, 0.75, -1.0f},
      {Waveform::Square, 0.25, 1.0f},  {Waveform::Square, 0.75, -1.0f},
      {Waveform::Saw, 0.5, 0.0f},      {Waveform::Saw, 0.75, 0.5f},
      {Waveform::Triangle, 0.0, -1.0f}, {Waveform::Triangle, 0.5, 1.0f}, {Waveform::Triangle, 0.25, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Synth::Oscillator(c.wave, c.phase), c.value, 1e-6f)
        << static_cast<int>(c.wave) << " at " << c.phase;
}

TEST(Synth, EnvelopeStages) {
  // In order: 0.1 s attack, 0.2 s decay, a sustain level of 0.5 and 0.4 s release. In the row let
  // go at 0.05, the attack still runs to 1 at 0.1 s; by 0.3 s half the release has passed, leaving
  // 0.5.
  const Envelope env{0.1f, 0.2f, 0.5f, 0.4f};
  struct Case { float t; float held; float gain; };
  const Case cases[] = {
      {0.05f, 1.0f, 0.5f},   // half way up the attack
      {0.1f, 1.0f, 1.0f},    // top of the attack
      {0.2f, 1.0f, 0.75f},   // half way down the decay
      {0.6f, 1.0f, 0.5f},    // sustain
      {1.2f, 1.0f, 0.25f},   // half way through the release
      {1.4f, 1.0f, 0.0f},    // released
      {0.3f, 0.05f, 0.5f},   // let go during the attack: the attack finishes first
      {0.1f, 0.0f, 1.0f},    // a pluck
      {-0.1f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(env.GainAt(c.t, c.held), c.gain, 1e-5f) << c.t;
}

TEST(Synth, RenderedNoteLastsDurationPlusRelease) {
  Note n;
  n.duration = 0.5f;
  n.envelope.release = 0.25f;
  EXPECT_EQ(Synth::Render(n, 1000).size(), 750u);
  n.duration = 0.0f;
  n.envelope.attack = 0.1f;
  // Even with no duration the attack is played out: 0.1 s + 0.25 s of release at 1000 Hz is 350
  // samples.
  EXPECT_EQ(Synth::Render(n, 1000).size(), 350u);
  n.duration = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Synth::Render(n, 1000).empty());
}

TEST(Synth, NoiseDependsOnlyOnItsSeed) {
  Note n;
  n.wave = Waveform::Noise;
  n.frequency = 0.0f;
  n.seed = 11;
  const auto a = Synth::Render(n, 8000);
  // A second render with the same seed must match sample for sample, so no random state may carry
  // over between calls.
  EXPECT_EQ(a, Synth::Render(n, 8000));
  n.seed = 12;
  EXPECT_NE(a, Synth::Render(n, 8000));
}

TEST(Synth, LoopToneHoldsWholeCycles) {
  // 100.3 Hz does not fit a 0.5 s loop; the tone is nudged to 100 Hz (50 cycles).
  const auto tone = Synth::LoopTone(Waveform::Sine, 100.3f, 0.5f, 1.0f, 8000);
  ASSERT_EQ(tone.size(), 4000u);
  EXPECT_NEAR(tone[0], 0.0f, 1e-6f);
  // 8000 / 100 = 80 samples to a period, so the quarter falls on sample 20.
  EXPECT_NEAR(tone[20], 1.0f, 1e-5f);  // a quarter of a 100 Hz period
  EXPECT_LE(std::fabs(tone.back() - tone.front()), LargestStep(tone) + 1e-6f);
}

TEST(Synth, MixIntoWrapsOrDrops) {
  std::vector<float> dst(4, 0.0f);
  // Starting at index 2 with gain 2, the first two samples land as 2 and 4, and the third runs
  // past the end and wraps to index 0 as 6. Without wrapping it is dropped.
  Synth::MixInto(dst, {1, 2, 3}, 2, 2.0f, true);
  EXPECT_EQ(dst, (std::vector<float>{6, 0, 2, 4}));
  std::fill(dst.begin(), dst.end(), 0.0f);
  Synth::MixInto(dst, {1, 2, 3}, 2, 1.0f, false);
  EXPECT_EQ(dst, (std::vector<float>{0, 0, 1, 2}));
}

TEST(Synth, PeriodicLowPassKeepsALoopSeamless) {
  std::vector<float> square = Synth::LoopTone(Waveform::Square, 50.0f, 0.2f, 1.0f, 8000);
  // The tone holds ten whole cycles, so it repeats evenly before filtering. A filter starting from
  // rest would bend only the beginning and break the match with the end.
  Synth::LowPass(square, 200.0f, 8000, true);
  EXPECT_LE(std::fabs(square.back() - square.front()), LargestStep(square) + 1e-6f);
}

TEST(AudioClipMake, RepairsBadInput) {
  // A rate of 0 is replaced by 44100, and the NaN becomes silence in its place, so the length and
  // the other samples are kept.
  const auto clip = AudioClip::Make("bad", 0, {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.5f});
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_EQ(clip->samples, (std::vector<float>{0.5f, 0.0f, -0.5f}));
}

}  // namespace
}  // namespace furrow
