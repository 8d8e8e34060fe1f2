/*
 * Turns raw samples into a shareable clip, repairing and logging a bad rate or bad samples rather
 * than refusing them, so the caller gets a clip either way.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/core/log.h"

namespace furrow {

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, int sampleRate,
                                                 std::vector<float> samples) {
  auto clip = std::make_shared<AudioClip>();
  if (sampleRate < 1 || sampleRate > 384000) {
    Log::Warning("Audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                 " is out of range, using 44100");
    sampleRate = 44100;
  }
  size_t bad = 0;
  // The vector came in by value, so it can be repaired in place and then moved into the clip.
  for (float& s : samples) {
    if (!std::isfinite(s)) {
      s = 0.0f;
      ++bad;
    }
  }
  if (bad > 0) {
    Log::Warning("Audio clip '" + name + "': " + std::to_string(bad) +
                 " non-finite samples replaced by silence");
  }
  clip->name = std::move(name);
  clip->sampleRate = sampleRate;
  clip->samples = std::move(samples);
  return clip;
}

}  // namespace furrow
