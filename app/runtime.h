// Everything around the engine that a run needs: window, drawing, input, interface, sound and
// physics, set up for a windowed or a headless run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"

namespace furrow {

class Runtime {
 public:
  explicit Runtime(const Options& options);
  ~Runtime();
  // Registers every type (RegisterAll) and starts the subsystems, each in its stage of the
  // frame: input, interface, physics, audio, drawing. False with a message when a window was
  // asked for and cannot be had.
  bool Start(std::string& error);
  void Stop();
  // The menu, or straight into a level when one was asked for (--level).
  std::string FirstScene() const { return m_level > 0 ? "GamePlay" : "Menu"; }
  // Runs in the frame's input stage once the platform's input is read (input scripts).
  std::function<void()> afterInput;
  bool Screenshot(const std::string& path, std::string& error);
  // Whether the coming frames are kept for a screenshot; frames nobody takes a picture of
  // may go straight to the window, which is faster at the lower drawing tiers.
  void KeepFrames(bool keep);
  // The drawing tier in use ("low", "medium", "high") and the choice it comes from ("auto"...).
  std::string TierName() const;
  std::string QualityChoiceName() const;
  // Real time between frames so far, in milliseconds.
  const std::vector<float>& FrameTimes() const;

 private:
  int m_level = 0;
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace furrow
