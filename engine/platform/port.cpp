#include "engine/platform/port.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace furrow::port {

namespace {

std::function<std::string()>& ReportSource() {
  static std::function<std::string()> source;
  return source;
}

#ifdef __EMSCRIPTEN__
struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void BrowserFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  int status = loop->finish();
  delete loop;
  PersistFiles();
  EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, status);
}
#endif

}  // namespace

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
#ifdef __EMSCRIPTEN__
  auto* loop = new BrowserLoop{std::move(frame), std::move(finish)};
  // 0 frames per second: at the display's rate (requestAnimationFrame). Not simulating an
  // endless loop lets main return normally; everything the loop uses lives on the heap.
  emscripten_set_main_loop_arg(BrowserFrame, loop, 0, 0);
  return 0;
#else
  while (frame()) {
  }
  return finish();
#endif
}

void PersistFiles() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.persistFiles) Module.persistFiles();
  });
#endif
}

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to 32 MB come from the heap, and the heap gives memory back only past 256 MB free.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void SetReportSource(std::function<std::string()> source) { ReportSource() = std::move(source); }

std::string CurrentReport() { return ReportSource() ? ReportSource()() : std::string("{}"); }

}  // namespace furrow::port

#ifdef __EMSCRIPTEN__
// The page reads the game's report through this (a JSON text, valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* furrow_report() {
  static std::string text;
  text = furrow::port::CurrentReport();
  return text.c_str();
}
#endif
