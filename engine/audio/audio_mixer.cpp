/*
 * Keeps the mixer groups in a vector where a group's index is its identity: groups are only
 * appended, so an index handed out stays valid. Public methods take m_mutex and then call the
 * Locked helpers, which expect it to be held; calling a public method from inside another would
 * lock the same mutex twice. Volumes are stored in decibels and become linear only when a gain is
 * asked for.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>

#include "engine/core/log.h"

namespace furrow {

float LinearToDecibel(float linear) {
  // The limit 10^-4 is the -80 dB floor itself, since 20 * log10(0.0001) = -80. Testing it first
  // also keeps zero and negative values away from log10.
  if (!(linear > 1.0e-4f)) return kSilenceDecibels;  // also catches NaN
  const float db = 20.0f * std::log10(linear);
  if (db < kSilenceDecibels) return kSilenceDecibels;
  return db > kMaxDecibels ? kMaxDecibels : db;
}

float DecibelToLinear(float decibels) {
  // The negated test sends NaN to silence as well. Above the floor, -20 dB gives 0.1 and +20 dB
  // gives 10.
  if (!(decibels > kSilenceDecibels)) return 0.0f;
  if (decibels > kMaxDecibels) decibels = kMaxDecibels;
  return std::pow(10.0f, decibels / 20.0f);
}

AudioMixer::AudioMixer() { m_groups.push_back({"Master", -1, 0.0f}); }

int AudioMixer::AddGroup(const std::string& name, const std::string& parent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int existing = FindGroupLocked(name);
  if (existing >= 0) return existing;
  // The parent is looked up before the new group is appended, so its index is lower than the
  // child's. EffectiveGainLocked needs that order for its walk to end.
  int parentIndex = FindGroupLocked(parent);
  if (parentIndex < 0) {
    Log::Warning("Audio mixer: group '" + name + "' has unknown parent '" + parent +
                 "', placing it under Master");
    parentIndex = kMaster;
  }
  m_groups.push_back({name, parentIndex, 0.0f});
  return static_cast<int>(m_groups.size()) - 1;
}

int AudioMixer::FindGroup(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return FindGroupLocked(name);
}

int AudioMixer::GroupCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_groups.size());
}

std::string AudioMixer::GroupName(int index) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index < 0 || index >= static_cast<int>(m_groups.size())) return {};
  return m_groups[static_cast<size_t>(index)].name;
}

bool AudioMixer::ExposeParameter(const std::string& parameter, const std::string& group) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int index = FindGroupLocked(group);
  if (index < 0) {
    Log::Warning("Audio mixer: cannot expose '" + parameter + "' for unknown group '" + group + "'");
    return false;
  }
  const int current = ResolveLocked(parameter);
  // Exposing the same name for the same group again succeeds without adding a second alias, and so
  // does a group's own name.
  if (current == index) return true;
  if (current >= 0) {
    Log::Warning("Audio mixer: parameter '" + parameter + "' already names another group");
    return false;
  }
  m_aliases.push_back({parameter, index});
  return true;
}

bool AudioMixer::SetFloat(const std::string& parameter, float decibels) {
  if (!std::isfinite(decibels)) {
    Log::Warning("Audio mixer: ignoring a non-finite value for '" + parameter + "'");
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  const int index = ResolveLocked(parameter);
  if (index < 0) return false;
  if (decibels < kSilenceDecibels) decibels = kSilenceDecibels;
  if (decibels > kMaxDecibels) decibels = kMaxDecibels;
  m_groups[static_cast<size_t>(index)].decibels = decibels;
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& out) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int index = ResolveLocked(parameter);
  if (index < 0) return false;
  out = m_groups[static_cast<size_t>(index)].decibels;
  return true;
}

float AudioMixer::EffectiveGain(int index) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return EffectiveGainLocked(index);
}

void AudioMixer::EffectiveGains(std::vector<float>& out) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // With an unchanged group count, resize keeps the caller's storage, so repeated calls with the
  // same vector do not allocate.
  out.resize(m_groups.size());
  for (size_t i = 0; i < m_groups.size(); ++i) out[i] = EffectiveGainLocked(static_cast<int>(i));
}

int AudioMixer::FindGroupLocked(const std::string& name) const {
  for (size_t i = 0; i < m_groups.size(); ++i)
    if (m_groups[i].name == name) return static_cast<int>(i);
  return -1;
}

int AudioMixer::ResolveLocked(const std::string& parameter) const {
  const int group = FindGroupLocked(parameter);
  if (group >= 0) return group;
  for (const Alias& a : m_aliases)
    if (a.parameter == parameter) return a.group;
  return -1;
}

float AudioMixer::EffectiveGainLocked(int index) const {
  if (index < 0 || index >= static_cast<int>(m_groups.size())) return 1.0f;
  // Gains multiply up the tree, which adds their decibels: a group at -20 dB under Master at -20
  // dB gives 0.1 * 0.1 = 0.01, or -40 dB. A group at the floor contributes 0 and silences
  // everything below it.
  float gain = 1.0f;
  // Parents always come before their children, so this walk ends at Master.
  for (int i = index; i >= 0; i = m_groups[static_cast<size_t>(i)].parent)
    gain *= DecibelToLinear(m_groups[static_cast<size_t>(i)].decibels);
  return gain;
}

}  // namespace furrow
