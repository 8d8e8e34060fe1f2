/*
 * Turns a text script into timed steps and plays them back as touch and key events. Load reads the
 * file whole and hands the text to Parse, which appends to m_steps and stops at the first line it
 * cannot read. Apply then goes over all the steps in a frame and injects those events that fall
 * due, while ScreenshotsAt only names files for the caller to write. Playback remembers nothing
 * between frames, so the caller has to pass every frame number in turn: a press or lift whose
 * frame is skipped never happens.
 */
#include "app/input_script.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/input/input.h"

namespace furrow {

namespace {
const std::map<std::string, KeyCode>& Keys() {
  // Built on the first call and kept. The lookup is case-sensitive, so "up" is an unknown key.
  static const std::map<std::string, KeyCode> k = {
      {"Up", KeyCode::UpArrow}, {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},
      {"Right", KeyCode::RightArrow}, {"W", KeyCode::W}, {"A", KeyCode::A}, {"S", KeyCode::S},
      {"D", KeyCode::D}, {"Space", KeyCode::Space}, {"Escape", KeyCode::Escape}, {"C", KeyCode::C},
      {"H", KeyCode::H}, {"F", KeyCode::F}, {"F11", KeyCode::F11}, {"Return", KeyCode::Return}};
  return k;
}

// A whole number of frames written in digits only ("1e5" and "12abc" are not frame numbers).
bool Frame(const std::string& s, long long& out) {
  // Twelve digits fit easily in a long long, so stoll below cannot throw for a number out of
  // range.
  if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoll(s);
  return true;
}

// A fraction of the screen, 0 to 1, written as a plain decimal number.
bool Fraction(const std::string& s, float& out) {
  // Letters and signs are refused here because strtod would also take "1e-1", "inf", "nan" and
  // hex.
  if (s.empty() || s.size() > 32 || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // "0.5.1" stops strtod at the second dot and "." converts nothing, so in both cases end falls
  // short of the text's end.
  if (end != s.c_str() + s.size() || !(v >= 0.0 && v <= 1.0)) return false;
  out = static_cast<float>(v);
  return true;
}

// The words after the verb as fractions, exactly as many as asked for.
bool Fractions(const std::vector<std::string>& words, std::initializer_list<float*> out) {
  // words[0] is the frame and words[1] the verb, so a tap with two values needs exactly four
  // words.
  if (words.size() != 2 + out.size()) return false;
  size_t i = 2;
  for (float* v : out)
    if (!Fraction(words[i++], *v)) return false;
  return true;
}
}  // namespace

bool InputScript::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  // On some systems a folder opens like a file and only the read fails, which would pass for an
  // empty script. With ec a failed check does not throw; a missing path is reported by the open
  // below.
  if (std::filesystem::is_directory(path, ec)) {
    error = "the input script " + path + " is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the input script " + path;
    return false;
  }
  // Read at most one byte past the cap, so an endless source (a device, a pipe) is refused
  // instead of read until memory runs out.
  std::string text(MaxBytes + 1, '\0');
  // A file shorter than the buffer sets the stream's fail bit, which is normal here; gcount tells
  // how much arrived.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > MaxBytes) {
    error = "the input script " + path + " is larger than " + std::to_string(MaxBytes / 1024) + " KiB";
    return false;
  }
  return Parse(text, error);
}

