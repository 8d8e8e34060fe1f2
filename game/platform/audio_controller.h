// The game's audio service: music, the shared interface sounds, the stored music and sound
// settings applied to the mixer, and silence while game time is halted.
#pragma once

#include <vector>

#include "engine/audio/audio_components.h"
#include "engine/core/engine.h"

namespace furrow {

class AudioController : public Behaviour {
 public:
  Ref<AudioSourceComponent> BackGroundMusic;
  Ref<AudioSourceComponent> ButtonClick;
  Ref<AudioSourceComponent> celebaration;
  std::vector<Ref<AudioSourceComponent>> Audios;
  float SoundsVolume = 1.0f;
  static inline Ref<AudioController> Instance;

  // The single instance: recorded, else found, else made from the "AudioController" template
  // (or, without one, a bare controller with its own sources).
  static AudioController* instance();

  void ChangeVolumeSound(float sound);
  void ChangeVolumeMusic(float music);
  void PlayOnButtonClick();
  void PlayCelebarationClick();
  void UpdateCheckerCall();
  void SetVolumeMute(float volume);

  void Awake() override;
  void Start() override;

 private:
  Routine SilenceWatcher();
};

// Gives a button the click sound.
class ButtonSound : public Behaviour {
 public:
  void Start() override;
  void SoundOnClick();
};

// Toggles an audio object on and off.
class sound : public Behaviour {
 public:
  Ref<GameObject> audioObj;
  void EnableSound();
};

void RegisterAudioControllerTypes();

}  // namespace furrow
