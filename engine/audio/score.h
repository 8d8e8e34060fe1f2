// Music written as notes placed in time, then mixed, low-passed and normalised. A score is
// made whole in one go, or a piece at a time with the very same samples, so a long piece of
// music can start playing as soon as its first piece is made.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/synth.h"

namespace furrow {

struct ScoreNote {
  Note note;
  std::size_t start = 0;  // frame
};

struct Score {
  std::string name;
  int sampleRate = 44100;
  std::size_t frames = 0;
  // A loop: notes ringing past the end go on at the start, and the low-pass runs round the
  // loop, so it joins seamlessly.
  bool loop = false;
  std::vector<ScoreNote> notes;  // mixed in this order
  float lowPassHz = 0.0f;        // 0: not filtered
  float peak = 0.0f;             // the loudest sample is scaled to this; 0: left as mixed
  // What only the whole mix tells, written down so that the first piece can be made before
  // the rest: the largest magnitude before normalising and, for a filtered loop, the
  // filter's state at the loop's start. MeasureScore gives both. Without them, making in
  // pieces first mixes the whole once (with a warning).
  std::optional<float> loudest;
  std::optional<double> filterStart;

  // Places a note `seconds` in, at the nearest frame.
  void Add(const Note& note, double seconds);
};

struct ScoreMeasure {
  float loudest = 0.0f;
  double filterStart = 0.0;
};

// The score made whole: every note mixed in, then filtered, then normalised.
std::vector<float> MakeScore(const Score& score);
AudioClipPtr MakeScoreClip(const Score& score);
// Mixes the whole score to find what MakeScore finds on the way.
ScoreMeasure MeasureScore(const Score& score);

// Makes a score in pieces of `pieceFrames` frames, in order from the start.
class ScorePieces : public ClipPieces {
 public:
  static constexpr std::size_t kPieceFrames = 2048;  // about 46 ms at 44.1 kHz

  explicit ScorePieces(Score score, std::size_t pieceFrames = kPieceFrames);

  int SampleRate() const override { return m_score.sampleRate; }
  std::size_t Frames() const override { return m_score.frames; }
  std::size_t MakeNext(float* samples) override;
  std::size_t Made() const { return m_made; }

 private:
  // A stretch of one note that lands in one run of the clip: note frames [from, from + count)
  // at clip frames [at, at + count). A note ringing round a loop's end has two.
  struct Stretch {
    NoteVoice voice;
    std::size_t from;
    std::size_t count;
    std::size_t at;
  };

  Score m_score;
  std::size_t m_pieceFrames;
  std::vector<Stretch> m_stretches;  // in the order the whole mix adds them
  std::vector<float> m_scratch;
  std::size_t m_made = 0;
  double m_filterA = 0.0;
  double m_filter = 0.0;
  float m_loudest = 0.0f;
  float m_seenLoudest = 0.0f;
};

}  // namespace furrow
