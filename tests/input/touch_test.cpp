/*
 * Checks touch handling by replaying the same gestures through three sources: injected touches,
 * SDL finger events and the left mouse button. A driver turns pixel positions into its own kind of
 * event inside a Frame, and the tests then read the resulting touch back, so all three must agree
 * on phase, position, delta and id. The remaining tests cover what is particular to one source or
 * to a mix of them: id reuse, events SDL synthesises, coordinate limits and loss of focus.
 */
#include <functional>
#include <string>

#include "input_fixture.h"
#include "tests/param_name.h"

namespace furrow {
namespace {

// One way of putting a finger on the screen. Positions are in pixels (bottom-left origin);
// each driver turns them into its own events.
struct TouchDriver {
  // Becomes the test's name suffix through ParamName, so "sdl finger" turns into "sdl_finger".
  // Names must still differ after that replacement, since gtest rejects duplicates.
  std::string name;
  std::function<void(Vector2)> down, move, up;
};

// Window units for a 801 x 601 screen: y runs down from the top row (600 pixels up).
int WindowY(float y) { return static_cast<int>(600.0f - y); }

TouchDriver Injected() {
  return {"injected",
          [](Vector2 p) { Input::InjectTouch(0, TouchPhase::Began, p); },
          [](Vector2 p) { Input::InjectTouch(0, TouchPhase::Moved, p); },
          [](Vector2 p) { Input::InjectTouch(0, TouchPhase::Ended, p); }};
}

// Undoes the finger mapping: (100, 150) is sent as x = 0.125 and y = 0.75, because SDL measures y
// from the top. The callbacks hold a copy of send, as the local one is gone once this function
// returns.
TouchDriver SdlFinger() {
  auto send = [](Uint32 type, Vector2 p) {
    const SDL_Event e = InputTest::Finger(type, p.x / 800.0f, 1.0f - p.y / 600.0f);
    Input::HandleSdlEvent(&e);
  };
  return {"sdl finger",
          [send](Vector2 p) { send(SDL_FINGERDOWN, p); },
          [send](Vector2 p) { send(SDL_FINGERMOTION, p); },
          [send](Vector2 p) { send(SDL_FINGERUP, p); }};
}

// The motion events carry a relative movement of zero, so the touch delta the tests expect can
// only come from the change in position.
TouchDriver Mouse() {
  return {"mouse",
          [](Vector2 p) {
            const SDL_Event e = InputTest::MouseButton(true, static_cast<int>(p.x), WindowY(p.y));
            Input::HandleSdlEvent(&e);
          },
          [](Vector2 p) {
            const SDL_Event e = InputTest::MouseMotion(static_cast<int>(p.x), WindowY(p.y), 0, 0);
            Input::HandleSdlEvent(&e);
          },
          [](Vector2 p) {
            const SDL_Event e = InputTest::MouseButton(false, static_cast<int>(p.x), WindowY(p.y));
            Input::HandleSdlEvent(&e);
          }};
}

// Lets gtest print the driver by name; it finds this overload through the argument's namespace.
void PrintTo(const TouchDriver& d, std::ostream* os) { *os << d.name; }

class TouchPhases : public InputTest, public ::testing::WithParamInterface<TouchDriver> {};

TEST_P(TouchPhases, DownMoveStayUpAcrossFrames) {
  const TouchDriver& d = GetParam();
  Frame([&] { d.down({100, 150}); });
  ASSERT_EQ(Input::TouchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vector2(100, 150));
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  Frame([&] { d.move({200, 300}); });
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, Vector2(200, 300));
  EXPECT_EQ(t.deltaPosition, Vector2(100, 150));

