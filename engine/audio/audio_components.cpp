/*
 * Connects scene objects to the audio engine: the source component's public fields are plain
 * settings, and Apply copies them into the AudioSource that does the playing. Apply runs on Awake,
 * OnEnable, Play and set_clip, so a field written directly is heard only after the next of these.
 * set_volume and set_pitch pass on their one value at once, and LateUpdate passes on just the
 * position.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"

namespace furrow {

void AudioSourceComponent::Apply() {
  // SetClip stops the source and rewinds it, so it is called only when the name has changed.
  // Otherwise any Apply would cut off a sound that is playing.
  if (clip != m_loadedClip) {
    m_source.SetClip(ClipLibrary::Find(clip));
    m_loadedClip = clip;
  }
  m_source.SetVolume(volume);
  m_source.SetPitch(pitch);
  m_source.SetLoop(loop);
  m_source.SetMute(mute);
  const std::string& group = outputGroup.empty() ? defaultGroup : outputGroup;
  // A failed SetOutputGroup leaves the source in its earlier group, so an unknown name is sent to
  // Master explicitly.
  if (!m_source.SetOutputGroup(group)) m_source.SetOutputGroup("Master");
  m_source.SetSpatial(spatial);
  m_source.SetDistanceRange(minDistance, maxDistance);
  if (spatial && transform()) m_source.SetPosition(transform()->position());
}

void AudioSourceComponent::Awake() { Apply(); }

void AudioSourceComponent::OnEnable() {
  Apply();
  if (playOnAwake) m_source.Play();
}

void AudioSourceComponent::OnDisable() { m_source.Stop(); }

void AudioSourceComponent::Play() {
  Apply();
  m_source.Play();
}
void AudioSourceComponent::Stop() { m_source.Stop(); }
void AudioSourceComponent::Pause() { m_source.Pause(); }
void AudioSourceComponent::set_volume(float v) {
  volume = v;
  m_source.SetVolume(v);
}
void AudioSourceComponent::set_pitch(float p) {
  pitch = p;
  m_source.SetPitch(p);
}
void AudioSourceComponent::set_clip(const std::string& name) {
  clip = name;
  Apply();
}

void AudioSourceComponent::LateUpdate() {
  if (spatial) m_source.SetPosition(transform()->position());
}

void AudioListenerComponent::LateUpdate() { AudioSystem::Main().Listener().SetPosition(transform()->position()); }

void RegisterAudioTypes() {
  Reflect::Component<AudioSourceComponent>("AudioSource", [](auto& f) {
    f.Field("clip", &AudioSourceComponent::clip);
    f.Field("volume", &AudioSourceComponent::volume);
    f.Field("pitch", &AudioSourceComponent::pitch);
    f.Field("loop", &AudioSourceComponent::loop);
    f.Field("playOnAwake", &AudioSourceComponent::playOnAwake);
    f.Field("mute", &AudioSourceComponent::mute);
    f.Field("outputGroup", &AudioSourceComponent::outputGroup);
    f.Field("spatial", &AudioSourceComponent::spatial);
    f.Field("minDistance", &AudioSourceComponent::minDistance);
    f.Field("maxDistance", &AudioSourceComponent::maxDistance);
    f.Method("Play", &AudioSourceComponent::Play);
    f.Method("Stop", &AudioSourceComponent::Stop);
    f.Method("Pause", &AudioSourceComponent::Pause);
  });
  Reflect::Component<AudioListenerComponent>("AudioListener", [](auto&) {});
}

}  // namespace furrow
