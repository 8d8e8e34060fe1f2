// Clips by name, as content names them ("clip": "Click"). Whoever owns a sound adds a maker
// for it; the clip is built on first use and then shared.
#pragma once

#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"

namespace furrow {

namespace ClipLibrary {
using ClipMaker = std::function<AudioClipPtr()>;
// Adds or replaces the maker of `name` (a replaced clip is built again on its next use).
// A clip costly to make may give its length: while nobody can hear (see SetAudible) a silent
// clip of that length stands in, so playing, looping and timing behave the same.
void Add(const std::string& name, ClipMaker make, float lengthSeconds = 0.0f, int sampleRate = 44100);
// Whether the sound reaches a listener (a real output is open). False skips making the clips
// that gave a length; turning it back on makes them for real on their next use.
void SetAudible(bool audible);
bool Audible();
bool Has(const std::string& name);
// The clip of that name; null, with a warning once, for a name nobody added.
AudioClipPtr Find(const std::string& name);
}  // namespace ClipLibrary

}  // namespace furrow
