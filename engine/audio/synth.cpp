/*
 * Generates notes and loop tones sample by sample and offers the buffer effects that finish them.
 * NoteVoice keeps the phase, the held noise value, the noise state and the frame index between
 * calls, so a note can be filled in any split, or partly skipped, and still give the same samples
 * as Synth::Render in one go. The oscillators are pure functions of phase and step, with phase
 * counted in cycles from 0 to 1. The effects change their buffer in place, and LowPassRun hands
 * back its state so that a signal can be filtered in parts.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace furrow {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Polynomial band-limited step: removes most of the aliasing of a hard edge at phase 0.
double PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  // Just after the edge the correction rises from -1 to 0 over one step, and in the last step
  // before it from 0 to 1. On a jump from -1 to 1 both sides therefore meet at 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// xorshift32: small, fast and the same everywhere.
std::uint32_t NoiseStart(std::uint32_t seed) { return seed != 0 ? seed : 0x9E3779B9u; }
float NextNoise(std::uint32_t& state) {
  // These shifts would keep a state of 0 at 0 for good, which is why NoiseStart replaces a zero
  // seed.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state) / 2147483648.0f - 1.0f;  // [-1, 1)
}

// The phase brought back into [0, 1): the usual one step past 1 without calling floor.
inline double NextPhase(double phase) {
  // 1.25 becomes 0.25 here. A phase of 0, a negative one or one of 2 and more takes the floor
  // path, where -0.25 becomes 0.75.
  if (phase > 0.0 && phase < 2.0) return phase >= 1.0 ? phase - 1.0 : phase;
  return phase - std::floor(phase);
}

}  // namespace

float Envelope::GainAt(float t, float held) const {
  auto heldGain = [this](float u) {
    if (u < 0.0f) return 0.0f;
    if (attack > 0.0f && u < attack) return u / attack;
    u -= std::max(attack, 0.0f);
    if (decay > 0.0f && u < decay) return 1.0f - (1.0f - sustain) * (u / decay);
    return sustain;
  };
  // A note shorter than its attack still reaches full level before it lets go.
  held = std::max(held, std::max(attack, 0.0f));
  if (t < held) return heldGain(t);
  // The release starts from the level reached, not from sustain. With attack 0.01, decay 0.1,
  // sustain 0.5 and a note held 0.06 s, the decay is half done, so it fades from 0.75.
  const float from = heldGain(held);
  if (release <= 0.0f) return 0.0f;
  const float r = (t - held) / release;
  return r >= 1.0f ? 0.0f : from * (1.0f - r);
}

NoteVoice::NoteVoice(const Note& note, int sampleRate)
    : m_note(note), m_rate(sampleRate), m_noise(NoiseStart(note.seed)) {
  // Written as a negated comparison so that a NaN duration is turned away too.
  if (sampleRate <= 0 || !(note.duration >= 0.0f)) return;
  const float total = std::max(note.duration, std::max(note.envelope.attack, 0.0f)) +
                      std::max(note.envelope.release, 0.0f);
  // Uses the same stretched hold as GainAt, so the release fits in full. A 0.5 s note with a
  // shorter attack and a 0.25 s release has 33075 frames at 44100 Hz.
  m_frames = static_cast<std::size_t>(std::ceil(total * static_cast<float>(sampleRate)));
}

std::size_t NoteVoice::Fill(float* out, std::size_t count) { return Run(out, count); }

void NoteVoice::Skip(std::size_t count) {
  const Note& note = m_note;
  // Noise has to go through its draws, and a glide or vibrato changes the step on every frame, so
  // those take the full Run without output.
  const bool steady = note.wave != Waveform::Noise && !(note.frequencyEnd > 0.0f && note.duration > 0.0f) &&
                      !(note.vibratoRate > 0.0f && note.vibratoDepth != 0.0f);
  if (!steady) {
    Run(nullptr, count);
    return;
  }
  // A steady pitch only moves the phase on, by the same steps Run takes.
  const std::size_t n = std::min(count, m_frames - m_index);
  const double step = static_cast<double>(note.frequency) * (1.0 / m_rate);
  double phase = m_phase;
  // Added step by step on purpose: one multiplication by n would round differently, and the
  // samples after a skip would no longer match an unbroken run.
  for (std::size_t i = 0; i < n; ++i) phase = NextPhase(phase + step);
  m_phase = phase;
  m_index += n;
}

std::size_t NoteVoice::Run(float* out, std::size_t count) {
  const Note& note = m_note;
  // Stops at the note's end, so a call past it writes nothing and returns 0. m_index never passes
  // m_frames, which keeps the unsigned subtraction from wrapping.
  const std::size_t end = m_index + std::min(count, m_frames - m_index);
  const double invRate = 1.0 / m_rate;
  double phase = m_phase;
  float held = m_held;
  std::uint32_t noise = m_noise;
  const std::size_t first = m_index;
  for (std::size_t i = first; i < end; ++i) {
    // Time comes from the frame index, not from a running sum, so it does not depend on how the
    // note was split into calls.
    const double t = static_cast<double>(i) * invRate;
    double freq = note.frequency;
    if (note.frequencyEnd > 0.0f && note.duration > 0.0f) {
      // Capped at 1, so the release stays on the end pitch. Halfway from 400 to 800 Hz the pitch
      // is about 566 Hz, not 600.
      const double k = std::min(t / note.duration, 1.0);
      // Glide evenly in pitch, not in Hz.
      freq = note.frequency * std::pow(static_cast<double>(note.frequencyEnd) / note.frequency, k);
    }
    if (note.vibratoRate > 0.0f && note.vibratoDepth != 0.0f) {
      // Depth counts in semitones: a depth of 1 swings the frequency by a factor of up to about
      // 1.059 each way.
      freq *= std::pow(2.0, note.vibratoDepth * std::sin(kTwoPi * note.vibratoRate * t) / 12.0);
    }
    const double step = freq * invRate;
    float v = 0.0f;
    if (note.wave == Waveform::Noise) {
      // A noise value is held for one cycle, so frequency sets how coarse it sounds: 441 Hz at
      // 44100 Hz draws about every 100 frames. A frequency of 0 or less draws on every frame.
      const bool draw = note.frequency <= 0.0f || i == 0 || phase + step >= 1.0;
      if (draw) held = NextNoise(noise);
      v = held;
    } else if (out) {
      // Left out when skipping because it changes no state; the noise draw above has to happen
      // either way.
      v = Synth::Oscillator(note.wave, phase, step);
    }
    phase = NextPhase(phase + step);
    if (out) out[i - first] = v * note.amplitude * note.envelope.GainAt(static_cast<float>(t), note.duration);
  }
  m_phase = phase;
  m_held = held;
  m_noise = noise;
  m_index = end;
  return end - first;
}

namespace Synth {

float NoteFrequency(int midiNote) {
  // Note 69 is 440 Hz and each 12 notes double it, so 81 is 880 Hz.
  return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

float Oscillator(Waveform wave, double phase, double phaseStep) {
  switch (wave) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      v += PolyBlep(phase, phaseStep);
      // The falling edge sits at 0.5. Moving the phase by half a cycle brings it to 0, where
      // PolyBlep expects it, and the sign flips because the step goes down.
      double shifted = phase + 0.5;
      if (shifted >= 1.0) shifted -= 1.0;
      v -= PolyBlep(shifted, phaseStep);
      return static_cast<float>(v);
    }
    case Waveform::Saw:
      // The saw drops from 1 to -1 when the phase wraps, hence the minus.
      return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, phaseStep));
    case Waveform::Triangle:
      // Runs from -1 at phase 0 to 1 at 0.5 and back. It has corners but no jumps, so it takes no
      // step correction.
      return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case Waveform::Noise:
      return 0.0f;  // noise has no period; Render draws it
  }
  return 0.0f;
}

std::vector<float> Render(const Note& note, int sampleRate) {
  NoteVoice voice(note, sampleRate);
  std::vector<float> out(voice.Length(), 0.0f);
  voice.Fill(out.data(), out.size());
  return out;
}

std::vector<float> LoopTone(Waveform wave, float frequency, float seconds, float amplitude,
                            int sampleRate, std::uint32_t seed) {
  if (sampleRate <= 0 || !(seconds > 0.0f)) return {};
  const auto frames = static_cast<std::size_t>(std::lround(seconds * sampleRate));
  std::vector<float> out(frames, 0.0f);
  if (wave == Waveform::Noise) {
    std::uint32_t noise = NoiseStart(seed);
    for (float& s : out) s = NextNoise(noise) * amplitude;
    return out;
  }
  // Whole cycles over the loop: the frequency is nudged to the nearest one that fits.
  const double cycles = std::max(1.0, std::round(frequency * static_cast<double>(frames) / sampleRate));
  // 441 Hz over 0.1 s at 44100 Hz would be 44.1 cycles; it becomes 44, which is 440 Hz. At least
  // one cycle is kept.
  const double step = cycles / static_cast<double>(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // Worked out from the index so that rounding does not pile up towards the loop's seam.
    double phase = static_cast<double>(i) * step;
    phase -= std::floor(phase);
    out[i] = Oscillator(wave, phase, step) * amplitude;
  }
  return out;
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, std::size_t offset,
             float gain, bool wrap) {
  const std::size_t n = dst.size();
  if (n == 0) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    // The destination never grows. With 1000 frames, 250 source samples at offset 900 leave 150
    // over: they land on 0 to 149 when wrapping and are dropped otherwise.
    std::size_t j = offset + i;
    if (j >= n) {
      if (!wrap) break;
      j %= n;
    }
    dst[j] += src[i] * gain;
  }
}

double LowPassCoefficient(float cutoffHz, int sampleRate) {
  if (sampleRate <= 0 || !(cutoffHz > 0.0f)) return 0.0;
  // The share of the way to the input that the filter moves per sample: about 0.133 for 1000 Hz at
  // 44100 Hz.
  return 1.0 - std::exp(-kTwoPi * cutoffHz / sampleRate);
}

double LowPassLoopState(const std::vector<float>& samples, double a) {
  // Two passes settle the state to the loop's steady value at its start.
  double state = 0.0;
  for (int pass = 0; pass < 2; ++pass)
    for (float s : samples) state += a * (s - state);
  return state;
}

double LowPassRun(float* samples, std::size_t count, double a, double state) {
  for (std::size_t i = 0; i < count; ++i) {
    // The state stays in double and only the output is rounded to float. Passing the returned
    // state to the next call gives the same result as one call over both parts.
    state += a * (samples[i] - state);
    samples[i] = static_cast<float>(state);
  }
  return state;
}

void LowPass(std::vector<float>& samples, float cutoffHz, int sampleRate, bool periodic) {
  if (samples.empty() || sampleRate <= 0 || !(cutoffHz > 0.0f)) return;
  const double a = LowPassCoefficient(cutoffHz, sampleRate);
  LowPassRun(samples.data(), samples.size(), a, periodic ? LowPassLoopState(samples, a) : 0.0);
}

void Tremolo(std::vector<float>& samples, float rateHz, float depth, int sampleRate) {
  if (sampleRate <= 0) return;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // The gain moves between 1 - depth and 1: a depth of 0.4 starts at 0.8 and swings from 0.6 to
    // 1.
    samples[i] *= static_cast<float>(1.0 - depth * 0.5 + depth * 0.5 * std::sin(kTwoPi * rateHz * t));
  }
}

void SoftClip(std::vector<float>& samples, float drive) {
  if (!(drive > 0.0f)) return;
  // Scales the curve so that an input of 1 still comes out as 1 at whatever drive. A drive of 0
  // would divide by zero, so it returns early.
  const float norm = 1.0f / std::tanh(drive);
  for (float& s : samples) s = std::tanh(s * drive) * norm;
}

void Normalize(std::vector<float>& samples, float peak) {
  float top = 0.0f;
  for (float s : samples) top = std::max(top, std::fabs(s));
  // Silence stays as it is instead of dividing by zero. Quiet buffers are raised as well: a top of
  // 0.25 with a peak of 0.5 doubles every sample.
  if (top <= 0.0f) return;
  const float k = peak / top;
  for (float& s : samples) s *= k;
}

}  // namespace Synth
}  // namespace furrow
