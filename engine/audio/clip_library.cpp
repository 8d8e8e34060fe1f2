#include "engine/audio/clip_library.h"

#include <map>

#include "engine/core/log.h"

namespace furrow::ClipLibrary {

namespace {
struct Entry {
  ClipMaker make;
  AudioClipPtr clip;
  bool built = false;
};
std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}
}  // namespace

void Add(const std::string& name, ClipMaker make) { Entries()[name] = Entry{std::move(make), nullptr, false}; }

bool Has(const std::string& name) {
  auto it = Entries().find(name);
  return it != Entries().end() && it->second.make;
}

AudioClipPtr Find(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& entries = Entries();
  auto it = entries.find(name);
  if (it == entries.end()) {
    Log::Warning("no sound named \"" + name + "\"");
    entries[name] = Entry{};
    return nullptr;
  }
  Entry& e = it->second;
  if (!e.built) {
    e.built = true;
    if (e.make) e.clip = e.make();
  }
  return e.clip;
}

}  // namespace furrow::ClipLibrary
