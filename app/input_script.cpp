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
      {"Return", KeyCode::Return}};
  return k;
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
    if (verb == "tap") {
      s.tap = true;
      if (!(ls >> s.x >> s.y) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
        error = "input script line " + std::to_string(n) + ": tap needs x and y fractions";
        return false;
      }
    } else if (verb == "key") {
      std::string name;
      ls >> name;
      auto it = Keys().find(name);
      if (it == Keys().end()) {
        error = "input script line " + std::to_string(n) + ": unknown key \"" + name + "\"";
        return false;
      }
      s.key = static_cast<int>(it->second);
    } else {
      error = "input script line " + std::to_string(n) + ": expected tap or key";
      return false;
    }
    m_steps.push_back(s);
  }
  return true;
}

void InputScript::Apply(long long frame, int w, int h) const {
  for (const Step& s : m_steps) {
    if (s.tap) {
      Vector2 p{s.x * w, (1.0f - s.y) * h};
      // A finger of its own (9) so it never meets the mouse; it lifts two frames later.
      if (frame == s.from) Input::InjectTouch(9, TouchPhase::Began, p);
      if (frame == s.from + 2) Input::InjectTouch(9, TouchPhase::Ended, p);
    } else {
      if (frame == s.from) Input::SetKey(static_cast<KeyCode>(s.key), true);
      if (frame == s.to + 1) Input::SetKey(static_cast<KeyCode>(s.key), false);
    }
  }
}

}  // namespace furrow
