// The game's synthesised sounds: audible, the right length, repeatable, loops without a
// click, and found by name once registered.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/clip_library.h"
#include "game/platform/sound_bank.h"
#include "tests/audio/wave_checks.h"

namespace furrow {
namespace {

using test::LargestStep;
using test::Peak;

struct BankCase {
  const char* name;
  std::function<AudioClipPtr()> make;
  float minSeconds;
  float maxSeconds;
  bool loops;
};

class SoundBankTest : public ::testing::TestWithParam<BankCase> {};

TEST_P(SoundBankTest, IsAudibleInRangeAndTheRightLength) {
  const AudioClipPtr clip = GetParam().make();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->sampleRate, SoundBank::kSampleRate);
  EXPECT_GE(clip->Length(), GetParam().minSeconds);
  EXPECT_LE(clip->Length(), GetParam().maxSeconds);
  const float peak = Peak(clip->samples);
  EXPECT_GT(peak, 0.3f);
  EXPECT_LE(peak, 0.81f);
}

TEST_P(SoundBankTest, IsTheSameEveryTime) {
  EXPECT_EQ(GetParam().make()->samples, GetParam().make()->samples);
}

TEST_P(SoundBankTest, LoopsJoinWithoutAClickAndOneShotsEndQuiet) {
  const AudioClipPtr clip = GetParam().make();
  const std::vector<float>& s = clip->samples;
  ASSERT_GT(s.size(), 2u);
  if (GetParam().loops) {
    EXPECT_LE(std::fabs(s.back() - s.front()), LargestStep(s) + 1e-6f);
  } else {
    EXPECT_LT(std::fabs(s.back()), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundBankTest,
    ::testing::Values(BankCase{"EngineHum", SoundBank::EngineHum, 0.99f, 1.01f, true},
                      BankCase{"Horn", SoundBank::Horn, 0.4f, 1.0f, false},
                      BankCase{"ButtonClick", SoundBank::ButtonClick, 0.01f, 0.08f, false},
                      BankCase{"Celebration", SoundBank::Celebration, 1.0f, 2.5f, false},
                      BankCase{"FailureSting", SoundBank::FailureSting, 1.0f, 2.5f, false},
                      BankCase{"MusicLoop", SoundBank::MusicLoop, 19.9f, 20.1f, true}),
    [](const ::testing::TestParamInfo<BankCase>& info) { return std::string(info.param.name); });

TEST(SoundBankNames, RegisteredClipsAreFoundByNameAndShared) {
  SoundBank::Register();
  AudioClipPtr horn = ClipLibrary::Find("Horn");
  ASSERT_TRUE(horn);
  EXPECT_EQ(horn->samples, SoundBank::Horn()->samples);
  EXPECT_EQ(ClipLibrary::Find("Horn"), horn) << "built once";
  EXPECT_EQ(ClipLibrary::Find("NoSuchSound"), nullptr);
}

// Without a listener the long clips are not made; a silent clip just as long stands in, and
// the real one is made once sound is heard again.
TEST(SoundBankNames, UnheardLongClipsAreSilentStandInsOfTheSameLength) {
  struct Case { const char* name; AudioClipPtr (*make)(); };
  const Case cases[] = {{"MusicLoop", SoundBank::MusicLoop},
                        {"Celebration", SoundBank::Celebration},
                        {"FailureSting", SoundBank::FailureSting}};
  ClipLibrary::SetAudible(false);
  ClipLibrary::Add("EngineHum", nullptr);  // registers the bank afresh, nothing built yet
  SoundBank::Register();
  std::vector<AudioClipPtr> standIns;
  for (const Case& c : cases) standIns.push_back(ClipLibrary::Find(c.name));
  ClipLibrary::SetAudible(true);
  for (size_t i = 0; i < standIns.size(); ++i) {
    const Case& c = cases[i];
    AudioClipPtr real = c.make();
    ASSERT_TRUE(standIns[i]) << c.name;
    EXPECT_EQ(standIns[i]->Frames(), real->Frames()) << c.name;
    EXPECT_EQ(standIns[i]->sampleRate, real->sampleRate) << c.name;
    EXPECT_EQ(Peak(standIns[i]->samples), 0.0f) << c.name;
    AudioClipPtr heard = ClipLibrary::Find(c.name);
    ASSERT_TRUE(heard) << c.name;
    EXPECT_EQ(heard->samples, real->samples) << c.name;
  }
}

}  // namespace
}  // namespace furrow
