// The software mix, rendered without any device.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace furrow {
namespace {

// At this rate a frame lasts 0.125 ms, which keeps the expected numbers small: a 5 ms glide is 40
// frames and half a second is 4000.
constexpr int kRate = 8000;

// A level clip reads the same at any position, so what a test hears depends on gain alone.
AudioClipPtr Constant(float value, int frames, int rate = kRate) {
  return AudioClip::Make("constant", rate, std::vector<float>(static_cast<size_t>(frames), value));
}

// samples[i] = i / frames: the value read back tells the position it came from.
AudioClipPtr Ramp(int frames, int rate = kRate) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
  return AudioClip::Make("ramp", rate, std::move(s));
}

// GoogleTest builds a new fixture for each test, so groups, levels and listener settings never
// carry over from one test to the next.
class MixTest : public ::testing::Test {
 protected:
  MixTest() : system(kRate) {
    system.Mixer().AddGroup("Music");
    system.Mixer().AddGroup("SFX");
  }
  // Renders frames and returns the left channel, checking the right one matches.
  std::vector<float> Render(int frames) {
    // The filler lies outside the clamped output range of -1 to 1, so a frame the mixer failed to
    // write would show up in the callers' value checks.
    std::vector<float> stereo(static_cast<size_t>(2 * frames), -9.0f);
    system.Render(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      left[static_cast<size_t>(i)] = stereo[static_cast<size_t>(2 * i)];
      // EXPECT rather than ASSERT, because a fatal GoogleTest assertion cannot be used in a
      // function that returns a value.
      EXPECT_EQ(stereo[static_cast<size_t>(2 * i)], stereo[static_cast<size_t>(2 * i + 1)]) << i;
    }
    return left;
  }
  // As a fixture member it outlives the sources, which the test bodies hold as locals.
  AudioSystem system;
};

TEST_F(MixTest, SilenceWithoutSources) {
  for (float v : Render(16)) EXPECT_EQ(v, 0.0f);
}

// Each expected value is the product 0.5 * volume * group gain * master gain * listener volume. In
// "master under group" both -6.0206 dB levels are gains of 0.5, so 0.5 * 0.5 * 0.5 = 0.125.
TEST_F(MixTest, OutputFollowsVolumeGroupAndListener) {
  struct Case {
    const char* what;
    float volume;
    const char* group;
    float groupDb;
    float masterDb;
    float listener;
    float expected;  // for a clip of constant 0.5
  };
  const Case cases[] = {
      {"full", 1.0f, "Master", 0.0f, 0.0f, 1.0f, 0.5f},
      {"volume", 0.4f, "Master", 0.0f, 0.0f, 1.0f, 0.2f},
      {"silent volume", 0.0f, "Master", 0.0f, 0.0f, 1.0f, 0.0f},
      {"group -6 dB", 1.0f, "SFX", -6.0206f, 0.0f, 1.0f, 0.25f},
      {"group at floor", 1.0f, "Music", -80.0f, 0.0f, 1.0f, 0.0f},
      {"master under group", 1.0f, "SFX", -6.0206f, -6.0206f, 1.0f, 0.125f},
      {"listener", 0.5f, "Music", 0.0f, 0.0f, 0.5f, 0.125f},
      {"listener off", 1.0f, "Music", 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system.Mixer().SetFloat("Master", c.masterDb);
    // Must follow the Master line: in rows whose group is "Master" both calls write the same
    // parameter and groupDb is the one that stays.
    system.Mixer().SetFloat(c.group, c.groupDb);
    system.Listener().SetVolume(c.listener);
    // The source goes at the end of each pass with half of its 64 frames unplayed; if it were
    // still mixed, the next row would read too loud.
    AudioSource source(system);
    source.SetClip(Constant(0.5f, 64));
    // Set before Play, so the level is expected from the very first frame, with no glide towards
    // it.
    source.SetVolume(c.volume);
    ASSERT_TRUE(source.SetOutputGroup(c.group));
    source.Play();
    for (float v : Render(32)) EXPECT_NEAR(v, c.expected, 1e-5f);
    system.Mixer().SetFloat(c.group, 0.0f);
  }
}

TEST_F(MixTest, UnknownGroupKeepsTheOutput) {
  AudioSource source(system);
  ASSERT_TRUE(source.SetOutputGroup("SFX"));
  EXPECT_FALSE(source.SetOutputGroup("Voices"));
  // The refused name must leave the earlier choice in place, not send the source back to Master.
  EXPECT_EQ(source.OutputGroup(), system.Mixer().FindGroup("SFX"));
}

// The step is the number of clip frames passed per output frame, pitch * clipRate / kRate: the
// last row gives 1.5 * 16000 / 8000 = 3. The farthest position read is 7 * 3 = 21, well inside the
// 64 frames, so no row meets the clip's end.
TEST_F(MixTest, PitchScalesThePlaybackRate) {
  struct Case { float pitch; int clipRate; double step; };
  const Case cases[] = {
      {1.0f, kRate, 1.0},
      {2.0f, kRate, 2.0},          // twice as fast
      {0.5f, kRate, 0.5},          // half speed, in-between samples interpolated
      {1.0f, kRate / 2, 0.5},      // a clip at half the output rate
      {1.5f, kRate * 2, 3.0},
  };
  constexpr int kFrames = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource source(system);
    source.SetClip(Ramp(kFrames, c.clipRate));
    source.SetPitch(c.pitch);
    source.Play();
    const std::vector<float> out = Render(8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], i * c.step / kFrames, 1e-5) << i;
    // Time counts seconds of the clip, not of the output: in the last row 8 frames at step 3 pass
    // 24 clip frames, and 24 / 16000 = 0.0015 s, although only 0.001 s was rendered.
    EXPECT_NEAR(source.Time(), 8 * c.step / c.clipRate, 1e-6);
  }
}

