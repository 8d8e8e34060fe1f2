// Audio in the scene: a source component that plays a named clip, and the listener.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace furrow {

// Plays the clip named in `clip` (see ClipLibrary).
class AudioSourceComponent : public Behaviour {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  std::string outputGroup;  // empty: defaultGroup
  // The group of sources that name none (the game routes its effects through one group).
  static inline std::string defaultGroup = "Master";
  bool spatial = false;
  float minDistance = 1.0f;
  float maxDistance = 60.0f;

  void Play();
  void Stop();
  void Pause();
  void UnPause() { m_source.UnPause(); }
  bool isPlaying() const { return m_source.IsPlaying(); }
  void set_volume(float v);
  void set_pitch(float p);
  void set_clip(const std::string& name);
  AudioSource& Source() { return m_source; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Apply();
  AudioSource m_source;
  std::string m_loadedClip;
};

// Where the player's ears are (the camera, usually).
class AudioListenerComponent : public Behaviour {
 public:
  void LateUpdate() override;
};

void RegisterAudioTypes();

}  // namespace furrow
