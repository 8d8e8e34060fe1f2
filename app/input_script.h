// A scripted player for demos, screenshots and end-to-end tests (--input-script FILE).
// One step per line; positions are fractions of the screen from the top left:
//   <frame> tap <x> <y>                 a finger taps at (x, y); it lifts two frames later
//   <from>-<to> hold <x> <y>            a finger holds (x, y) over a range of frames (GO, BRAKE)
//   <from>-<to> drag <x> <y> <x2> <y2>  a finger goes down at (x, y) and moves evenly to
//                                       (x2, y2) by frame <to>, then lifts (the wheel)
//   <from>-<to> key <Name>              holds a key over a range of frames: Up, Down, Left,
//                                       Right, W, A, S, D, Space, Escape, C, H, F, F11, Return
//   <frame> screenshot <file.png>       writes a PNG of that frame (any number per run)
// Frames are whole numbers written in digits; positions are decimal fractions from 0 to 1.
// Blank lines and lines starting with # are skipped. A script is a file of at most MaxBytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace furrow {

class InputScript {
 public:
  static constexpr size_t MaxBytes = 1 << 20;

  // False with a message naming the line when the script cannot be read.
  bool Load(const std::string& path, std::string& error);
  bool Parse(const std::string& text, std::string& error);
  // Feeds this frame's input (call after the frame's input has begun).
  void Apply(long long frame, int screenWidth, int screenHeight) const;
  // The screenshots to take once the frame has been drawn.
  std::vector<std::string> ScreenshotsAt(long long frame) const;
  bool HasScreenshots() const;
  bool empty() const { return m_steps.empty(); }

 private:
  enum class Kind { Tap, Hold, Drag, Key, Screenshot };
  struct Step {
    Kind kind = Kind::Tap;
    long long from = 0, to = 0;
    float x = 0, y = 0, x2 = 0, y2 = 0;
    int key = 0;
    std::string file;
  };
  std::vector<Step> m_steps;
};

}  // namespace furrow
