// Music made from a score: in pieces it gives the same samples as made whole, wherever the
// pieces fall and however the notes lie round a loop's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/score.h"
#include "tests/audio/wave_checks.h"

namespace furrow {
namespace {

constexpr int kRate = 8000;

// A loop of 0.5 s whose notes ring round its end (one of them longer than the loop itself,
// one starting past the end), steady, with a vibrato, a glide and noise, so each voice keeps
// state of its own.
Score SmallLoop(bool loop) {
  Score s;
  s.name = "small";
  s.sampleRate = kRate;
  s.frames = 4000;
  s.loop = loop;
  Note n;
  n.wave = Waveform::Saw;
  n.frequency = 220.0f;
  n.duration = 0.2f;
  s.Add(n, 0.0);
  n.wave = Waveform::Sine;
  s.Add(n, 0.45);  // a steady pitch ringing round the end
  n.wave = Waveform::Triangle;
  n.vibratoRate = 5.0f;
  n.vibratoDepth = 0.3f;
  n.duration = 0.3f;
  s.Add(n, 0.4);  // rings round the end
  n.wave = Waveform::Noise;
  n.frequency = 900.0f;
  n.duration = 1.2f;  // longer than the loop: round it twice
  n.seed = 5;
  s.Add(n, 0.1);
  n.wave = Waveform::Square;
  n.frequency = 330.0f;
  n.frequencyEnd = 440.0f;
  n.duration = 0.1f;
  s.Add(n, 0.6);  // starts past the end
  s.lowPassHz = 1200.0f;
  s.peak = 0.7f;
  return s;
}

std::vector<float> InPieces(const Score& score, size_t pieceFrames) {
  ScorePieces pieces(score, pieceFrames);
  std::vector<float> out(pieces.Frames(), 0.0f);
  size_t made = 0;
  while (made < out.size()) {
    const size_t now = pieces.MakeNext(out.data());
    EXPECT_GT(now, made) << "every piece moves on";
    if (now <= made) break;
    made = now;
  }
  return out;
}

TEST(Score, InPiecesEqualsWholeForAnyPieceSize) {
  for (bool loop : {true, false}) {
    Score score = SmallLoop(loop);
    const ScoreMeasure m = MeasureScore(score);
    score.loudest = m.loudest;
    score.filterStart = m.filterStart;
    const std::vector<float> whole = MakeScore(score);
    ASSERT_EQ(whole.size(), 4000u);
    EXPECT_NEAR(test::Peak(whole), 0.7f, 1e-6f);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{256}, size_t{3999}, size_t{9000}})
      EXPECT_EQ(InPieces(score, piece), whole) << "loop " << loop << ", pieces of " << piece;
  }
}

// A score that does not say how loud it is still comes out right: the pieces mix it whole
// once to find out.
TEST(Score, InPiecesWithoutTheMeasuresStillEqualsWhole) {
  const Score score = SmallLoop(true);
  EXPECT_EQ(InPieces(score, 500), MakeScore(score));
}

// Making the first piece does not cost the whole: it is one piece of output (a tail ringing
// into the start is caught up on without being sounded).
TEST(Score, TheFirstPieceIsMadeAlone) {
  Score score = SmallLoop(true);
  const ScoreMeasure m = MeasureScore(score);
  score.loudest = m.loudest;
  score.filterStart = m.filterStart;
  ScorePieces pieces(score, 1000);
  std::vector<float> out(pieces.Frames(), 0.0f);
  EXPECT_EQ(pieces.MakeNext(out.data()), 1000u);
  const std::vector<float> whole = MakeScore(score);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, whole.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + 1000, out.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace furrow
