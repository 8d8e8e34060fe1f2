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

}  // namespace
}  // namespace furrow
