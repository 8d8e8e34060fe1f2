/*
 * Drives the shared input state through key, mouse, wheel and focus events and checks what a
 * caller reads back once the frame is over. State carries over from one Frame call to the next, so
 * each test is a short timeline: an edge must show after the frame that caused it and be gone
 * after the next, while held state persists. The order of the frames is therefore part of every
 * expectation. The fixture resets the state around each test, so tests don't depend on one
 * another.
 */
#include "input_fixture.h"

namespace furrow {
namespace {

using Keys = InputTest;

// Walks one key through press, hold, release and rest. The empty frames are what prove that an
// edge expires by itself, without another event.
TEST_F(Keys, EdgesLastOneFrame) {
  Frame([] { Input::SetKey(KeyCode::Space, true); });
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  Frame([] { Input::SetKey(KeyCode::Space, false); });
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

// Edges have to be recorded as events arrive. Comparing the held state at the two ends of the
// frame would see "up" both times and lose the tap.
TEST_F(Keys, PressAndReleaseInOneFrameShowsBothEdges) {
  Frame([] {
    Send(Key(SDLK_w, true));
    Send(Key(SDLK_w, false));
  });
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

TEST_F(Keys, AutoRepeatIsNotANewPress) {
  Frame([] { Send(Key(SDLK_a, true)); });
  // The final 1 marks this key-down as an auto-repeat; the key stays held but must not report a
  // second press.
  Frame([] { Send(Key(SDLK_a, true, SDL_SCANCODE_A, 1)); });
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(Keys, SdlKeysMapToOurs) {
  struct Case { SDL_Keycode sym; KeyCode key; };
  const Case cases[] = {{SDLK_a, KeyCode::A},         {SDLK_z, KeyCode::Z},
                        {SDLK_0, KeyCode::Alpha0},    {SDLK_9, KeyCode::Alpha9},
                        {SDLK_F1, KeyCode::F1},       {SDLK_F12, KeyCode::F12},
                        {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RETURN, KeyCode::Return},
                        {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RCTRL, KeyCode::RightControl},
                        {SDLK_TAB, KeyCode::Tab},     {SDLK_SPACE, KeyCode::Space}};
  for (const Case& c : cases) {
    // The press gets a frame of its own and the release below another, so no key is still held
    // when the next case starts.
    Frame([&] { Send(Key(c.sym, true)); });
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sym);
    Frame([&] { Send(Key(c.sym, false)); });
  }
}

// The last row has no usable keycode, so it passes only if the scancode is looked at as well.
TEST_F(Keys, BackComesFromEscapeAndThePhoneBackKey) {
  struct Case { const char* what; SDL_Event down, up; };
  const Case cases[] = {
      {"Escape", Key(SDLK_ESCAPE, true, SDL_SCANCODE_ESCAPE), Key(SDLK_ESCAPE, false, SDL_SCANCODE_ESCAPE)},
      {"AC_BACK keycode", Key(SDLK_AC_BACK, true, SDL_SCANCODE_AC_BACK), Key(SDLK_AC_BACK, false, SDL_SCANCODE_AC_BACK)},
      {"AC_BACK scancode only", Key(SDLK_UNKNOWN, true, SDL_SCANCODE_AC_BACK),
       Key(SDLK_UNKNOWN, false, SDL_SCANCODE_AC_BACK)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame([&] { Send(c.down); });
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Back));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));  // the game asks for Escape
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    Frame([&] { Send(c.up); });
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Back));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  }
}

// Two physical keys feed one logical key, so each source needs its own held flag. Releasing Escape
// while AC_BACK is still down must produce no up edge; the edge comes with the last release.
TEST_F(Keys, BackStaysHeldWhileEitherSourceIs) {
  Frame([] {
    Send(Key(SDLK_ESCAPE, true));
    Send(Key(SDLK_AC_BACK, true));
  });
  Frame([] { Send(Key(SDLK_ESCAPE, false)); });
  EXPECT_TRUE(Input::GetKey(KeyCode::Back));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  Frame([] { Send(Key(SDLK_AC_BACK, false)); });
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

// Send also expects an unmapped key to be reported as handled. The value 9999 lies outside the
// named keys and must read as not held.
TEST_F(Keys, UnknownKeysAreHarmless) {
  Frame([] { Send(Key(SDLK_CAPSLOCK, true)); });
  EXPECT_FALSE(Input::AnyKeyDown());
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
  EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(9999)));
}

TEST_F(Keys, LosingFocusLetsGoOfKeys) {
  Frame([] { Send(Key(SDLK_w, true)); });
  // No key-up is sent here: the release, with its edge, has to come from the focus loss alone.
  Frame([] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(e);
  });
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
}

using Mouse = InputTest;

TEST_F(Mouse, ButtonsPositionAndScroll) {
  Frame([] {
    Send(MouseButton(true, 40, 100, SDL_BUTTON_RIGHT));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The precise and whole-number amounts differ on purpose: 1.5 is expected below, so the
    // precise one must win. The axis is a tenth of it, 0.15.
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.y = 1;
    Send(wheel);
  });
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Window y runs down and ours runs up: 601 - 1 - 100 = 500.
  EXPECT_EQ(Input::MousePosition(), Vector2(40, 500));
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 1.5f));
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.15f);
  EXPECT_EQ(Input::TouchCount(), 0);  // only the left button touches
  Frame([] { Send(MouseButton(false, 40, 100, SDL_BUTTON_RIGHT)); });
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 0));
}

TEST_F(Mouse, HighDensityWindowScalesToPixels) {
  // Two pixels per window unit: x is 100 * 2 = 200 and y is 1199 - 200 = 999. The motion of (4, 2)
  // becomes (8, 4) pixels, and the axes read a tenth of that with y turned round.
  Input::SetScreenSize(1600, 1200, 800, 600);
  Frame([] { Send(MouseMotion(100, 100, 4, 2)); });
  EXPECT_EQ(Input::MousePosition(), Vector2(200, 999));
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.8f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);
}

}  // namespace
}  // namespace furrow