TEST_F(MixTest, DoublePitchEndsInHalfTheFrames) {
  AudioSource source(system);
  source.SetClip(Ramp(40));
  source.SetPitch(2.0f);
  source.Play();
  const std::vector<float> out = Render(30);
  // Output frame 19 reads clip frame 38; frame 20 would read position 40, which is already past
  // the end.
  EXPECT_NEAR(out[19], 38.0f / 40.0f, 1e-5f);
  for (int i = 20; i < 30; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(MixTest, LoopWrapsToTheStart) {
  AudioSource source(system);
  source.SetClip(Ramp(10));
  source.SetLoop(true);
  source.Play();
  // 25 frames go round the 10-frame clip twice and stop 5 frames into the third pass, which is the
  // time checked below.
  const std::vector<float> out = Render(25);
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], (i % 10) / 10.0f, 1e-6f) << i;
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 5.0f / kRate, 1e-7f);
}

TEST_F(MixTest, LoopInterpolatesAcrossTheSeam) {
  AudioSource source(system);
  source.SetClip(AudioClip::Make("two", kRate, {1.0f, 0.0f, 0.0f, 0.0f}));
  source.SetLoop(true);
  source.SetPitch(0.5f);
  // Starts on the last sample. At half speed the second output frame reads position 3.5, between
  // sample 3 (0.0) and sample 0 (1.0), hence 0.5. Without the wrap in the interpolation the 1.0
  // would not be reached.
  source.SetTime(3.0f / kRate);
  source.Play();
  const std::vector<float> out = Render(2);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.5f, 1e-6f);  // halfway from the last sample back to the first
}

TEST_F(MixTest, OneShotEndsAndRewinds) {
  AudioSource source(system);
  source.SetClip(Ramp(10));
  source.Play();
  Render(4);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 4.0f / kRate, 1e-7f);
  Render(6);  // exactly the rest of the clip
  // The source ends within the render that uses up the last frame; no further call is needed to
  // notice it.
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0f);
  for (float v : Render(8)) EXPECT_EQ(v, 0.0f);
}

TEST_F(MixTest, StopSilencesAndRewinds) {
  AudioSource source(system);
  source.SetClip(Constant(0.5f, 100));
  source.Play();
  Render(10);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0f);
  // 90 frames of the clip are left, so silence here comes from Stop and not from running out.
  for (float v : Render(8)) EXPECT_EQ(v, 0.0f);
}

TEST_F(MixTest, PauseHoldsThePosition) {
  AudioSource source(system);
  source.SetClip(Ramp(100));
  source.Play();
  Render(10);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  for (float v : Render(8)) EXPECT_EQ(v, 0.0f);
  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  // Ten frames were heard before the pause and the 8 silent ones did not count, so the next sample
  // is number 10 of 100.
  EXPECT_NEAR(Render(1)[0], 0.10f, 1e-6f);
}

TEST_F(MixTest, PlayRestartsARunningSourceButStartsAStoppedOneAtItsTime) {
  AudioSource source(system);
  source.SetClip(Ramp(100));
  source.SetTime(50.0f / kRate);
  source.Play();
  EXPECT_NEAR(Render(1)[0], 0.50f, 1e-6f);
  // The source is still running here, so Play goes back to frame 0. The first Play found it
  // stopped and kept the time set beforehand.
  source.Play();
  EXPECT_NEAR(Render(1)[0], 0.0f, 1e-6f);
}

