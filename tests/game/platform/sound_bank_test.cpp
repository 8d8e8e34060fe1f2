// The game's synthesised sounds: audible, the right length, repeatable, loops without a
// click, and found by name once registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/audio/clip_library.h"
#include "game/platform/audio_controller.h"
#include "game/platform/sound_bank.h"
#include "gameplay_scene.h"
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
// the real one is made (in pieces) once sound is heard again.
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
    while (heard->MadeFrames() < heard->Frames()) ClipLibrary::MakePieces(0.1f);
    EXPECT_EQ(heard->samples, real->samples) << c.name;
  }
}


struct ScoreCase {
  const char* name;
  Score (*score)();
};
const ScoreCase kScores[] = {{"MusicLoop", SoundBank::MusicScore},
                             {"Celebration", SoundBank::CelebrationScore},
                             {"FailureSting", SoundBank::FailureScore}};

std::string Hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// The first piece is made before the rest exists, from what the score says the whole mix
// will be; if the music changes, these must be measured again.
TEST(SoundBankScores, SayWhatTheirWholeMixMeasures) {
  for (const ScoreCase& c : kScores) {
    const Score score = c.score();
    const ScoreMeasure m = MeasureScore(score);
    ASSERT_TRUE(score.loudest) << c.name;
    EXPECT_EQ(*score.loudest, m.loudest) << c.name << ": loudest should be " << Hex(m.loudest) << "f";
    if (score.loop) {
      ASSERT_TRUE(score.filterStart) << c.name;
      EXPECT_EQ(*score.filterStart, m.filterStart) << c.name << ": filter start should be " << Hex(m.filterStart);
    }
  }
}

// Asked for with sound on, a clip has its first piece at once and the rest a frame at a
// time, and comes out the same, sample for sample, as made whole.
TEST(SoundBankScores, MadeInPiecesAtAFramesPaceEqualsMadeWhole) {
  ClipLibrary::SetAudible(true);
  ClipLibrary::Add("EngineHum", nullptr);  // the bank afresh, nothing made yet
  SoundBank::Register();
  for (const ScoreCase& c : kScores) {
    const std::vector<float> whole = MakeScore(c.score());
    const AudioClipPtr clip = ClipLibrary::Find(c.name);
    ASSERT_TRUE(clip) << c.name;
    ASSERT_EQ(clip->samples.size(), whole.size()) << c.name;
    ASSERT_EQ(static_cast<size_t>(clip->MadeFrames()), ScorePieces::kPieceFrames) << c.name;
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + ScorePieces::kPieceFrames, clip->samples.begin()))
        << c.name;
    int frames = 0;
    for (; clip->MadeFrames() < clip->Frames() && frames < 10000; ++frames) ClipLibrary::MakePieces(1.0f / 60);
    EXPECT_LE(frames, static_cast<int>(clip->Length() * 60.0f / 2.0f) + 1) << c.name << ": twice as fast as it plays";
    size_t differ = 0;
    for (size_t i = 0; i < whole.size(); ++i) differ += clip->samples[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << c.name;
  }
}

// Loading the gameplay scene with sound on makes only the first piece of the music and of
// the stings; the music source plays that clip, and the frames that follow make the rest.
TEST(SoundBankScores, ASceneLoadWithSoundMakesOnlyTheFirstPieces) {
  Engine engine;
  ClipLibrary::SetAudible(true);  // as the runtime does with a real output open
  ClipLibrary::Add("EngineHum", nullptr);  // the bank afresh, nothing made yet
  SoundBank::Register();
  if (AudioController* old = AudioController::Instance.Get()) {
    Object::Destroy(old->gameObject());
    engine.Frame(0.0f);
  }
  auto scene = std::make_unique<test::GameplayScene>(1);
  AudioController* controller = AudioController::instance();
  ASSERT_TRUE(controller && controller->BackGroundMusic.Get());
  AudioSource& music = controller->BackGroundMusic->Source();
  const AudioClipPtr clip = ClipLibrary::Find("MusicLoop");
  ASSERT_TRUE(clip);
  EXPECT_EQ(music.Clip(), clip);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_EQ(clip->Frames(), SoundBank::MusicLoop()->Frames());
  EXPECT_EQ(static_cast<size_t>(clip->MadeFrames()), ScorePieces::kPieceFrames);
  const AudioClipPtr sting = ClipLibrary::Find("Celebration");
  EXPECT_EQ(static_cast<size_t>(sting->MadeFrames()), ScorePieces::kPieceFrames);
  for (int i = 0; i < 10; ++i) ClipLibrary::MakePieces(1.0f / 30);
  EXPECT_GT(clip->MadeFrames(), static_cast<int>(10 * 2 * SoundBank::kSampleRate / 30));
  scene.reset();
}

}  // namespace
}  // namespace furrow
