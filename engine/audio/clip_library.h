// Clips by name, as content names them ("clip": "Click"). Whoever owns a sound adds a maker
// for it; the clip is built on first use and then shared.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace furrow {

// Makes a long clip a piece at a time, from its start on.
class ClipPieces {
 public:
  virtual ~ClipPieces() = default;
  virtual int SampleRate() const = 0;
  virtual std::size_t Frames() const = 0;
  // Writes the next piece into `samples` (Frames() long, silent beyond what is made) and
  // returns how many frames are made in all; Frames() once the clip is whole.
  virtual std::size_t MakeNext(float* samples) = 0;
};

namespace ClipLibrary {
using ClipMaker = std::function<AudioClipPtr()>;
using PiecesMaker = std::function<std::unique_ptr<ClipPieces>()>;
// Adds or replaces the maker of `name` (a replaced clip is built again on its next use).
// A clip costly to make may give its length: while nobody can hear (see SetAudible) a silent
// clip of that length stands in, so playing, looping and timing behave the same.
void Add(const std::string& name, ClipMaker make, float lengthSeconds = 0.0f, int sampleRate = 44100);
// Adds or replaces a clip made in pieces. Its first use makes the first piece and hands out
// the clip at its whole length; MakePieces makes the rest while it plays (what is not made
// yet plays as silence). Unheard, a silent clip of its length stands in.
void AddInPieces(const std::string& name, PiecesMaker make);
// Once a frame, on the main thread: makes more of every clip still being made, at least one
// piece and about twice the frame's real time of sound each (at most a quarter second), so
// the made part keeps ahead of anything playing it from the start.
void MakePieces(float realDeltaTime);
// Whether the sound reaches a listener (a real output is open). False skips making the clips
// that gave a length; turning it back on makes them for real on their next use.
void SetAudible(bool audible);
bool Audible();
bool Has(const std::string& name);
// The clip of that name; null, with a warning once, for a name nobody added.
AudioClipPtr Find(const std::string& name);
}  // namespace ClipLibrary

}  // namespace furrow
