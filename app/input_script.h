// A scripted player for demos, screenshots and end-to-end tests (--input-script FILE).
// One step per line:
//   <frame> tap <x> <y>          a finger taps at (x, y), fractions of the screen from the top left
//   <from>-<to> key <Name>       holds a key over a range of frames (Up, Down, Left, Right, W, A,
//                                S, D, Space, Escape, C, Return)
// Blank lines and lines starting with # are skipped.
#pragma once

#include <string>
#include <vector>

namespace furrow {

class InputScript {
 public:
  // False with a message naming the line when the script cannot be read.
  bool Load(const std::string& path, std::string& error);
  bool Parse(const std::string& text, std::string& error);
  // Feeds this frame's input (call after the frame's input has begun).
  void Apply(long long frame, int screenWidth, int screenHeight) const;
  bool empty() const { return m_steps.empty(); }

 private:
  struct Step {
    long long from = 0, to = 0;
    bool tap = false;
    float x = 0, y = 0;
    int key = 0;
  };
  std::vector<Step> m_steps;
};

}  // namespace furrow
