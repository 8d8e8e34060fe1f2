// A hidden offscreen window with a GL context, for tests that really draw. Tests skip (with
// the reason) where no context can be made.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

namespace furrow {

struct OffscreenGL {
  Window window;
  std::unique_ptr<Renderer> renderer;
  std::string error;

  bool Open(int width, int height, const RendererOptions& options = {}) {
    // Mesa's llvmpipe through EGL: no display server needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!window.Open("furrow test", width, height, kWindowHidden)) {
      error = window.Error();
      return false;
    }
    renderer = Renderer::CreateGL(window, options, &error);
    if (!renderer) return false;
    renderer->SetFrameSize(width, height);
    renderer->autoPresent = false;
    renderer->Attach();
    return true;
  }
  ~OffscreenGL() {
    renderer.reset();
    window.Close();
  }
};

}  // namespace furrow
