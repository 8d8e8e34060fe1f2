// Clips made in pieces through the clip library: the first piece on first use, the rest a
// budget a frame ahead of playback, made once however often asked for, and not at all
// while nobody can hear.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip_library.h"

namespace furrow {
namespace {

constexpr int kRate = 8000;

// Frame i holds a value telling where it came from; counts what it was asked to make.
struct Tally {
  int created = 0;
  size_t made = 0;
};

class NumberedPieces : public ClipPieces {
 public:
  NumberedPieces(size_t frames, size_t piece, Tally& tally, size_t stopAt = SIZE_MAX)
      : m_frames(frames), m_piece(piece), m_stopAt(stopAt), m_tally(tally) {
    ++tally.created;
  }
  int SampleRate() const override { return kRate; }
  size_t Frames() const override { return m_frames; }
  size_t MakeNext(float* samples) override {
    const size_t end = std::min({m_frames, m_made + m_piece, m_stopAt});
    for (size_t i = m_made; i < end; ++i) samples[i] = Value(i);
    m_tally.made += end - m_made;
    m_made = end;
    return m_made;
  }
  static float Value(size_t i) {
    return i == 3 ? std::numeric_limits<float>::quiet_NaN() : 0.5f + static_cast<float>(i % 100) / 1000.0f;
  }

 private:
  size_t m_frames, m_piece, m_made = 0, m_stopAt;
  Tally& m_tally;
};

class ClipPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClipLibrary::SetAudible(true); }
  // The makers count into this test's tally: none may be left making for the next test.
  void TearDown() override {
    for (const std::string& name : names) ClipLibrary::Add(name, nullptr);
    ClipLibrary::SetAudible(true);
  }
  // A clip of `frames` in pieces of `piece`, under a name of this test's own.
  std::string Add(size_t frames, size_t piece, size_t stopAt = SIZE_MAX) {
    const std::string name = std::string("pieces.") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             std::to_string(names.size());
    names.push_back(name);
    ClipLibrary::AddInPieces(name, [this, frames, piece, stopAt] {
      return std::make_unique<NumberedPieces>(frames, piece, tally, stopAt);
    });
    return name;
  }
  Tally tally;
  std::vector<std::string> names;
};

TEST_F(ClipPiecesTest, FirstUseMakesTheFirstPieceOnceAndHandsOutTheWholeLength) {
  const std::string name = Add(8000, 500);
  AudioClipPtr clip = ClipLibrary::Find(name);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Frames(), 8000);
  EXPECT_EQ(clip->sampleRate, kRate);
  EXPECT_EQ(clip->MadeFrames(), 500);
  EXPECT_EQ(tally.made, 500u);
  EXPECT_EQ(clip->samples[10], NumberedPieces::Value(10));
  EXPECT_EQ(clip->samples[500], 0.0f) << "not made yet";
  EXPECT_EQ(ClipLibrary::Find(name), clip) << "asked again: the same clip";
  EXPECT_EQ(tally.created, 1);
  EXPECT_EQ(tally.made, 500u) << "asked again: nothing more made";
}

// Each frame makes at least one piece and about twice the frame's time of sound, at most a
// quarter second's worth (a long or broken frame time does not stall the next frame).
TEST_F(ClipPiecesTest, EachFrameMakesAboutTwiceItsTimeAhead) {
  struct Case { float dt; size_t madeAfterOneFrame; };
  const Case cases[] = {{0.0f, 200},      // one piece
                        {0.05f, 900},     // 2 x 400 frames
                        {1.0f, 2100},     // capped at 0.25 s
                        {-1.0f, 200},
                        {std::nanf(""), 200}};
  for (const Case& c : cases) {
    const std::string name = Add(8000, 100);
    AudioClipPtr clip = ClipLibrary::Find(name);
    ASSERT_EQ(clip->MadeFrames(), 100);
    ClipLibrary::MakePieces(c.dt);
    EXPECT_EQ(static_cast<size_t>(clip->MadeFrames()), c.madeAfterOneFrame) << "dt " << c.dt;
  }
  const std::string name = Add(8000, 100);
  AudioClipPtr clip = ClipLibrary::Find(name);
  int frames = 0;
  while (clip->MadeFrames() < clip->Frames() && frames < 1000) {
    ClipLibrary::MakePieces(1.0f / 60);
    ++frames;
  }
  EXPECT_EQ(clip->MadeFrames(), 8000);
  EXPECT_LE(frames, 30) << "a second of sound is made in well under a second of frames";
  for (size_t i : {size_t{0}, size_t{99}, size_t{100}, size_t{7999}})
    EXPECT_EQ(clip->samples[i], NumberedPieces::Value(i)) << i;
  EXPECT_EQ(clip->samples[3], 0.0f) << "a sample that is not a number is made silent";
}

TEST_F(ClipPiecesTest, UnheardAClipIsASilentStandInOfItsLengthAndNothingIsMade) {
  const std::string name = Add(6000, 500);
  ClipLibrary::SetAudible(false);
  AudioClipPtr standIn = ClipLibrary::Find(name);
  ASSERT_TRUE(standIn);
  EXPECT_EQ(standIn->Frames(), 6000);
  EXPECT_EQ(standIn->MadeFrames(), 6000);
  EXPECT_EQ(standIn->samples[100], 0.0f);
  ClipLibrary::MakePieces(0.1f);
  EXPECT_EQ(tally.made, 0u);
  ClipLibrary::SetAudible(true);
  AudioClipPtr heard = ClipLibrary::Find(name);
  ASSERT_NE(heard, standIn);
  EXPECT_EQ(heard->MadeFrames(), 500);
  EXPECT_EQ(heard->samples[100], NumberedPieces::Value(100));
}

// A maker that stops short ends the making (with a warning) and leaves the rest silent.
TEST_F(ClipPiecesTest, AMakerThatStopsShortLeavesTheRestSilent) {
  const std::string name = Add(4000, 300, 700);
  AudioClipPtr clip = ClipLibrary::Find(name);
  for (int i = 0; i < 5; ++i) ClipLibrary::MakePieces(0.0f);
  EXPECT_EQ(clip->MadeFrames(), 700);
  EXPECT_EQ(clip->samples[699], NumberedPieces::Value(699));
  EXPECT_EQ(clip->samples[700], 0.0f);
  const size_t made = tally.made;
  ClipLibrary::MakePieces(0.0f);
  EXPECT_EQ(tally.made, made) << "given up on";
}

}  // namespace
}  // namespace furrow
