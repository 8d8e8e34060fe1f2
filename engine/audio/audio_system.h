// The software mix: every live audio source, the mixer groups and the listener, rendered
// into stereo frames by our own code. A device (audio_device.h) pulls frames from Render on
// its audio thread; silent and headless runs call Advance instead, so sources keep their
// play state and time either way. Source settings change on the main thread under the
// system's lock.
#pragma once

#include <mutex>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"

namespace furrow {

class AudioSource;

class AudioSystem {
 public:
  explicit AudioSystem(int outputRate = 44100);
  // Sources still alive are detached: they keep their settings and stop playing.
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The game's one mix, made on first use.
  static AudioSystem& Main();

  AudioMixer& Mixer() { return m_mixer; }
  const AudioMixer& Mixer() const { return m_mixer; }
  AudioListener& Listener() { return m_listener; }
  const AudioListener& Listener() const { return m_listener; }

  // Frames per second that Render produces (the device's rate once one is open).
  void SetOutputRate(int rate);
  int OutputRate() const;

  // Writes `frames` interleaved stereo frames of the current mix (left, right, ...), each
  // sample clamped to [-1, 1], and moves every playing source on by that much. A source's
  // gain is volume x group gain x distance falloff x listener volume; gain changes glide
  // over about 5 ms so that they do not click, except at the start of a play.
  void Render(float* stereo, int frames);

  // Moves every playing source on by `seconds` of real time without producing sound.
  void Advance(double seconds);

  int SourceCount() const;

 private:
  friend class AudioSource;
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

  mutable std::mutex m_mutex;
  std::vector<AudioSource*> m_sources;
  std::vector<float> m_groupGains;
  int m_outputRate = 44100;
  AudioMixer m_mixer;
  AudioListener m_listener;
};

}  // namespace furrow
