// A sound held in memory: mono float samples in [-1, 1] at a sample rate.
// Clips are made in code (see synth.h), found by name through clip_library.h, and shared
// read-only between sources.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace furrow {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;

  int Frames() const { return static_cast<int>(samples.size()); }
  // Length in seconds.
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }

  // A checked, shareable clip. A sample rate outside 1..384000 becomes 44100 and non-finite
  // samples become 0, each with a warning naming the clip.
  static std::shared_ptr<const AudioClip> Make(std::string name, int sampleRate,
                                               std::vector<float> samples);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace furrow
