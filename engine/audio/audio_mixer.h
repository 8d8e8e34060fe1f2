// A tree of named mixer groups, each with a volume in decibels. Every group's volume is
// exposed as a parameter under the group's own name, and more names can be exposed for the
// same volume (a scene's "bgVolume" for "Music"). Safe to use from the main thread while
// the audio thread reads the gains.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace furrow {

// The floor of the decibel scale: -80 dB and below is silence.
inline constexpr float kSilenceDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;

// 1.0 -> 0 dB; 0.0 (or anything at or below 10^-4) -> -80 dB. NaN reads as silence.
float LinearToDecibel(float linear);
// 0 dB -> 1.0; -80 dB and below -> 0.0 exactly; capped at +20 dB.
float DecibelToLinear(float decibels);

class AudioMixer {
 public:
  static constexpr int kMaster = 0;

  // Starts with the one group "Master".
  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Adds a group under `parent` and returns its index; an existing name returns that group's
  // index unchanged. An unknown parent logs a warning and uses Master.
  int AddGroup(const std::string& name, const std::string& parent = "Master");
  // Index of a group by name, or -1.
  int FindGroup(const std::string& name) const;
  int GroupCount() const;
  std::string GroupName(int index) const;

  // Exposes a group's volume under another name. False (with a warning) when the group is
  // unknown or the name already belongs to another group.
  bool ExposeParameter(const std::string& parameter, const std::string& group);

  // Sets a parameter (an exposed name or a group's own name) in decibels, clamped to
  // [-80, +20]. False for an unknown name or a non-finite value (nothing changes).
  bool SetFloat(const std::string& parameter, float decibels);
  // The parameter's decibels in `out`; false for an unknown name.
  bool GetFloat(const std::string& parameter, float& out) const;

  // Linear gain of a group including all groups above it; 1 for an unknown index.
  float EffectiveGain(int index) const;
  // The same for every group, index by index (one lock for the audio thread).
  void EffectiveGains(std::vector<float>& out) const;

 private:
  struct Group {
    std::string name;
    int parent = -1;
    float decibels = 0.0f;
  };
  struct Alias {
    std::string parameter;
    int group = 0;
  };
  int FindGroupLocked(const std::string& name) const;
  int ResolveLocked(const std::string& parameter) const;
  float EffectiveGainLocked(int index) const;

  mutable std::mutex m_mutex;
  std::vector<Group> m_groups;
  std::vector<Alias> m_aliases;
};

}  // namespace furrow
