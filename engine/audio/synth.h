// A small deterministic synthesiser for the sounds we have no recordings of: oscillators,
// envelopes, filters and mixing into sample buffers. The same input always gives the same
// samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace furrow {

enum class Waveform { Sine = 0, Square = 1, Saw = 2, Triangle = 3, Noise = 4 };

// Attack, decay and release in seconds; sustain is a level 0..1. A note is held for its
// duration (at least through its attack) and then released, so it sounds for
// max(duration, attack) + release; a duration of 0 makes a plucked, percussive note.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.0f;
  float sustain = 1.0f;
  float release = 0.02f;

  // Gain at time t (seconds from the note's start) of a note held for `held` seconds.
  float GainAt(float t, float held) const;
};

struct Note {
  Waveform wave = Waveform::Sine;
  float frequency = 440.0f;     // Hz; for Noise, the rate new random values are drawn (0 = every sample)
  float frequencyEnd = 0.0f;    // glide target over the held part; 0 = no glide
  float duration = 0.25f;       // seconds held
  float amplitude = 0.5f;
  Envelope envelope;
  float vibratoRate = 0.0f;     // Hz
  float vibratoDepth = 0.0f;    // semitones
  std::uint32_t seed = 1;       // noise seed
};

// A note played a stretch at a time: the samples of Synth::Render in the same order, so a
// long sound can be made in pieces. Skipping moves on without producing samples (cheaper,
// but the pitch still has to be followed).
class NoteVoice {
 public:
  NoteVoice(const Note& note, int sampleRate);
  // All the note's samples (duration + release), and how many have gone by.
  std::size_t Length() const { return m_frames; }
  std::size_t Position() const { return m_index; }
  // Writes the next `count` samples (fewer at the note's end) to `out`; returns how many.
  std::size_t Fill(float* out, std::size_t count);
  void Skip(std::size_t count);

 private:
  std::size_t Run(float* out, std::size_t count);

  Note m_note;
  int m_rate = 0;
  std::size_t m_frames = 0;
  std::size_t m_index = 0;
  double m_phase = 0.0;
  float m_held = 0.0f;
  std::uint32_t m_noise = 0;
};

namespace Synth {

// Equal temperament, MIDI note 69 = A4 = 440 Hz.
float NoteFrequency(int midiNote);

// One oscillator period sampled at phase in [0, 1). Square and Saw are band-limited with a
// polynomial step correction when `phaseStep` (cycles per sample) is given.
float Oscillator(Waveform wave, double phase, double phaseStep = 0.0);

// The note's samples, duration + release long.
std::vector<float> Render(const Note& note, int sampleRate);

// A steady tone of whole periods, for seamless loops: `seconds` is rounded so the loop holds
// an integer number of cycles of `frequency`.
std::vector<float> LoopTone(Waveform wave, float frequency, float seconds, float amplitude,
                            int sampleRate, std::uint32_t seed = 1);

// dst[offset + i] += src[i] * gain. With wrap the writes past the end continue at the start
// (a loop's tails ring into its beginning); without it they are dropped.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, std::size_t offset,
             float gain, bool wrap);

// The one-pole low-pass in steps: its coefficient (0 without a rate or a positive cutoff), the state a periodic
// filter starts a loop with, and a run over `count` samples from `state` (returns the state
// after the last). LowPass is these three in a row.
double LowPassCoefficient(float cutoffHz, int sampleRate);
double LowPassLoopState(const std::vector<float>& samples, double a);
double LowPassRun(float* samples, std::size_t count, double a, double state);

// One-pole low-pass. `periodic` treats the buffer as a loop (the filter starts from the
// state it has at the end), so filtering a seamless loop keeps it seamless.
void LowPass(std::vector<float>& samples, float cutoffHz, int sampleRate, bool periodic);

// Multiplies by a sine amplitude modulation: 1 - depth/2 + depth/2 * sin(2 pi rate t).
void Tremolo(std::vector<float>& samples, float rateHz, float depth, int sampleRate);

// tanh saturation with the given drive, scaled back so that full scale stays full scale.
void SoftClip(std::vector<float>& samples, float drive);

// Scales so the largest magnitude equals `peak` (silence stays silence).
void Normalize(std::vector<float>& samples, float peak);

}  // namespace Synth
}  // namespace furrow