// Steps are added to those already held, and the ones read before a faulty line stay in m_steps
// when this returns false.
bool InputScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    std::istringstream ls(line);
    std::vector<std::string> words;
    // Splitting on whitespace also drops the '\r' of Windows line ends. It means a screenshot's
    // file name cannot contain a space.
    for (std::string w; ls >> w;) words.push_back(w);
    auto fail = [&](const std::string& what) {
      error = "input script line " + std::to_string(n) + ": " + what;
      return false;
    };
    Step s;
    const std::string& frames = words[0];
    size_t dash = frames.find('-');
    // Without a dash, substr(0, npos) is the whole word. "10-20" gives 10 and 20, while "10-",
    // "-5" and "1-2-3" fail because one part is empty or holds another dash.
    if (!Frame(frames.substr(0, dash), s.from) || (dash != std::string::npos && !Frame(frames.substr(dash + 1), s.to)))
      return fail("expected a frame number or range");
    if (dash == std::string::npos) s.to = s.from;
    if (s.to < s.from) return fail("expected frames from low to high");
    const std::string verb = words.size() > 1 ? words[1] : "";
    if (verb == "tap") {
      s.kind = Kind::Tap;
      if (!Fractions(words, {&s.x, &s.y})) return fail("tap needs x and y fractions from 0 to 1");
    } else if (verb == "hold") {
      s.kind = Kind::Hold;
      if (!Fractions(words, {&s.x, &s.y})) return fail("hold needs x and y fractions from 0 to 1");
    } else if (verb == "drag") {
      s.kind = Kind::Drag;
      if (!Fractions(words, {&s.x, &s.y, &s.x2, &s.y2})) return fail("drag needs x, y, x2 and y2 fractions from 0 to 1");
    } else if (verb == "key") {
      s.kind = Kind::Key;
      std::string name = words.size() > 2 ? words[2] : "";
      auto it = Keys().find(name);
      if (it == Keys().end()) return fail("unknown key \"" + name + "\"");
      if (words.size() != 3) return fail("key takes one key name");
      s.key = static_cast<int>(it->second);
    } else if (verb == "screenshot") {
      s.kind = Kind::Screenshot;
      if (words.size() != 3) return fail("screenshot needs a file name");
      s.file = words[2];
      if (s.to != s.from) return fail("screenshot takes one frame, not a range");
    } else {
      return fail("expected tap, hold, drag, key or screenshot");
    }
    m_steps.push_back(s);
  }
  return true;
}

void InputScript::Apply(long long frame, int w, int h) const {
  // Scripts measure y from the top, touches from the bottom: (0.25, 0.1) on a 1280x720 screen
  // becomes (320, 648).
  auto at = [w, h](float x, float y) { return Vector2{x * w, (1.0f - y) * h}; };
  // The index also picks the finger, so a step's Began and Ended carry the same number. Numbers
  // from 9 up stay clear of the playing bot's finger, 8.
  for (size_t i = 0; i < m_steps.size(); ++i) {
    const Step& s = m_steps[i];
    // Each finger step has a finger of its own, never the mouse's, so a held pedal and a
    // dragged wheel can be down together.
    int finger = 9 + static_cast<int>(i);
    switch (s.kind) {
      case Kind::Tap:
        // Only the first frame counts for a tap: "10 tap" presses at frame 10 and lifts at 12, and
        // a range's end is ignored.
        if (frame == s.from) Input::InjectTouch(finger, TouchPhase::Began, at(s.x, s.y));
        if (frame == s.from + 2) Input::InjectTouch(finger, TouchPhase::Ended, at(s.x, s.y));
        break;
      case Kind::Hold:
        if (frame == s.from) Input::InjectTouch(finger, TouchPhase::Began, at(s.x, s.y));
        // The last frame of the range is still held, so "10-12 hold" lifts at frame 13.
        if (frame == s.to + 1) Input::InjectTouch(finger, TouchPhase::Ended, at(s.x, s.y));
        break;
      case Kind::Drag: {
        if (frame < s.from || frame > s.to + 1) break;
        // A one-frame drag would divide by zero, so it goes straight to the end point. For "10-20
        // drag", frame 15 gives 0.5, and the lifting frame 21 gives 1.1, which the next line cuts
        // to 1.
        float t = s.to > s.from ? static_cast<float>(frame - s.from) / static_cast<float>(s.to - s.from) : 1.0f;
        t = std::min(t, 1.0f);
        Vector2 p = at(s.x + (s.x2 - s.x) * t, s.y + (s.y2 - s.y) * t);
        if (frame == s.from) Input::InjectTouch(finger, TouchPhase::Began, p);
        else if (frame <= s.to) Input::InjectTouch(finger, TouchPhase::Moved, p);
        else Input::InjectTouch(finger, TouchPhase::Ended, p);
        break;
      }
      case Kind::Key:
        if (frame == s.from) Input::SetKey(static_cast<KeyCode>(s.key), true);
        if (frame == s.to + 1) Input::SetKey(static_cast<KeyCode>(s.key), false);
        break;
      case Kind::Screenshot: break;
    }
  }
}

std::vector<std::string> InputScript::ScreenshotsAt(long long frame) const {
  std::vector<std::string> files;
  for (const Step& s : m_steps)
    if (s.kind == Kind::Screenshot && s.from == frame) files.push_back(s.file);
  return files;
}

bool InputScript::HasScreenshots() const {
  for (const Step& s : m_steps)
    if (s.kind == Kind::Screenshot) return true;
  return false;
}

}  // namespace furrow