TEST_F(MixTest, PlayWithoutAClipStaysStopped) {
  AudioSource source(system);
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(MixTest, VolumeChangesGlideInsteadOfJumping) {
  AudioSource source(system);
  source.SetClip(Constant(1.0f, 4000));
  source.Play();
  // Lets the source sound at full volume first: a volume set before the first render applies at
  // once, as other tests rely on, and there would be no glide to see.
  Render(8);
  source.SetVolume(0.0f);
  const std::vector<float> out = Render(80);  // the glide takes 5 ms = 40 frames here
  EXPECT_GT(out[0], 0.9f);
  // Equal neighbours are allowed because the output stays flat at zero once the glide is over. The
  // clip is 4000 frames long, so its end cannot be what silences it.
  for (int i = 1; i < 80; ++i) EXPECT_LE(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)]);
  EXPECT_EQ(out[79], 0.0f);
}

TEST_F(MixTest, MutedSourceKeepsTime) {
  AudioSource source(system);
  source.SetClip(Constant(0.5f, 100));
  source.SetMute(true);
  source.Play();
  for (float v : Render(10)) EXPECT_EQ(v, 0.0f);
  // Muting takes away the sound only; the position moves on as if the source were heard.
  EXPECT_NEAR(source.Time(), 10.0f / kRate, 1e-7f);
}

TEST_F(MixTest, SumIsClampedToFullScale) {
  AudioSource a(system), b(system);
  for (AudioSource* s : {&a, &b}) {
    s->SetClip(Constant(0.8f, 16));
    s->Play();
  }
  // The plain sum would be 0.8 + 0.8 = 1.6.
  for (float v : Render(8)) EXPECT_EQ(v, 1.0f);
}

