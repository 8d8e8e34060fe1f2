// A voice that plays one clip into the mix: play, stop, pause, volume, pitch, loop, an
// output mixer group and optional distance falloff from the listener.
#pragma once

#include <mutex>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"

namespace furrow {

class AudioSystem;

class AudioSource {
 public:
  // On AudioSystem::Main().
  AudioSource();
  explicit AudioSource(AudioSystem& system);
  // A copy takes the settings (clip, volume, pitch, loop, mute, group, falloff) and
  // starts stopped, in the same system.
  AudioSource(const AudioSource& other);
  AudioSource& operator=(const AudioSource& other);
  ~AudioSource();

  // Changing the clip stops the source.
  void SetClip(AudioClipPtr clip);
  AudioClipPtr Clip() const;

  // Starts playing. A playing or paused source starts again from the beginning; a stopped
  // one starts at Time() (0 unless SetTime moved it). Without a clip nothing plays.
  void Play();
  // Stops and rewinds to 0.
  void Stop();
  // Holds the position; UnPause carries on from there.
  void Pause();
  void UnPause();
  // True while the clip plays (not when paused or stopped). A clip that is not looping
  // stops by itself at its end and rewinds to 0. A clip still being made in pieces plays as
  // far as it is made and waits there, silent and still playing, until more is made.
  bool IsPlaying() const;
  bool IsPaused() const;

  // Position in the clip in seconds; SetTime clamps into the clip.
  float Time() const;
  void SetTime(float seconds);

  // 0..1, clamped.
  void SetVolume(float volume);
  float Volume() const;
  // Playback rate: 2 plays an octave up in half the time. Clamped to 0..3.
  void SetPitch(float pitch);
  float Pitch() const;
  void SetLoop(bool loop);
  bool Loop() const;
  // A muted source keeps playing silently.
  void SetMute(bool mute);
  bool Mute() const;

  // Routes into a group of the system's mixer by name; false (output unchanged) when the
  // group does not exist.
  bool SetOutputGroup(const std::string& group);
  int OutputGroup() const;

  // With spatial on, the gain falls linearly from 1 at minDistance to 0 at maxDistance
  // from the listener.
  void SetSpatial(bool spatial);
  bool Spatial() const;
  void SetPosition(const Vector3& position);
  Vector3 Position() const;
  // minDistance >= 0 and maxDistance > minDistance, else ignored with a warning.
  void SetDistanceRange(float minDistance, float maxDistance);
  float MinDistance() const;
  float MaxDistance() const;

  // Distance gain of the linear falloff (1 inside minDistance, 0 beyond maxDistance).
  static float DistanceGain(float distance, float minDistance, float maxDistance);

 private:
  friend class AudioSystem;
  // The system's lock (none once detached).
  std::unique_lock<std::mutex> Lock() const;
  void CopySettings(const AudioSource& other);
  // Under the system's lock:
  void MixInto(float* stereo, int frames, float targetGain, int outputRate);
  void AdvanceBy(double seconds);
  void Finish();
  void Detach() { m_system = nullptr; m_playing = false; m_paused = false; }

  AudioSystem* m_system = nullptr;
  AudioClipPtr m_clip;
  float m_volume = 1.0f;
  float m_pitch = 1.0f;
  bool m_loop = false;
  bool m_mute = false;
  int m_group = 0;
  bool m_spatial = false;
  Vector3 m_position;
  float m_minDistance = 1.0f;
  float m_maxDistance = 500.0f;
  // Playback state.
  bool m_playing = false;
  bool m_paused = false;
  double m_cursor = 0.0;       // in clip frames
  float m_gain = 0.0f;         // gain reached by the last render
  bool m_gainPrimed = false;   // false until the first render of a play
  bool m_waiting = false;      // held at the made end of a clip still being made
};

}  // namespace furrow
