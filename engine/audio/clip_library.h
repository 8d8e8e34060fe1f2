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
void Add(const std::string& name, ClipMaker make);
bool Has(const std::string& name);
// The clip of that name; null, with a warning once, for a name nobody added.
AudioClipPtr Find(const std::string& name);
}  // namespace ClipLibrary

}  // namespace furrow
