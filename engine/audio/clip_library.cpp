#include "engine/audio/clip_library.h"

#include <map>

#include "engine/core/log.h"

namespace furrow::ClipLibrary {

namespace {
struct Entry {
  ClipMaker make;
  AudioClipPtr clip;
  bool built = false;
  float length = 0.0f;  // seconds; > 0 when a silent stand-in may be used
  int sampleRate = 44100;
  bool standIn = false;  // `clip` is the silent stand-in
};
bool g_audible = true;
std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}
}  // namespace

void Add(const std::string& name, ClipMaker make, float lengthSeconds, int sampleRate) {
  Entry e;
  e.make = std::move(make);
  if (lengthSeconds > 0.0f && lengthSeconds < 3600.0f) e.length = lengthSeconds;
  e.sampleRate = sampleRate;
  Entries()[name] = std::move(e);
}

void SetAudible(bool audible) {
  if (audible == g_audible) return;
  g_audible = audible;
  if (!audible) return;
  for (auto& [name, e] : Entries())
    if (e.standIn) {
      e.built = false;
      e.standIn = false;
      e.clip = nullptr;
    }
}

bool Audible() { return g_audible; }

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
    if (e.make && !g_audible && e.length > 0.0f) {
      const size_t frames = static_cast<size_t>(static_cast<double>(e.length) * e.sampleRate + 0.5);
      e.clip = AudioClip::Make(name, e.sampleRate, std::vector<float>(frames, 0.0f));
      e.standIn = true;
    } else if (e.make) {
      e.clip = e.make();
    }
  }
  return e.clip;
}

}  // namespace furrow::ClipLibrary