  // With no event at all the touch must stay listed, turn Stationary and drop its old delta.
  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  // A lifted finger is still counted for one frame, so that callers can see Ended; the frame after
  // it is gone.
  Frame([&] { d.up({200, 300}); });
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// A touch has a single phase per frame, so unlike a key it can't show both edges at once. The end
// is held back: Began in the first frame, Ended in the second, gone in the third.
TEST_P(TouchPhases, TapWithinOneFrameStillBegins) {
  const TouchDriver& d = GetParam();
  Frame([&] {
    d.down({100, 150});
    d.up({100, 150});
  });
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// The delta spans the whole frame, from (100, 150) to (130, 300). Counting just the last move
// would give (10, 150).
TEST_P(TouchPhases, MovesWithinAFrameAddUp) {
  const TouchDriver& d = GetParam();
  Frame([&] { d.down({100, 150}); });
  Frame([&] {
    d.move({120, 150});
    d.move({130, 300});
  });
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 150));
}

INSTANTIATE_TEST_SUITE_P(Drivers, TouchPhases, ::testing::Values(Injected(), SdlFinger(), Mouse()),
                         [](const auto& info) { return test::ParamName(info.param.name); });

using Touches = InputTest;

// SDL's finger ids 100 and 200 become 0 and 1. Once 100 has ended and left the list, finger 300
// gets id 0 but sits at index 1, so a finger must be followed by its fingerId and not by its
// index.
TEST_F(Touches, FingersTakeTheLowestFreeId) {
  Frame([] {
    Send(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 100));
    Send(Finger(SDL_FINGERDOWN, 0.2f, 0.2f, 200));
  });
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  Frame([] { Send(Finger(SDL_FINGERUP, 0.1f, 0.1f, 100)); });
  Frame([] { Send(Finger(SDL_FINGERDOWN, 0.3f, 0.3f, 300)); });
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // the freed id comes back
}

// The click still counts as a mouse button; it just adds no second touch.
TEST_F(Touches, MouseIsNoTouchWhileAFingerIsDown) {
  Frame([] {
    Send(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
    Send(MouseButton(true, 10, 10));
  });
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(Touches, FingerJoinsAMouseTouchWithTheNextId) {
  Frame([] { Send(MouseButton(true, 10, 10)); });
  Frame([] { Send(Finger(SDL_FINGERDOWN, 0.5f, 0.5f)); });
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
}

// SDL can mirror touches as mouse events and the reverse, marked by these special device ids.
// Taking both would count one contact twice, so the mirrored ones must leave no trace.
TEST_F(Touches, EventsSdlMadeUpFromTheOtherDeviceAreIgnored) {
  Frame([] {
    Send(MouseButton(true, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Send(MouseMotion(20, 20, 10, 10, SDL_TOUCH_MOUSEID));
    Send(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1, SDL_MOUSE_TOUCHID));
  });
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(Touches, FingerCoordinatesBecomePixelsFromTheBottomLeft) {
  struct Case { float x, y; Vector2 pixels; };
  // The third case gives 0.5 * 800 = 400 and (1 - 0.25) * 600 = 450. The last lies outside 0..1
  // and is clamped to (0, 1), the bottom-left corner.
  const Case cases[] = {{0, 0, {0, 600}}, {1, 1, {800, 0}}, {0.5f, 0.25f, {400, 450}}, {-0.5f, 2.0f, {0, 0}}};
  for (const Case& c : cases) {
    Frame([&] { Send(Finger(SDL_FINGERDOWN, c.x, c.y)); });
    EXPECT_EQ(Input::GetTouch(0).position, c.pixels) << c.x << "," << c.y;
    Frame([&] { Send(Finger(SDL_FINGERUP, c.x, c.y)); });
    // Lets the ended touch leave the list; otherwise index 0 would still be the previous case's
    // finger.
    Frame();
  }
}

// An injected id is kept as given, here 4. Loss of focus reports Canceled and not Ended, so a
// caller can tell an interruption from a real lift.
TEST_F(Touches, LosingFocusCancelsTouches) {
  Frame([] { Input::InjectTouch(4, TouchPhase::Began, {1, 1}); });
  Frame([] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(e);
  });
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(Touches, OutOfRangeIndexGivesADefaultTouch) {
  const Touch t = Input::GetTouch(3);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vector2(0, 0));
}

}  // namespace
}  // namespace furrow
