// Everything around the engine that a run needs: window, drawing, input, interface, sound and
// physics, set up for a windowed or a headless run.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"

namespace furrow {

class Runtime {
 public:
  explicit Runtime(const Options& options);
  ~Runtime();
  // Registers the engine's component types and starts the subsystems. False with a message
  // when a window was asked for and cannot be had.
  bool Start(std::string& error);
  void Stop();
  // The menu, or straight into a level when one was asked for (--level).
  std::string FirstScene() const { return m_level > 0 ? "GamePlay" : "Menu"; }
  void BeginFrame();  // window events, input (the renderer presents at the frame's end)
  bool Screenshot(const std::string& path, std::string& error);

 private:
  int m_level = 0;
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace furrow
