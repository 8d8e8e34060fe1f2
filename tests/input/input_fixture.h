// Shared set-up for the input tests: a clean input state, a known screen and SDL events
// built the way SDL delivers them.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <ostream>

#include "engine/input/input.h"

namespace furrow {

inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

class InputTest : public ::testing::Test {
 public:
  // 801 x 601 pixels: SDL's 0..1 finger range maps onto 0..800 and 0..600 exactly.
  void SetUp() override {
    Input::Reset();
    Input::SetScreenSize(801, 601);
  }
  void TearDown() override { Input::Reset(); }

  // Ends the frame being read and starts the next; `events` runs in between.
  template <typename F>
  static void Frame(F&& events, float dt = 0.02f) {
    Input::BeginFrame();
    events();
    Input::Update(dt);
  }
  static void Frame(float dt = 0.02f) {
    Frame([] {}, dt);
  }

  static void Send(const SDL_Event& e) { EXPECT_TRUE(Input::HandleSdlEvent(&e)); }

  static SDL_Event Key(SDL_Keycode sym, bool down, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                       Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    return e;
  }
  static SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 7,
                          SDL_TouchID device = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                               Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event MouseMotion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
  }
};

}  // namespace furrow
