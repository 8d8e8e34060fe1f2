// The game's command line.
#pragma once

#include <string>

namespace furrow {

struct Options {
  bool help = false;
  bool headless = false;
  bool fullscreen = false;
  bool fixedStep = false;  // windowed runs step game time by 1/60 s per frame, as headless ones do
  std::string dataDir;
  std::string scene;
  long long frames = -1;   // stop after this many frames (-1: no limit)
  double seconds = -1;     // stop after this much game time (-1: no limit)
  std::string report;      // JSON report written at exit
  std::string screenshot;  // PNG of the last frame
  std::string inputScript; // scripted taps and keys
  bool bot = false;        // the playing bot plays the level
  int level = 0;           // 0: the stored level (1 on a first run)
  std::string quality;      // "" follows the stored setting; else low, medium, high or auto
  std::string platform = "desktop";  // "desktop" (no ads) or "phone" (simulated ads)
  int width = 1280;
  int height = 720;
};

// Parses argv. On a fault returns false and puts a one-line message in `error`.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
const char* UsageText();

}  // namespace furrow
