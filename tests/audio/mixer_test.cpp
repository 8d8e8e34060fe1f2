/*
 * Checks the conversion between linear gain and decibels, and the tree of mixer groups that is
 * built on it. Levels are set and read in decibels by group name or by an exposed alias, while the
 * effective gain of a group is linear and multiplies its own level with those of its parents up to
 * Master. Both halves share one scale, from -80 dB, which counts as full silence, to +20 dB.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_mixer.h"

namespace furrow {
namespace {

// The floor is exact silence: by the plain formula -80 dB would be a gain of 0.0001, but it has to
// come back as 0. The other way, 0 has no finite logarithm and is given the floor.
TEST(Decibels, FullScaleAndSilenceEnds) {
  EXPECT_FLOAT_EQ(LinearToDecibel(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(LinearToDecibel(0.0f), -80.0f);
  EXPECT_FLOAT_EQ(DecibelToLinear(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(DecibelToLinear(-80.0f), 0.0f);
}

// By 20 * log10(gain), 1.0e-6 would be -120 dB and 1000 would be +60 dB, so both are cut to the
// ends of the scale. Back again, +20 dB is a gain of 10.
TEST(Decibels, ClampsOutsideTheScale) {
  struct Case { float linear; float db; };
  const Case cases[] = {
      {-1.0f, -80.0f},                                   // negative gain is silence
      {1.0e-6f, -80.0f},                                 // below the floor
      {std::numeric_limits<float>::quiet_NaN(), -80.0f},
      {1000.0f, 20.0f},                                  // capped at +20 dB
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(LinearToDecibel(c.linear), c.db) << c.linear;
  EXPECT_FLOAT_EQ(DecibelToLinear(-200.0f), 0.0f);
  EXPECT_FLOAT_EQ(DecibelToLinear(60.0f), 10.0f);
}

TEST(Decibels, RoundTrips) {
  for (float linear : {1.0e-3f, 0.01f, 0.1f, 0.25f, 0.5f, 0.707f, 1.0f, 2.0f}) {
    // The tolerance grows with the value, so the small gains are held to the same relative
    // precision as the large ones.
    EXPECT_NEAR(DecibelToLinear(LinearToDecibel(linear)), linear, linear * 1e-5f) << linear;
  }
  for (float db : {-80.0f, -60.0f, -20.0f, -6.0f, -0.5f, 0.0f, 6.0f}) {
    EXPECT_NEAR(LinearToDecibel(DecibelToLinear(db)), db, 1e-4f) << db;
  }
}

TEST(Decibels, SettingSliderMapsLinearlyInDecibels) {
  // A 0..1 setting s becomes s * 80 - 80 dB: halfway is -40 dB, i.e. a gain of 0.01.
  EXPECT_NEAR(DecibelToLinear(0.5f * 80.0f - 80.0f), 0.01f, 1e-7f);
  // 10^(-6.0206 / 20) is one half, which is why the tests use this odd level to halve a signal.
  EXPECT_NEAR(DecibelToLinear(-6.0206f), 0.5f, 1e-5f);
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer.AddGroup("Music");
    mixer.AddGroup("SFX");
    // Engine sits under SFX, giving a path three levels deep: Engine, SFX, Master.
    mixer.AddGroup("Engine", "SFX");
  }
  AudioMixer mixer;
};

TEST_F(MixerTest, GroupsStartAtZeroDecibels) {
  // Starts off zero, so a GetFloat that reported success without writing would be noticed.
  float db = -1.0f;
  for (const char* name : {"Master", "Music", "SFX", "Engine"}) {
    ASSERT_TRUE(mixer.GetFloat(name, db)) << name;
    EXPECT_EQ(db, 0.0f) << name;
  }
}

TEST_F(MixerTest, UnknownParameterIsRefused) {
  float db = 5.0f;
  EXPECT_FALSE(mixer.SetFloat("Nope", -10.0f));
  EXPECT_FALSE(mixer.GetFloat("Nope", db));
  // A failed read leaves the caller's variable alone.
  EXPECT_EQ(db, 5.0f);
}

TEST_F(MixerTest, ExposedNameDrivesItsGroup) {
  ASSERT_TRUE(mixer.ExposeParameter("bgVolume", "Music"));
  ASSERT_TRUE(mixer.SetFloat("bgVolume", -80.0f));
  float db = 0.0f;
  // Written through the alias and read by the group's own name: both lead to one stored level.
  ASSERT_TRUE(mixer.GetFloat("Music", db));
  EXPECT_EQ(db, -80.0f);
  EXPECT_EQ(mixer.EffectiveGain(mixer.FindGroup("Music")), 0.0f);
  EXPECT_EQ(mixer.EffectiveGain(mixer.FindGroup("SFX")), 1.0f);
  // One name cannot point at two groups.
  EXPECT_FALSE(mixer.ExposeParameter("bgVolume", "SFX"));
  EXPECT_FALSE(mixer.ExposeParameter("x", "NoSuchGroup"));
}

TEST_F(MixerTest, ValuesAreClampedAndNanIgnored) {
  ASSERT_TRUE(mixer.SetFloat("SFX", -500.0f));
  float db = 0.0f;
  mixer.GetFloat("SFX", db);
  EXPECT_EQ(db, -80.0f);
  ASSERT_TRUE(mixer.SetFloat("SFX", 99.0f));
  mixer.GetFloat("SFX", db);
  EXPECT_EQ(db, 20.0f);
  // An out-of-range number is clamped and accepted, but NaN is refused and the +20 dB from before
  // stays.
  EXPECT_FALSE(mixer.SetFloat("SFX", std::numeric_limits<float>::quiet_NaN()));
  mixer.GetFloat("SFX", db);
  EXPECT_EQ(db, 20.0f);
}

TEST_F(MixerTest, GainMultipliesDownTheTree) {
  mixer.SetFloat("Master", -6.0206f);
  mixer.SetFloat("SFX", -6.0206f);
  // Engine is at 0 dB itself, so its gain is 1 * 0.5 * 0.5 = 0.25; Music has only Master above it
  // and gets 0.5.
  EXPECT_NEAR(mixer.EffectiveGain(mixer.FindGroup("Engine")), 0.25f, 1e-5f);
  EXPECT_NEAR(mixer.EffectiveGain(mixer.FindGroup("Music")), 0.5f, 1e-5f);
}

TEST_F(MixerTest, AddingAnExistingGroupKeepsIt) {
  const int sfx = mixer.FindGroup("SFX");
  // The other parent named here gets back the index that SFX already had, not a second group.
  EXPECT_EQ(mixer.AddGroup("SFX", "Music"), sfx);
  const int orphan = mixer.AddGroup("Orphan", "Missing");  // goes under Master
  // New groups go at the end, so indices handed out earlier stay valid.
  EXPECT_EQ(orphan, mixer.GroupCount() - 1);
  mixer.SetFloat("Master", -80.0f);
  EXPECT_EQ(mixer.EffectiveGain(orphan), 0.0f);
}

}  // namespace
}  // namespace furrow
