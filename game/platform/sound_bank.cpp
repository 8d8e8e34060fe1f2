/*
 * Synthesises the game's sounds in code instead of loading recordings. The hum, horn and click are
 * mixed into a float buffer, filtered or layered, normalised and wrapped as clips at once. The
 * celebration, failure and music sounds are instead described as scores, which can be rendered
 * whole or in pieces during playback. Register ties both kinds to clip names.
 */
#include "game/platform/sound_bank.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/audio/score.h"
#include "engine/audio/synth.h"

namespace furrow {
namespace SoundBank {
namespace {

constexpr int kRate = kSampleRate;

std::size_t At(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

void AddNote(std::vector<float>& dst, const Note& note, double startSeconds, bool wrap) {
  Synth::MixInto(dst, Synth::Render(note, kRate), At(startSeconds), 1.0f, wrap);
}

Score NewScore(const char* name, double seconds, bool loop) {
  Score score;
  score.name = name;
  score.sampleRate = kRate;
  score.frames = At(seconds);
  score.loop = loop;
  return score;
}

// What the whole mixes measure before normalising (MeasureScore; a test checks them), so
// that their first pieces can be made before the rest.
constexpr float kCelebrationLoudest = 0x1.0705fcp+0f;
// These figures belong to the exact scores below: a changed note, envelope or cutoff means
// measuring again, or the normalised level is off. The hex form holds the value without decimal
// rounding.
constexpr float kFailureLoudest = 0x1.15fc74p-2f;
constexpr float kMusicLoudest = 0x1.18ca42p-1f;
constexpr double kMusicFilterStart = -0x1.2de2e33bd3f58p-3;

}  // namespace

AudioClipPtr EngineHum() {
  // Whole cycles of every part over one second, so the loop point is inaudible.
  const float seconds = 1.0f;
  std::vector<float> mix(At(seconds), 0.0f);
  // 55, 110 and 165 Hz are the first three harmonics of 55, and each fits a whole number of cycles
  // into the one second. The 11 Hz tremolo below does too, so a new rate should also be a whole
  // number.
  Synth::MixInto(mix, Synth::LoopTone(Waveform::Saw, 55.0f, seconds, 0.5f, kRate), 0, 1.0f, false);
  Synth::MixInto(mix, Synth::LoopTone(Waveform::Sine, 110.0f, seconds, 0.3f, kRate), 0, 1.0f, false);
  Synth::MixInto(mix, Synth::LoopTone(Waveform::Square, 165.0f, seconds, 0.08f, kRate), 0, 1.0f, false);
  std::vector<float> rumble = Synth::LoopTone(Waveform::Noise, 0.0f, seconds, 0.35f, kRate, 7);
  // The noise is filtered by itself first, so that the 300 Hz cutoff does not dull the tones.
  Synth::LowPass(rumble, 300.0f, kRate, true);
  Synth::MixInto(mix, rumble, 0, 1.0f, false);
  // The chug of the cylinders firing.
  Synth::Tremolo(mix, 11.0f, 0.45f, kRate);
  Synth::LowPass(mix, 1400.0f, kRate, true);
  Synth::Normalize(mix, 0.8f);
  return AudioClip::Make("EngineHum", kRate, std::move(mix));
}

AudioClipPtr Horn() {
  Note note;
  note.wave = Waveform::Saw;
  note.duration = 0.5f;
  note.amplitude = 0.4f;
  note.envelope = {0.02f, 0.05f, 0.85f, 0.09f};
  // Room for the 0.5 s note and its 0.09 s release, 0.59 s in all.
  std::vector<float> mix(At(0.6), 0.0f);
  note.frequency = 392.0f;  // G4 and B4: the major third of a real horn
  AddNote(mix, note, 0.0, false);
  note.frequency = 494.0f;
  AddNote(mix, note, 0.0, false);
  Synth::LowPass(mix, 2600.0f, kRate, false);
  // Clipping follows the filter, so the overtones it adds are not filtered out again, and the
  // level is set after both.
  Synth::SoftClip(mix, 2.0f);
  Synth::Normalize(mix, 0.8f);
  return AudioClip::Make("Horn", kRate, std::move(mix));
}

AudioClipPtr ButtonClick() {
  std::vector<float> mix(At(0.04), 0.0f);
  Note tick;
  tick.wave = Waveform::Sine;
  tick.frequency = 2100.0f;
  tick.frequencyEnd = 1500.0f;
  // With no held time, the attack and release alone shape the tick: about 0.023 s, well within the
  // 0.04 s buffer.
  tick.duration = 0.0f;
  tick.amplitude = 0.6f;
  tick.envelope = {0.0008f, 0.0f, 1.0f, 0.022f};
  AddNote(mix, tick, 0.0, false);
  Note body = tick;
  body.frequency = 820.0f;
  // The copy would otherwise keep the tick's glide towards 1500 Hz.
  body.frequencyEnd = 0.0f;
  body.amplitude = 0.35f;
  body.envelope.release = 0.03f;
  AddNote(mix, body, 0.0, false);
  Note snap;
  snap.wave = Waveform::Noise;
  snap.frequency = 0.0f;
  snap.duration = 0.0f;
  snap.amplitude = 0.25f;
  snap.envelope = {0.0005f, 0.0f, 1.0f, 0.004f};
  snap.seed = 3;
  AddNote(mix, snap, 0.0, false);
  Synth::Normalize(mix, 0.6f);
  return AudioClip::Make("ButtonClick", kRate, std::move(mix));
}

Score CelebrationScore() {
  // The chord is the last to end, at 0.55 + 0.6 + 0.35 release = 1.5 s, so 1.55 s leaves it room.
  Score score = NewScore("Celebration", 1.55, false);
  Note lead;
  lead.wave = Waveform::Square;
  lead.amplitude = 0.16f;
  lead.envelope = {0.005f, 0.06f, 0.6f, 0.08f};
  // C5 E5 G5 C6 E6 climbing in sixteenths.
  const int run[] = {72, 76, 79, 84, 88};
  for (int i = 0; i < 5; ++i) {
    lead.frequency = Synth::NoteFrequency(run[i]);
    lead.duration = 0.09f;
    score.Add(lead, 0.1 * i);
  }
  // Closing chord with a little shimmer.
  Note chord = lead;
  chord.wave = Waveform::Triangle;
  chord.amplitude = 0.22f;
  chord.duration = 0.6f;
  chord.envelope = {0.01f, 0.15f, 0.7f, 0.35f};
  chord.vibratoRate = 6.0f;
  chord.vibratoDepth = 0.12f;
  for (int n : {72, 76, 79, 84}) {
    chord.frequency = Synth::NoteFrequency(n);
    score.Add(chord, 0.55);
  }
  Note bass;
  bass.wave = Waveform::Triangle;
  bass.amplitude = 0.3f;
  bass.envelope = {0.01f, 0.2f, 0.6f, 0.3f};
  bass.frequency = Synth::NoteFrequency(43);  // G2 then C3
  bass.duration = 0.4f;
  score.Add(bass, 0.0);
  bass.frequency = Synth::NoteFrequency(48);
  bass.duration = 0.6f;
  score.Add(bass, 0.55);
  // Sparkles above the chord.
  Note sparkle;
  sparkle.wave = Waveform::Sine;
  sparkle.amplitude = 0.1f;
  sparkle.duration = 0.0f;
  sparkle.envelope = {0.002f, 0.0f, 1.0f, 0.18f};
  // The first four notes of the run two octaves up, 72 + 24 = 96 and so on, entering at 0.60,
  // 0.69, 0.78 and 0.87 s.
  const int bells[] = {96, 100, 103, 108};
  for (int i = 0; i < 4; ++i) {
    sparkle.frequency = Synth::NoteFrequency(bells[i]);
    score.Add(sparkle, 0.6 + 0.09 * i);
  }
  score.lowPassHz = 6000.0f;
  score.peak = 0.8f;
  score.loudest = kCelebrationLoudest;
  return score;
}

Score FailureScore() {
  Score score = NewScore("FailureSting", 1.95, false);
  Note wah;
  wah.wave = Waveform::Saw;
  wah.amplitude = 0.3f;
  wah.envelope = {0.04f, 0.1f, 0.7f, 0.08f};
  // G4, F#4, F4 falling, then a long E4 that sags and wobbles.
  const int falls[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    wah.frequency = Synth::NoteFrequency(falls[i]);
    wah.duration = 0.28f;
    // 0.28 s held plus 0.08 s release is 0.36 s, so each note dies away just as the next begins;
    // the long one follows at 3 x 0.36 = 1.08 s.
    score.Add(wah, 0.36 * i);
  }
  wah.frequency = Synth::NoteFrequency(64);
  wah.frequencyEnd = Synth::NoteFrequency(63);
  wah.duration = 0.7f;
  wah.envelope = {0.04f, 0.2f, 0.65f, 0.1f};
  wah.vibratoRate = 5.0f;
  wah.vibratoDepth = 0.35f;
  score.Add(wah, 1.08);
  score.lowPassHz = 1300.0f;
  score.peak = 0.75f;
  score.loudest = kFailureLoudest;
  return score;
}

Score MusicScore() {
  // 96 beats a minute make a beat 0.625 s, a four-beat bar 2.5 s and the loop of eight bars 20 s.
  constexpr double kBeat = 60.0 / 96.0;
  constexpr int kBars = 8;
  Score score = NewScore("MusicLoop", kBars * 4 * kBeat, true);

  // C, Am, F, G twice; the last G gains its seventh to lead back to the top.
  const std::vector<std::vector<int>> chords = {
      {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
      {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62, 65}};
  const int roots[] = {48, 45, 41, 43, 48, 45, 41, 43};

  Note pad;
  pad.wave = Waveform::Triangle;
  pad.amplitude = 0.07f;
  pad.duration = static_cast<float>(4 * kBeat);
  pad.envelope = {0.35f, 0.5f, 0.8f, 0.6f};
  Note bass;
  bass.wave = Waveform::Triangle;
  bass.amplitude = 0.22f;
  // 1.6 beats is 1 s; with the 0.15 s release the note is over before the bar's second bass note
  // at 1.25 s.
  bass.duration = static_cast<float>(1.6 * kBeat);
  bass.envelope = {0.01f, 0.25f, 0.5f, 0.15f};
  Note pluck;
  pluck.wave = Waveform::Sine;
  pluck.amplitude = 0.06f;
  pluck.duration = 0.0f;
  pluck.envelope = {0.003f, 0.0f, 1.0f, 0.35f};
  for (int bar = 0; bar < kBars; ++bar) {
    const double start = bar * 4 * kBeat;
    for (int n : chords[bar]) {
      pad.frequency = Synth::NoteFrequency(n);
      score.Add(pad, start);
    }
    bass.frequency = Synth::NoteFrequency(roots[bar]);
    score.Add(bass, start);
    // Seven semitones up is the fifth: C at 48 moves to G at 55.
    bass.frequency = Synth::NoteFrequency(roots[bar] + 7);
    score.Add(bass, start + 2 * kBeat);
    // Eighth-note arpeggio an octave above the pad.
    const std::vector<int>& c = chords[bar];
    for (int e = 0; e < 8; ++e) {
      // The index runs 0, 1, 2, 1 twice a bar, so the C chord gives 72, 76, 79, 76. The added
      // seventh of the last chord has index 3 and is not plucked.
      const int idx = (e % 4 == 3) ? 1 : e % 4 % static_cast<int>(c.size());
      pluck.frequency = Synth::NoteFrequency(c[idx] + 12);
      score.Add(pluck, start + e * 0.5 * kBeat);
    }
  }

  struct Step { int note; double beats; };
  // Each row has to add up to 4 beats to stay on its chord; the eight rows make 32 beats, or 20 s,
  // the length of the loop.
  const std::vector<Step> melody = {
      {76, 1}, {79, 1}, {81, 0.5}, {79, 0.5}, {76, 1},   // C
      {72, 1}, {74, 0.5}, {76, 0.5}, {69, 2},             // Am
      {77, 1}, {76, 0.5}, {74, 0.5}, {72, 1}, {69, 1},    // F
      {71, 1}, {74, 1}, {79, 2},                          // G
      {76, 0.5}, {77, 0.5}, {79, 1}, {84, 1}, {79, 1},    // C
      {81, 1}, {79, 0.5}, {76, 0.5}, {72, 2},             // Am
      {74, 1}, {77, 1}, {81, 1}, {79, 1},                 // F
      {77, 1}, {74, 1}, {71, 1}, {67, 1}};                // G7
  Note lead;
  lead.wave = Waveform::Triangle;
  lead.amplitude = 0.2f;
  lead.envelope = {0.02f, 0.2f, 0.6f, 0.18f};
  lead.vibratoRate = 5.0f;
  lead.vibratoDepth = 0.08f;
  double t = 0.0;
  for (const Step& s : melody) {
    lead.frequency = Synth::NoteFrequency(s.note);
    // The note is held for 85% of its step while t moves on by the whole step: a one-beat note
    // holds for 0.53 s of 0.625 s.
    lead.duration = static_cast<float>(s.beats * kBeat * 0.85);
    score.Add(lead, t);
    t += s.beats * kBeat;
  }

  score.lowPassHz = 5000.0f;
  score.peak = 0.7f;
  score.loudest = kMusicLoudest;
  score.filterStart = kMusicFilterStart;
  return score;
}

// These three render whole the same scores that Register hands out in pieces.
AudioClipPtr Celebration() { return MakeScoreClip(CelebrationScore()); }
AudioClipPtr FailureSting() { return MakeScoreClip(FailureScore()); }
AudioClipPtr MusicLoop() { return MakeScoreClip(MusicScore()); }

void Register() {
  // One name stands for all six, so a second call adds nothing.
  if (ClipLibrary::Has("EngineHum")) return;
  ClipLibrary::Add("EngineHum", EngineHum);
  ClipLibrary::Add("Horn", Horn);
  ClipLibrary::Add("ButtonClick", ButtonClick);
  // The music and the stings are made a piece at a time while they play, and only when
  // someone can hear them.
  ClipLibrary::AddInPieces("Celebration", [] { return std::make_unique<ScorePieces>(CelebrationScore()); });
  ClipLibrary::AddInPieces("FailureSting", [] { return std::make_unique<ScorePieces>(FailureScore()); });
  ClipLibrary::AddInPieces("MusicLoop", [] { return std::make_unique<ScorePieces>(MusicScore()); });
}

}  // namespace SoundBank
}  // namespace furrow
