/*
 * Keeps the listener's volume and position behind one mutex, so a reader on another thread cannot
 * see a half-written position. Values are checked before the lock is taken, and a rejected one
 * leaves the last good value standing.
 */
#include "engine/audio/audio_listener.h"

#include "engine/core/log.h"

namespace furrow {

void AudioListener::SetVolume(float volume) {
  if (!Mathf::IsFinite(volume)) {
    Log::Warning("Audio listener: ignoring a non-finite volume");
    return;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_volume = Mathf::Clamp01(volume);
}

float AudioListener::Volume() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_volume;
}

void AudioListener::SetPosition(const Vector3& position) {
  if (!position.IsFinite()) {
    Log::Warning("Audio listener: ignoring a non-finite position");
    return;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_position = position;
}

Vector3 AudioListener::Position() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_position;
}

}  // namespace furrow
