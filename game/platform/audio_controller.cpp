/*
 * Keeps one controller that turns the stored music and sound settings into mixer levels and plays
 * the shared interface sounds. Awake claims the single slot and prepares the mixer groups and
 * default settings; Start relies on both, applies the levels and starts the silence watcher. Other
 * code reaches the controller through instance(), which makes one on demand, as the click sound on
 * buttons does.
 */
#include "game/platform/audio_controller.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/button.h"
#include "game/controls/singleton.h"

namespace furrow {

namespace {
// The mixer groups the controller drives: music and everything else.
void EnsureMixerGroups() {
  AudioMixer& m = AudioSystem::Main().Mixer();
  m.AddGroup("Music", "Master");
  m.AddGroup("Other", "Master");
  float db;
  // GetFloat serves only as a test here: a parameter that already answers is not exposed again,
  // and the value read into db is not used.
  if (!m.GetFloat("bgVolume", db)) m.ExposeParameter("bgVolume", "Music");
  if (!m.GetFloat("otherVolume", db)) m.ExposeParameter("otherVolume", "Other");
}
}  // namespace

// Tries the recorded or found instance, then the template, then a bare object. A LoadError is only
// logged, since go stays null and the fallback then builds the controller.
AudioController* AudioController::instance() {
  if (AudioController* a = FindLiveInstance(Instance, false)) return a;
  GameObject* go = nullptr;
  try {
    go = Instantiate(Templates::Get("AudioController"));
  } catch (const LoadError& e) {
    Log::Warning(std::string("no audio controller template: ") + e.what());
  }
  if (!go) {
    go = new GameObject("AudioController");
    go->AddComponent<AudioController>();
  }
  return go->GetComponent<AudioController>();
}

void AudioController::Awake() {
  // A duplicate leaves here, before it can touch the mixer or the settings.
  if (!ClaimSingleInstance(Instance, this)) return;
  gameObject()->name = "AudioController";
  EnsureMixerGroups();
  AudioSourceComponent::defaultGroup = "Other";
  // The music key stands for both settings, so the two defaults are written together and stored
  // values survive later starts.
  if (!Settings().HasKey("IsMusicAuio")) {
    Settings().SetFloat("IsMusicAuio", 1.0f);
    Settings().SetFloat("IsSoundAuio", 1.0f);
  }
}

void AudioController::Start() {
  if (Instance.Get() != this) return;
  ChangeVolumeSound(Settings().GetFloat("IsSoundAuio"));
  ChangeVolumeMusic(Settings().GetFloat("IsMusicAuio"));
  UpdateCheckerCall();
}

void AudioController::ChangeVolumeSound(float s) {
  SoundsVolume = s;
  // Maps 0 to 1 linearly onto -80 to 0: 1 gives 0, 0.5 gives -40 and 0 gives -80. Nothing here
  // clamps s.
  AudioSystem::Main().Mixer().SetFloat("otherVolume", s * 80.0f - 80.0f);
}

void AudioController::ChangeVolumeMusic(float music) {
  AudioSystem::Main().Mixer().SetFloat("bgVolume", music * 80.0f - 80.0f);
}

void AudioController::PlayOnButtonClick() {
  if (AudioSourceComponent* s = ButtonClick.Get()) s->Play();
}

void AudioController::PlayCelebarationClick() {
  if (AudioSourceComponent* s = celebaration.Get()) s->Play();
}

void AudioController::UpdateCheckerCall() { StartCoroutine(SilenceWatcher()); }

Routine AudioController::SilenceWatcher() {
  for (;;) {
    AudioSystem::Main().Listener().SetVolume(Time::timeScale() == 0.0f ? 0.0f : 1.0f);
    // The wait runs on real time because a game-time wait would not end while the time scale is 0,
    // and the sound would stay off. A change is picked up within about half a second.
    co_await WaitForSecondsRealtime(0.5f);
  }
}

void AudioController::SetVolumeMute(float volume) {
  Audios.clear();
  for (AudioSourceComponent* s : FindObjectsOfType<AudioSourceComponent>(true)) Audios.emplace_back(s);
  if (volume <= 0.0f) return;
  for (auto& r : Audios)
    if (AudioSourceComponent* s = r.Get(); s && s != BackGroundMusic.Get()) s->set_volume(volume);
}

void ButtonSound::Start() {
  // On an object with no Button this does nothing.
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(Bind<void()>(this, &ButtonSound::SoundOnClick));
}

void ButtonSound::SoundOnClick() { AudioController::instance()->PlayOnButtonClick(); }

void sound::EnableSound() {
  if (GameObject* o = audioObj.Get()) o->SetActive(!o->activeInHierarchy());
}

void RegisterAudioControllerTypes() {
  Reflect::Component<AudioController>("AudioController", [](auto& f) {
    f.Field("BackGroundMusic", &AudioController::BackGroundMusic);
    f.Field("ButtonClick", &AudioController::ButtonClick);
    f.Field("celebaration", &AudioController::celebaration);
    f.Field("SoundsVolume", &AudioController::SoundsVolume);
    f.Method("PlayOnButtonClick", &AudioController::PlayOnButtonClick);
    f.Method("PlayCelebarationClick", &AudioController::PlayCelebarationClick);
    f.Method("ChangeVolumeSound", &AudioController::ChangeVolumeSound);
    f.Method("ChangeVolumeMusic", &AudioController::ChangeVolumeMusic);
  });
  Reflect::Component<ButtonSound>("ButtonSound", [](auto& f) { f.Method("SoundOnClick", &ButtonSound::SoundOnClick); });
  Reflect::Component<sound>("sound", [](auto& f) {
    f.Field("audioObj", &sound::audioObj);
    f.Method("EnableSound", &sound::EnableSound);
  });
}

}  // namespace furrow
