#include "app/input_script.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/input/input.h"

namespace furrow {

namespace {
const std::map<std::string, KeyCode>& Keys() {
  static const std::map<std::string, KeyCode> k = {
      {"Up", KeyCode::UpArrow}, {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},
      {"Right", KeyCode::RightArrow}, {"W", KeyCode::W}, {"A", KeyCode::A}, {"S", KeyCode::S},
      {"D", KeyCode::D}, {"Space", KeyCode::Space}, {"Escape", KeyCode::Escape}, {"C", KeyCode::C},
      {"H", KeyCode::H}, {"F", KeyCode::F}, {"F11", KeyCode::F11}, {"Return", KeyCode::Return}};
  return k;
}

bool Fractions(std::istringstream& ls, std::initializer_list<float*> out) {
  for (float* v : out)
    if (!(ls >> *v) || !std::isfinite(*v)) return false;
  return true;
}
}  // namespace

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the input script " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), error);
}

bool InputScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    std::istringstream ls(line);
    std::string frames, verb;
    ls >> frames >> verb;
    Step s;
    size_t dash = frames.find('-');
    try {
      s.from = std::stoll(frames.substr(0, dash));
      s.to = dash == std::string::npos ? s.from : std::stoll(frames.substr(dash + 1));
    } catch (...) {
      error = "input script line " + std::to_string(n) + ": expected a frame number or range";
      return false;
    }
    if (s.from < 0 || s.to < s.from) {
      error = "input script line " + std::to_string(n) + ": expected frames from low to high";
      return false;
    }
    auto fail = [&](const std::string& what) {
      error = "input script line " + std::to_string(n) + ": " + what;
      return false;
    };
    if (verb == "tap") {
      s.kind = Kind::Tap;
      if (!Fractions(ls, {&s.x, &s.y})) return fail("tap needs x and y fractions");
    } else if (verb == "hold") {
      s.kind = Kind::Hold;
      if (!Fractions(ls, {&s.x, &s.y})) return fail("hold needs x and y fractions");
    } else if (verb == "drag") {
      s.kind = Kind::Drag;
      if (!Fractions(ls, {&s.x, &s.y, &s.x2, &s.y2})) return fail("drag needs x, y, x2 and y2 fractions");
    } else if (verb == "key") {
      s.kind = Kind::Key;
      std::string name;
      ls >> name;
      auto it = Keys().find(name);
      if (it == Keys().end()) return fail("unknown key \"" + name + "\"");
      s.key = static_cast<int>(it->second);
    } else if (verb == "screenshot") {
      s.kind = Kind::Screenshot;
      if (!(ls >> s.file)) return fail("screenshot needs a file name");
      if (s.to != s.from) return fail("screenshot takes one frame, not a range");
    } else {
      return fail("expected tap, hold, drag, key or screenshot");
    }
    m_steps.push_back(s);
  }
  return true;
}

void InputScript::Apply(long long frame, int w, int h) const {
  auto at = [w, h](float x, float y) { return Vector2{x * w, (1.0f - y) * h}; };
  for (size_t i = 0; i < m_steps.size(); ++i) {
    const Step& s = m_steps[i];
    // Each finger step has a finger of its own, never the mouse's, so a held pedal and a
    // dragged wheel can be down together.
    int finger = 9 + static_cast<int>(i);
    switch (s.kind) {
      case Kind::Tap:
        if (frame == s.from) Input::InjectTouch(finger, TouchPhase::Began, at(s.x, s.y));
        if (frame == s.from + 2) Input::InjectTouch(finger, TouchPhase::Ended, at(s.x, s.y));
        break;
      case Kind::Hold:
        if (frame == s.from) Input::InjectTouch(finger, TouchPhase::Began, at(s.x, s.y));
        if (frame == s.to + 1) Input::InjectTouch(finger, TouchPhase::Ended, at(s.x, s.y));
        break;
      case Kind::Drag: {
        if (frame < s.from || frame > s.to + 1) break;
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
