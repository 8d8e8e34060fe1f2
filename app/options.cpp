/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks argv
 * once from left to right and writes each value straight into the result, so the last of a
 * repeated option wins. It stops at the first fault with a message, leaving what came before it
 * already stored. Files and folders named here are not opened or checked; that is left to the
 * caller.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace furrow {

// The defaults and limits in this text are repeated in Options and ParseOptions, such as 1280x720
// and levels 1 to 20, so change them together.
const char* UsageText() {
  return "Usage: furrow [options]\n"
         "  --headless          run without a window, sound or drawing (fixed 1/60 s frames)\n"
         "  --data-dir DIR      keep saves in DIR (default: $FURROW_DATA_DIR, else\n"
         "                      $XDG_DATA_HOME/furrow, else ~/.local/share/furrow)\n"
         "  --scene NAME        start in the scene NAME (content/scenes/NAME.json)\n"
         "  --frames N          quit after N frames\n"
         "  --seconds S         quit after S seconds of game time\n"
         "  --report FILE       write a JSON report of the run to FILE at exit\n"
         "  --screenshot FILE   write a PNG of the last frame to FILE\n"
         "  --level N           play level N (1-20)\n"
         "  --platform NAME     desktop (default, no ads) or phone (simulated ads)\n"
         "  --input-script F    play the taps, holds, drags, keys and screenshots written in F\n"
         "                      (see app/input_script.h)\n"
         "  --bot               let the playing bot play the level (the report lists its steps)\n"
         "  --quality Q         draw at low, medium or high quality, or auto (the stored setting\n"
         "                      otherwise; auto by default)\n"
         "  --size WxH          window size (default 1280x720)\n"
         "  --fullscreen        start in full screen (F11 toggles)\n"
         "  --fixed-step        step game time by 1/60 s per frame in a window too, so an input\n"
         "                      script plays the same run windowed and headless\n"
         "  --help              show this text\n";
}

namespace {
// Refusing negative numbers keeps -1 free to mean "no limit" in Options.
bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno when a number overflows but does not clear it on success, so an old error
  // would otherwise refuse a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // *end is the first character not read, so "12x" is refused.
  if (errno || *end || v < 0) return false;
  out = v;
  return true;
}
bool ParseSeconds(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod accepts "inf" and "nan" and turns a huge number into infinity; isfinite refuses all
  // three. "1e3" passes as 1000.
  if (*end || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}
}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own i, so the value is not read again as an option. The next word is
    // taken whatever it looks like: "--report --bot" names a file "--bot".
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a later fault is still reported instead of the help text.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--fixed-step") {
      o.fixedStep = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
      // The comma expression stores the message and then yields false. An empty folder has to be
      // refused because main reads an empty dataDir as "not given" and uses the default.
      if (o.dataDir.empty()) return error = "--data-dir needs a folder", false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // 0 is valid and ends the run before its first frame.
      if (!ParseInt(v, o.frames)) return error = "--frames needs a whole number of at least 0, not \"" + v + "\"", false;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      if (!ParseSeconds(v, o.seconds)) return error = "--seconds needs a number of at least 0, not \"" + v + "\"", false;
    } else if (a == "--report") {
      if (!value(o.report)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--input-script") {
      if (!value(o.inputScript)) return false;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--level") {
      if (!value(v)) return false;
      long long n = 0;
      // 0 is refused because Options uses it for the stored level.
      if (!ParseInt(v, n) || n < 1 || n > 20) return error = "--level needs a level from 1 to 20, not \"" + v + "\"", false;
      o.level = static_cast<int>(n);
    } else if (a == "--platform") {
      if (!value(o.platform)) return false;
      if (o.platform != "desktop" && o.platform != "phone")
        return error = "--platform is desktop or phone, not \"" + o.platform + "\"", false;
    } else if (a == "--quality") {
      if (!value(o.quality)) return false;
      // An empty value is refused too; "" in Options means the stored setting, which is what
      // leaving the option out gives.
      if (o.quality != "low" && o.quality != "medium" && o.quality != "high" && o.quality != "auto")
        return error = "--quality is low, medium, high or auto, not \"" + o.quality + "\"", false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      long long w = 0, h = 0;
      // "1280x720" splits at the first x into "1280" and "720"; "1280x720x2" fails on its second
      // part. The npos test must come first, and the limits are checked before the values are
      // narrowed to int.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 160 ||
          h < 120 || w > 8192 || h > 8192)
        return error = "--size needs WIDTHxHEIGHT between 160x120 and 8192x8192, not \"" + v + "\"", false;
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return false;
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (o.headless && !o.screenshot.empty())
    return error = "--screenshot needs drawing, which --headless leaves out; drop one of them", false;
  return true;
}

}  // namespace furrow
