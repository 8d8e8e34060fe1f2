/*
 * Maps names to makers and builds each clip on its first Find, then hands out the same pointer
 * again. A clip made in pieces is handed out after its first piece; MakePieces then keeps writing
 * into that same object and moves its made-frame count forward until it is whole. While the output
 * is not audible, silent clips of the right length may take the place of real ones, and
 * SetAudible(true) drops them so that the next Find builds the real clip. The table is not locked
 * here.
 */
#include "engine/audio/clip_library.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"

namespace furrow::ClipLibrary {

namespace {
struct Entry {
  ClipMaker make;
  PiecesMaker makePieces;
  AudioClipPtr clip;
  bool built = false;
  float length = 0.0f;  // seconds; > 0 when a silent stand-in may be used
  int sampleRate = 44100;
  bool standIn = false;  // `clip` is the silent stand-in
  // While the clip is being made in pieces: the maker and the clip it writes into.
  std::unique_ptr<ClipPieces> pieces;
  // The same object as `clip`, held here as writable; both this and `pieces` are reset once the
  // clip is whole or its maker stops.
  std::shared_ptr<AudioClip> growing;
  size_t badSamples = 0;
};
bool g_audible = true;
std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}

// Makes the next piece of a growing clip; true once it is whole. A maker that stops short
// leaves the rest silent.
bool MakeOnePiece(const std::string& name, Entry& e) {
  AudioClip& clip = *e.growing;
  const size_t before = static_cast<size_t>(clip.MadeFrames());
  // Capped so that a maker reporting too many frames cannot push the scan below past the buffer.
  const size_t made = std::min(e.pieces->MakeNext(clip.samples.data()), clip.samples.size());
  for (size_t i = before; i < made; ++i)
    if (!std::isfinite(clip.samples[i])) {
      clip.samples[i] = 0.0f;
      ++e.badSamples;
    }
  const bool stuck = made <= before && made < clip.samples.size();
  if (stuck) Log::Warning("Audio clip '" + name + "' stopped being made at frame " + std::to_string(made));
  // Stored after the new samples are written and cleaned: with release order, a reader that loads
  // the count with acquire sees those samples finished. The count never goes back.
  clip.madeTo.store(static_cast<int>(std::max(made, before)), std::memory_order_release);
  if (made < clip.samples.size() && !stuck) return false;
  if (e.badSamples > 0)
    Log::Warning("Audio clip '" + name + "': " + std::to_string(e.badSamples) +
                 " non-finite samples replaced by silence");
  e.pieces.reset();
  e.growing.reset();
  return true;
}

// The first piece of a clip made in pieces, handed out at its whole length.
void StartPieces(const std::string& name, Entry& e) {
  std::unique_ptr<ClipPieces> pieces = e.makePieces();
  if (!pieces) {
    Log::Warning("Audio clip '" + name + "' has nothing to make it");
    return;
  }
  const size_t frames = pieces->Frames();
  const int rate = pieces->SampleRate();
  // At most an hour of sound. Even at 384000 Hz that is 1,382,400,000 frames, which still fits the
  // int that madeTo stores.
  if (rate < 1 || rate > 384000 || frames > static_cast<size_t>(rate) * 3600u) {
    Log::Warning("Audio clip '" + name + "': " + std::to_string(frames) + " frames at " +
                 std::to_string(rate) + " Hz cannot be made");
    return;
  }
  if (!g_audible) {
    e.clip = AudioClip::Make(name, rate, std::vector<float>(frames, 0.0f));
    e.standIn = true;
    return;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  // Samples start as silence and the count at 0; relaxed order is enough because nobody else holds
  // the clip yet.
  clip->madeTo.store(0, std::memory_order_relaxed);
  clip->samples.assign(frames, 0.0f);
  e.clip = clip;
  e.growing = std::move(clip);
  e.pieces = std::move(pieces);
  MakeOnePiece(name, e);
}
}  // namespace

void Add(const std::string& name, ClipMaker make, float lengthSeconds, int sampleRate) {
  Entry e;
  e.make = std::move(make);
  if (lengthSeconds > 0.0f && lengthSeconds < 3600.0f) e.length = lengthSeconds;
  e.sampleRate = sampleRate;
  Entries()[name] = std::move(e);
}

void AddInPieces(const std::string& name, PiecesMaker make) {
  Entry e;
  e.makePieces = std::move(make);
  Entries()[name] = std::move(e);
}

void MakePieces(float realDeltaTime) {
  const float frame = std::isfinite(realDeltaTime) ? std::clamp(realDeltaTime, 0.0f, 0.125f) : 0.0f;
  for (auto& [name, e] : Entries()) {
    if (!e.pieces) continue;
    const size_t start = static_cast<size_t>(e.growing->MadeFrames());
    // A 0.125 s frame at 44100 Hz asks for 11025 frames, which takes six pieces of 2048.
    const auto want = static_cast<size_t>(2.0f * frame * static_cast<float>(e.growing->sampleRate));
    do {
      // Finishing resets e.growing, so the loop has to leave before its condition reads it.
      if (MakeOnePiece(name, e)) break;
    } while (static_cast<size_t>(e.growing->MadeFrames()) < start + want);
  }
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
  return it != Entries().end() && (it->second.make || it->second.makePieces);
}

AudioClipPtr Find(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& entries = Entries();
  auto it = entries.find(name);
  if (it == entries.end()) {
    Log::Warning("no sound named \"" + name + "\"");
    // An entry without makers is remembered so that the warning comes once. Has still says false
    // for it, and a later Add replaces it.
    entries[name] = Entry{};
    return nullptr;
  }
  Entry& e = it->second;
  if (!e.built) {
    // Set before making, so a maker that gives nothing is not run again on every Find.
    e.built = true;
    if (e.makePieces) {
      StartPieces(name, e);
    } else if (e.make && !g_audible && e.length > 0.0f) {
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
