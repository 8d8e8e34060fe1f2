// A sound held in memory: mono float samples in [-1, 1] at a sample rate.
// Clips are made in code (see synth.h), found by name through clip_library.h, and shared
// read-only between sources (a long one may still be growing: see MadeFrames).
#pragma once

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace furrow {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;
  // Frames made (see MadeFrames); only a maker of pieces lowers it, and raises it after it
  // has written the samples below the new value.
  std::atomic<int> madeTo{INT_MAX};

  int Frames() const { return static_cast<int>(samples.size()); }
  // How many frames from the start are made: all of them, except while a clip is being made
  // in pieces (see clip_library.h); the frames beyond play as silence. Safe to read on the
  // audio thread while the main thread makes the next piece.
  int MadeFrames() const {
    const int made = madeTo.load(std::memory_order_acquire);
    return made < Frames() ? made : Frames();
  }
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
