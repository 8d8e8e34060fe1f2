/*
 * Turns a list of timed notes into samples by mixing, low-passing and normalising, in that order.
 * MakeScore does it over the whole buffer; ScorePieces does the same sums over consecutive
 * windows, carrying each note's voice and the filter state from one window to the next. The two
 * values a window cannot know by itself, the loudest sample and a loop's starting filter state,
 * come from the score or from MeasureScore. Both paths must keep the same note order and
 * arithmetic, or their samples drift apart.
 */
#include "engine/audio/score.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"

namespace furrow {
namespace {

std::vector<float> MixNotes(const Score& score) {
  std::vector<float> mix(score.frames, 0.0f);
  for (const ScoreNote& n : score.notes)
    Synth::MixInto(mix, Synth::Render(n.note, score.sampleRate), n.start, 1.0f, score.loop);
  return mix;
}

bool Filtered(const Score& score) { return score.lowPassHz > 0.0f && score.sampleRate > 0; }

}  // namespace

void Score::Add(const Note& note, double seconds) {
  // Rounds to the nearest frame: 0.5 s at 44100 Hz is frame 22050. It uses sampleRate as it is
  // now, so set the rate before adding notes.
  notes.push_back({note, static_cast<std::size_t>(std::lround(seconds * sampleRate))});
}

std::vector<float> MakeScore(const Score& score) {
  std::vector<float> mix = MixNotes(score);
  if (Filtered(score)) Synth::LowPass(mix, score.lowPassHz, score.sampleRate, score.loop);
  if (score.peak > 0.0f) Synth::Normalize(mix, score.peak);
  return mix;
}

AudioClipPtr MakeScoreClip(const Score& score) {
  return AudioClip::Make(score.name, score.sampleRate, MakeScore(score));
}

ScoreMeasure MeasureScore(const Score& score) {
  std::vector<float> mix = MixNotes(score);
  ScoreMeasure m;
  // Has to follow MakeScore step by step up to the normalising, since the values found here stand
  // for that mix.
  if (Filtered(score) && !mix.empty()) {
    const double a = Synth::LowPassCoefficient(score.lowPassHz, score.sampleRate);
    if (score.loop) m.filterStart = Synth::LowPassLoopState(mix, a);
    Synth::LowPassRun(mix.data(), mix.size(), a, m.filterStart);
  }
  for (float s : mix) m.loudest = std::max(m.loudest, std::fabs(s));
  return m;
}

ScorePieces::ScorePieces(Score score, std::size_t pieceFrames)
    : m_score(std::move(score)), m_pieceFrames(std::max<std::size_t>(pieceFrames, 1)) {
  const bool filtered = Filtered(m_score);
  // Only a filtered loop needs a starting state; a one-shot's filter starts from 0.
  const bool needStart = filtered && m_score.loop && !m_score.filterStart;
  const bool needLoudest = m_score.peak > 0.0f && !m_score.loudest;
  if (needStart || needLoudest) {
    Log::Warning("Music '" + m_score.name + "' does not say how loud it is; mixing it whole first");
    const ScoreMeasure m = MeasureScore(m_score);
    if (needStart) m_score.filterStart = m.filterStart;
    if (needLoudest) m_score.loudest = m.loudest;
  }
  if (filtered) {
    m_filterA = Synth::LowPassCoefficient(m_score.lowPassHz, m_score.sampleRate);
    m_filter = m_score.loop ? m_score.filterStart.value_or(0.0) : 0.0;
  }
  m_loudest = m_score.loudest.value_or(0.0f);
  // Each note's frames land where the whole mix puts them: from its start on, round to the
  // loop's start whenever they run past its end (a one-shot drops them).
  const std::size_t n = m_score.frames;
  for (const ScoreNote& sn : m_score.notes) {
    // A voice is built here just to learn the note's length in frames.
    const std::size_t length = NoteVoice(sn.note, m_score.sampleRate).Length();
    if (n == 0 || length == 0) continue;
    std::size_t at = sn.start;
    if (at >= n) {
      if (!m_score.loop) continue;
      at %= n;
    }
    for (std::size_t from = 0; from < length;) {
      // In a 48000-frame loop, a 1000-frame note at 47500 gives two stretches: note frames 0 to
      // 499 at 47500, then 500 to 999 at 0. A note longer than the loop goes round more often.
      // Each stretch has its own voice, because the later part of the note is needed first in the
      // clip.
      const std::size_t count = std::min(length - from, n - at);
      m_stretches.push_back({NoteVoice(sn.note, m_score.sampleRate), from, count, at});
      from += count;
      at = 0;
      if (!m_score.loop) break;
    }
  }
}

std::size_t ScorePieces::MakeNext(float* samples) {
  const std::size_t begin = m_made;
  const std::size_t end = std::min(m_score.frames, begin + m_pieceFrames);
  if (begin >= end || samples == nullptr) return m_made;
  float* out = samples + begin;
  std::fill(out, out + (end - begin), 0.0f);
  for (Stretch& s : m_stretches) {
    // The overlap of this window with the stretch, in clip frames. With a window of 2048 to 4096
    // and a stretch at 3000 of 500 frames, lo is 3000 and hi 3500.
    const std::size_t lo = std::max(begin, s.at);
    const std::size_t hi = std::min(end, s.at + s.count);
    if (lo >= hi) continue;
    // The first time a stretch is reached part way in (a loop's tail ringing into its start),
    // its voice catches up without sounding.
    const std::size_t want = s.from + (lo - s.at);
    // Voices only move forward, which works because windows are made in order from the start. In
    // later windows the voice already stands at `want`.
    if (s.voice.Position() < want) s.voice.Skip(want - s.voice.Position());
    m_scratch.resize(hi - lo);
    s.voice.Fill(m_scratch.data(), hi - lo);
    float* dst = out + (lo - begin);
    for (std::size_t i = 0; i < hi - lo; ++i) dst[i] += m_scratch[i];
  }
  const std::size_t count = end - begin;
  // The returned state starts the next window; starting again from 0 would leave a step at each
  // piece's edge.
  if (Filtered(m_score)) m_filter = Synth::LowPassRun(out, count, m_filterA, m_filter);
  if (m_score.peak > 0.0f) {
    // Taken before scaling, so that it can be compared with the loudest value the gain is based
    // on.
    for (std::size_t i = 0; i < count; ++i) m_seenLoudest = std::max(m_seenLoudest, std::fabs(out[i]));
    if (m_loudest > 0.0f) {
      // The gain is fixed before the rest is mixed: a loudest of 2.0 and a peak of 0.5 give 0.25
      // for every piece.
      const float k = m_score.peak / m_loudest;
      for (std::size_t i = 0; i < count; ++i) out[i] *= k;
    }
  }
  m_made = end;
  // Compared exactly, because the pieces are meant to repeat the whole mix sample for sample. A
  // difference means that the stored loudest no longer fits the notes, and the clip misses its
  // peak.
  if (m_made == m_score.frames && m_score.peak > 0.0f && m_seenLoudest != m_loudest)
    Log::Warning("Music '" + m_score.name + "' peaks at " + std::to_string(m_seenLoudest) +
                 " before normalising, not at the " + std::to_string(m_loudest) + " its score says");
  return m_made;
}

}  // namespace furrow