// Between the two ranges the gain is (max - distance) / (max - min): at 7 that is (12 - 7) / (12 -
// 2) = 0.5. Nearer than min it stays 1, beyond max it stays 0.
TEST(DistanceGain, LinearBetweenMinAndMax) {
  struct Case { float distance; float gain; };
  const Case cases[] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {7.0f, 0.5f}, {12.0f, 0.0f}, {100.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(AudioSource::DistanceGain(c.distance, 2.0f, 12.0f), c.gain) << c.distance;
}

TEST_F(MixTest, SpatialSourceFallsOffFromTheListener) {
  AudioSource source(system);
  source.SetClip(Constant(0.5f, 64));
  source.SetSpatial(true);
  source.SetDistanceRange(2.0f, 12.0f);
  source.SetPosition({0, 0, 10});
  system.Listener().SetPosition({0, 0, 3});  // 7 m away: half way through the falloff
  source.Play();
  EXPECT_NEAR(Render(1)[0], 0.25f, 1e-6f);
  // The maximum lies below the minimum, so the pair is turned down as a whole and the earlier
  // minimum of 2 remains.
  source.SetDistanceRange(5.0f, 1.0f);  // refused
  EXPECT_EQ(source.MinDistance(), 2.0f);
}

// Finite values out of range are pulled to the nearest limit, 0 to 1 for volume and 0 to 3 for
// pitch, while NaN leaves the volume as it was.
TEST_F(MixTest, SettersRefuseNonsense) {
  AudioSource source(system);
  source.SetVolume(2.0f);
  EXPECT_EQ(source.Volume(), 1.0f);
  source.SetVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(source.Volume(), 1.0f);
  source.SetPitch(-1.0f);
  EXPECT_EQ(source.Pitch(), 0.0f);
  source.SetPitch(10.0f);
  EXPECT_EQ(source.Pitch(), 3.0f);
  system.Listener().SetVolume(std::numeric_limits<float>::infinity());
  EXPECT_EQ(system.Listener().Volume(), 1.0f);
}

TEST_F(MixTest, AdvanceMovesTimeWithoutSound) {
  AudioSource loop(system), once(system);
  loop.SetClip(Constant(0.5f, kRate));  // one second
  loop.SetLoop(true);
  loop.SetPitch(2.0f);
  once.SetClip(Constant(0.5f, kRate));
  loop.Play();
  once.Play();
  system.Advance(0.75);
  EXPECT_NEAR(loop.Time(), 0.5f, 1e-6f);   // 1.5 s of clip at double speed, wrapped
  EXPECT_NEAR(once.Time(), 0.75f, 1e-6f);
  // Brings the one-shot to exactly 1.0 s, its full length, which already counts as the end: it
  // stops and rewinds.
  system.Advance(0.25);
  EXPECT_TRUE(loop.IsPlaying());
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_EQ(once.Time(), 0.0f);
}

TEST_F(MixTest, CopyTakesSettingsButNotPlayback) {
  AudioSource source(system);
  source.SetClip(Ramp(10));
  source.SetVolume(0.3f);
  source.SetLoop(true);
  source.SetOutputGroup("Music");
  source.Play();
  AudioSource copy(source);
  EXPECT_FALSE(copy.IsPlaying());
  EXPECT_EQ(copy.Volume(), 0.3f);
  EXPECT_TRUE(copy.Loop());
  EXPECT_EQ(copy.OutputGroup(), system.Mixer().FindGroup("Music"));
  // The copy registers itself with the same system as the source it was made from.
  EXPECT_EQ(system.SourceCount(), 2);
}

// The system is held by pointer so that it can be destroyed while the source is still in scope.
// After that, settings are still stored and read back, but Play has no effect, and the source's
// own destructor runs with its system gone.
TEST(AudioSystemLifetime, SourceOutlivingItsSystemIsInert) {
  auto system = std::make_unique<AudioSystem>(kRate);
  AudioSource source(*system);
  source.SetClip(Constant(0.5f, 10));
  source.Play();
  system.reset();
  EXPECT_FALSE(source.IsPlaying());
  source.SetVolume(0.5f);
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Volume(), 0.5f);
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// A clip still being made plays what is made, then waits silently (whatever the memory
// beyond holds) until half a second past its place (or all of it) is made, and goes on from
// there: a late piece delays the sound but cuts nothing out.
TEST_F(MixTest, AClipBeingMadeWaitsSilentlyWhereItIsNotMadeYet) {
  // Filled in by hand because madeTo, the count of frames ready from the start, has to lag behind
  // the size of samples.
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = kRate;
  clip->samples.assign(10000, 9.0f);  // not made yet: must never be heard
  clip->madeTo.store(0);
  // Goes on from the frames already made and writes the samples before raising madeTo, so a frame
  // counted as made already holds its value.
  auto make = [&](size_t to) {
    for (size_t i = static_cast<size_t>(clip->MadeFrames()); i < to; ++i) clip->samples[i] = static_cast<float>(i) / 10000.0f;
    clip->madeTo.store(static_cast<int>(to));
  };
  // Half a second is 4000 frames, so 3000 are too few to start and the position stays at 0.
  make(3000);
  AudioSource source(system);
  source.SetClip(clip);
  source.Play();
  EXPECT_EQ(Render(100), std::vector<float>(100, 0.0f)) << "waits for half a second to be made";
  make(5000);
  // With 5000 made, frames 0 to 4998 are heard. The last made one, 4999, is held back, and the
  // source waits on it for the other 101 frames.
  std::vector<float> heard = Render(5100);
  // Exact equality works because pitch, rate and gains are all neutral. ASSERT stops at the first
  // wrong frame instead of reporting thousands.
  for (int i = 0; i < 4999; ++i) ASSERT_EQ(heard[static_cast<size_t>(i)], i / 10000.0f) << i;
  for (int i = 4999; i < 5100; ++i) ASSERT_EQ(heard[static_cast<size_t>(i)], 0.0f) << i;
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 4999.0f / kRate);
  // Going on from 4999 would take 4000 more frames, up to 8999; 7000 falls short of that.
  make(7000);  // not half a second past where it waits
  EXPECT_EQ(Render(50), std::vector<float>(50, 0.0f));
  make(10000);  // the rest: it goes on from where it waited, to the end
  // From 4999 there are 5001 frames left, so this render runs 19 frames past the end and the
  // source stops by itself.
  heard = Render(5020);
  for (int i = 0; i < 5001; ++i) ASSERT_EQ(heard[static_cast<size_t>(i)], (4999 + i) / 10000.0f) << i;
  EXPECT_FALSE(source.IsPlaying()) << "played to its end";
}

// Unheard (no device) time stops at the made end of such a clip too.
TEST_F(MixTest, UnheardTimeStopsWhereAClipIsMadeTo) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = kRate;
  clip->samples.assign(8000, 0.0f);
  clip->madeTo.store(2000);
  AudioSource source(system);
  source.SetClip(clip);
  source.Play();
  // Asks for 4000 frames with 2000 made. Unlike the rendered path, this does not wait for half a
  // second to be ready: it moves at once and stops on the last made frame, 1999.
  system.Advance(0.5);
  EXPECT_FLOAT_EQ(source.Time(), 1999.0f / kRate);
  clip->madeTo.store(8000);
  // Now the full 4000 frames pass, from 1999 to 5999, still short of the clip's end at 8000.
  system.Advance(0.5);
  EXPECT_FLOAT_EQ(source.Time(), 1999.0f / kRate + 0.5f);
}

}  // namespace
}  // namespace furrow
