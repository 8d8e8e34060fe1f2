/*
 * Owns one SDL window with its OpenGL context and turns SDL's event queue into callbacks and
 * flags. Open starts SDL video if needed, creates the window, tries context profiles in turn and
 * stores the handles only once both exist; Close undoes this in reverse. The size, title and swap
 * calls test the window handle first, so on a closed window they do nothing and sizes read 0.
 * PollEvents updates focus and close state before passing each event on.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include "engine/core/log.h"

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace furrow {

namespace {

SDL_Window* Win(void* p) { return static_cast<SDL_Window*>(p); }

// Asks SDL for a context of the given profile; null when the driver refuses.
SDL_GLContext TryContext(SDL_Window* w, int profile, int major, int minor) {
  // SDL reads these attributes when a context is created, so they must be set before the call
  // below. A second try on the same window simply overwrites them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  return SDL_GL_CreateContext(w);
}

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
// Sanitizer builds only: the GL libraries unload their drivers on exit, and what a driver
// keeps to the end would then be reported as a leak of no known library; kept loaded, it is
// named, and the suppressions for system libraries apply to it.
void KeepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        // RTLD_NOLOAD matches only libraries already in memory, and RTLD_NODELETE then pins them.
        // The handle is not needed afterwards.
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "mesa") || std::strstr(name, "libGL")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero continues the walk; any other value would end it at the first library.
        return 0;
      },
      nullptr);
}
#else
void KeepGlDriversLoaded() {}
#endif

}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const std::string& title, int width, int height, unsigned flags) {
  // Reopening releases the old window and context first, so a failed Open leaves the window
  // closed.
  Close();
  m_error.clear();
  if (width <= 0 || height <= 0) {
    m_error = "window size must be positive";
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      m_error = std::string("SDL video: ") + SDL_GetError();
      return false;
    }
    // Remembered so that Close shuts video down only if this window started it, not when other
    // code had it running.
    m_ownsVideo = true;
  }
  // GL attributes are global to SDL and outlast a window, so values from an earlier Open are
  // dropped here.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene draws into frames of its own, each with its depth buffer; the window only
  // shows colour.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 wf = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (flags & kWindowResizable) wf |= SDL_WINDOW_RESIZABLE;
  if (flags & kWindowFullscreen) wf |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  wf |= (flags & kWindowHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, wf);
  if (!w) {
    m_error = std::string("SDL window: ") + SDL_GetError();
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_ownsVideo = false;
    return false;
  }
#ifdef __EMSCRIPTEN__
  SDL_GLContext ctx = TryContext(w, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
  m_gles = true;
#else
  // FURROW_GLES=1 asks for the ES 3.0 context a browser build gets, to try that path here.
  const char* forceEs = SDL_getenv("FURROW_GLES");
  bool esFirst = forceEs && forceEs[0] == '1';
  // With FURROW_GLES=1 this stays null, so the branch below goes straight to ES 3.0 and m_gles
  // becomes true. Only the first character of the variable is tested.
  SDL_GLContext ctx = esFirst ? nullptr : TryContext(w, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
  m_gles = false;
  if (!ctx) {
    // Some drivers (phones, some EGL stacks) only give ES; the shaders cope with either.
    ctx = TryContext(w, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    m_gles = ctx != nullptr;
  }
#endif
  if (!ctx) {
    // The error text is copied before the cleanup, whose own SDL calls could replace it.
    m_error = std::string("no OpenGL 3.3 core or ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_ownsVideo = false;
    return false;
  }
  SDL_GL_MakeCurrent(w, ctx);
  KeepGlDriversLoaded();
  m_window = w;
  m_context = ctx;
  m_fullscreen = (flags & kWindowFullscreen) != 0;
  m_focused = !(flags & kWindowHidden);
  closeRequested = false;

  using GetStringFn = const unsigned char* (*)(unsigned);
  // Looked up at run time, which needs the context made current above.
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  if (getString) {
    const unsigned char* v = getString(0x1F02);  // GL_VERSION
    const unsigned char* r = getString(0x1F01);  // GL_RENDERER
    m_glDescription = std::string(v ? reinterpret_cast<const char*>(v) : "?") + " on " +
                      (r ? reinterpret_cast<const char*>(r) : "?");
  }
  return true;
}

void Window::Close() {
  // The context goes before the window it was created for. Nulling both handles makes a second
  // Close, such as the destructor's, harmless.
  if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  if (m_window) SDL_DestroyWindow(Win(m_window));
  m_context = nullptr;
  m_window = nullptr;
  if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_ownsVideo = false;
}

int Window::Width() const {
  int w = 0, h = 0;
  if (m_window) SDL_GetWindowSize(Win(m_window), &w, &h);
  return w;
}
int Window::Height() const {
  int w = 0, h = 0;
  if (m_window) SDL_GetWindowSize(Win(m_window), &w, &h);
  return h;
}
int Window::DrawableWidth() const {
  int w = 0, h = 0;
  // On a screen with 2x scaling, a window 1280 wide can report 2560 here; viewports need this
  // size.
  if (m_window) SDL_GL_GetDrawableSize(Win(m_window), &w, &h);
  return w;
}
int Window::DrawableHeight() const {
  int w = 0, h = 0;
  if (m_window) SDL_GL_GetDrawableSize(Win(m_window), &w, &h);
  return h;
}

void Window::SetSize(int width, int height) {
  if (m_window && width > 0 && height > 0) SDL_SetWindowSize(Win(m_window), width, height);
}

bool Window::SetVSync(bool on) {
  if (!m_window) return false;
  // SDL returns 0 on success and -1 when the driver lacks the interval.
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive first (late frames tear instead of halving the rate), then plain vsync.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

void Window::SetFullscreen(bool on) {
  if (!m_window) return;
  // m_fullscreen changes only on success, so ToggleFullscreen flips from the mode really in use.
  if (SDL_SetWindowFullscreen(Win(m_window), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    m_fullscreen = on;
  else
    Log::Warning(std::string("fullscreen switch failed: ") + SDL_GetError());
}

void Window::SetTitle(const std::string& title) {
  if (m_window) SDL_SetWindowTitle(Win(m_window), title.c_str());
}

void Window::SwapBuffers() {
  if (m_window) SDL_GL_SwapWindow(Win(m_window));
}

void Window::PollEvents(const std::function<void(const void*)>& onEvent) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      closeRequested = true;
      if (onCloseRequested) onCloseRequested();
    } else if (e.type == SDL_WINDOWEVENT && m_window && e.window.windowID == SDL_GetWindowID(Win(m_window))) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          if (!m_focused) {
            m_focused = true;
            if (onFocusChanged) onFocusChanged(true);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimising may bring both events; the test lets onFocusChanged(false) run once.
          if (m_focused) {
            m_focused = false;
            if (onFocusChanged) onFocusChanged(false);
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested = true;
          if (onCloseRequested) onCloseRequested();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The event carries window coordinates, so the pixel size is asked for instead.
          if (onResized) onResized(DrawableWidth(), DrawableHeight());
          break;
        default:
          break;
      }
    }
    // The pointer is to a local reused for the next event, so a handler must copy what it keeps.
    if (onEvent) onEvent(&e);
  }
}

}  // namespace furrow
