/*
 * Sums the registered sources into one stereo buffer in Render, or moves them on without sound in
 * Advance. Render reads the group gains and the listener once, works out a target gain for each
 * playing source and hands it to that source's MixInto. One mutex covers the source list, the
 * output rate and both passes, so a source cannot be unregistered halfway through a mix.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace furrow {

AudioSystem::AudioSystem(int outputRate) { SetOutputRate(outputRate); }

AudioSystem::~AudioSystem() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A source may outlive the system; Detach clears its back pointer so that it does not reach into
  // a destroyed one.
  for (AudioSource* s : m_sources) s->Detach();
  m_sources.clear();
}

AudioSystem& AudioSystem::Main() {
  static AudioSystem system;
  return system;
}

void AudioSystem::SetOutputRate(int rate) {
  if (rate < 1000 || rate > 384000) {
    Log::Warning("Audio: output rate " + std::to_string(rate) + " is out of range, using 44100");
    rate = 44100;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_outputRate = rate;
}

int AudioSystem::OutputRate() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_outputRate;
}

int AudioSystem::SourceCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_sources.size());
}

void AudioSystem::Register(AudioSource* source) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sources.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = std::find(m_sources.begin(), m_sources.end(), source);
  // The list order carries no meaning, so the last pointer fills the gap; an unknown source
  // changes nothing.
  if (it != m_sources.end()) {
    *it = m_sources.back();
    m_sources.pop_back();
  }
}

void AudioSystem::Render(float* stereo, int frames) {
  if (stereo == nullptr || frames <= 0) return;
  std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mixer.EffectiveGains(m_groupGains);
  const float listenerVolume = m_listener.Volume();
  const Vector3 ear = m_listener.Position();
  for (AudioSource* s : m_sources) {
    if (!s->m_playing || !s->m_clip || s->m_clip->samples.empty()) continue;
    // Mute is a gain of 0, not a skip, so the source still goes through MixInto and keeps its
    // place in time.
    float gain = s->m_mute ? 0.0f : s->m_volume * listenerVolume;
    if (s->m_group >= 0 && s->m_group < static_cast<int>(m_groupGains.size()))
      gain *= m_groupGains[static_cast<size_t>(s->m_group)];
    if (s->m_spatial)
      gain *= AudioSource::DistanceGain(Vector3::Distance(s->m_position, ear), s->m_minDistance,
                                        s->m_maxDistance);
    s->MixInto(stereo, frames, gain, m_outputRate);
  }
  // Clamped only once all sources are in: two samples of 0.8 sum to 1.6 and come out as 1.0.
  for (size_t i = 0, n = 2 * static_cast<size_t>(frames); i < n; ++i)
    stereo[i] = Mathf::Clamp(stereo[i], -1.0f, 1.0f);
}

void AudioSystem::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  for (AudioSource* s : m_sources) {
    if (!s->m_playing || !s->m_clip) continue;
    if (s->m_clip->samples.empty()) {
      s->Finish();
      continue;
    }
    s->AdvanceBy(seconds);
  }
}

}  // namespace furrow
