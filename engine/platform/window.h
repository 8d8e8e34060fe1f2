// The game's window: an SDL2 window with an OpenGL context (3.3 core on desktop, ES 3.0 in a
// browser). SDL stays inside window.cpp; events reach other systems as opaque pointers.
#pragma once

#include <functional>
#include <string>

namespace furrow {

enum WindowFlags : unsigned {
  kWindowResizable = 1u << 0,
  kWindowFullscreen = 1u << 1,  // desktop-sized borderless fullscreen
  kWindowHidden = 1u << 2,      // never shown (offscreen rendering, tests)
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. False (with the reason in Error())
  // when SDL's video or a suitable GL context is not available.
  bool Open(const std::string& title, int width, int height, unsigned flags = kWindowResizable);
  void Close();
  bool IsOpen() const { return m_window != nullptr; }
  const std::string& Error() const { return m_error; }

  // Size in window coordinates (what the desktop calls points) and in drawable pixels; they
  // differ on high-DPI screens.
  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  void SetSize(int width, int height);

  bool SetVSync(bool on);
  void SetFullscreen(bool on);
  bool IsFullscreen() const { return m_fullscreen; }
  void ToggleFullscreen() { SetFullscreen(!m_fullscreen); }
  void SetTitle(const std::string& title);

  void SwapBuffers();
  // True when the context is OpenGL ES (browser builds); shaders pick their preamble from it.
  bool IsGLES() const { return m_gles; }
  // Version string of the context's driver ("4.5 (Core Profile) Mesa ...").
  const std::string& GLDescription() const { return m_glDescription; }

  // Drains SDL's event queue. Every event goes to `onEvent` as a pointer to its SDL_Event
  // (for input); the window also tracks focus, close requests and size changes itself.
  void PollEvents(const std::function<void(const void* sdlEvent)>& onEvent = {});

  bool HasFocus() const { return m_focused; }
  // Set by a close request (window close button, Ctrl+Q from the desktop); cleared by the app.
  bool closeRequested = false;
  std::function<void(bool focused)> onFocusChanged;
  std::function<void()> onCloseRequested;
  std::function<void(int drawableWidth, int drawableHeight)> onResized;

 private:
  void* m_window = nullptr;   // SDL_Window*
  void* m_context = nullptr;  // SDL_GLContext
  bool m_fullscreen = false;
  bool m_focused = true;
  bool m_gles = false;
  bool m_ownsVideo = false;
  std::string m_error;
  std::string m_glDescription;
};

}  // namespace furrow
