/*
 * Drives the static Input interface frame by frame and checks what the virtual axes and buttons
 * report. A test passes Frame a callable that sets keys, sends SDL events or injects a pad state,
 * and then reads the smoothed axis, the raw axis and the button edges for that frame. Keyboard
 * axes glide at a rate per second, so expected values depend on the frame time, while pad and
 * mouse values arrive in full at once. Edges such as GetButtonDown last a single frame, so they
 * must be read before the next Frame call.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "input_fixture.h"

namespace furrow {
namespace {

using Axes = InputTest;

TEST_F(Axes, KeyboardAxisGlidesToOneAndBack) {
  Frame([] { Input::SetKey(KeyCode::D, true); });
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.06f, 1e-6f);  // 3 units/s for 0.02 s
  // Nine more frames make ten: 10 x 0.06 = 0.6.
  for (int i = 1; i < 10; ++i) Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-5f);
  // Twenty frames would add up to 1.2, so the exact 1 shows that the value stops at its target.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);  // and no further

  Frame([] { Input::SetKey(KeyCode::D, false); });
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.94f, 1e-5f);
  // With the frame above this makes 18 steps of 0.06, or 1.08, enough to reach 0 from 1 and stop
  // there without going negative.
  for (int i = 0; i < 17; ++i) Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(Axes, ReversingSnapsThroughZero) {
  Frame([] { Input::SetKey(KeyCode::RightArrow, true); }, 0.2f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-6f);
  // Both changes fall in one frame, so the raw value jumps from 1 to -1. The smoothed value
  // restarts from 0 and moves 3 x 0.1 to -0.3; gliding on from 0.6 would give 0.3 instead.
  Frame([] {
    Input::SetKey(KeyCode::RightArrow, false);
    Input::SetKey(KeyCode::LeftArrow, true);
  }, 0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(Axes, OppositeKeysCancel) {
  Frame([] {
    Input::SetKey(KeyCode::W, true);
    Input::SetKey(KeyCode::S, true);
  });
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(Axes, RequiredAxesExistAndRestAtZero) {
  for (const char* name : {"Horizontal", "Vertical", "Horizontal1", "Vertical1", "Jump", "Mouse X",
                           "Mouse Y", "Submit", "Cancel"}) {
    EXPECT_EQ(Input::GetAxis(name), 0.0f) << name;
    EXPECT_FALSE(Input::GetButton(name)) << name;
  }
}

// Jump reads 1 after one short frame, where Horizontal would have climbed only to 0.06.
TEST_F(Axes, ButtonsReadAsAxesReachFullValueInAFrame) {
  Frame([] { Input::SetKey(KeyCode::Space, true); });
  EXPECT_EQ(Input::GetAxis("Jump"), 1.0f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  // Nothing changes in this frame: the button stays held but its down edge is gone.
  Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  Frame([] { Input::SetKey(KeyCode::Space, false); });
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

// Submit is held by two keys here, and letting go of one must not raise the up edge while the
// other is still down.
TEST_F(Axes, ButtonUpWaitsForTheLastKey) {
  Frame([] {
    Input::SetKey(KeyCode::Return, true);
    Input::SetKey(KeyCode::KeypadEnter, true);
  });
  Frame([] { Input::SetKey(KeyCode::Return, false); });
  EXPECT_TRUE(Input::GetButton("Submit"));
  EXPECT_FALSE(Input::GetButtonUp("Submit"));
}

TEST_F(Axes, MouseMovementIsPerFrame) {
  // The last two arguments are the movement: 10 reads as 1.0 and -5 as 0.5, a factor of 0.1 with y
  // flipped.
  Frame([] { Send(MouseMotion(50, 50, 10, -5)); });
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.5f);  // up the screen is positive
  // Without new motion the axes drop straight to 0, with no glide.
  Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

TEST_F(Axes, OverridePinsRawAndSmoothed) {
  Input::SetKey(KeyCode::W, true);
  Input::SetAxisOverride("Vertical", -0.7f);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.7f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.7f);
  // Clearing shows the held W again without another frame being run.
  Input::ClearAxisOverride("Vertical");
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  // A NaN override is not taken up, so the key's value still shows.
  Input::SetAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
}

// Three reads through three different calls share one warning for the name.
TEST_F(Axes, UnknownAxisReadsZeroAndWarnsOnce) {
  int warnings = 0;
  const int sink = Log::AddSink([&](LogLevel level, const std::string&) {
    if (level == LogLevel::Warning) ++warnings;
  });
  EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0.0f);
  EXPECT_FALSE(Input::GetButtonDown("Throttle"));
  // The sink captures a local by reference, so it must be gone before the test returns.
  Log::RemoveSink(sink);
  EXPECT_EQ(warnings, 1);
}

TEST_F(Axes, DefinedAxisReplacesADefault) {
  VirtualAxis axis;
  axis.name = "Horizontal";
  axis.positive = {KeyCode::E};
  axis.negative = {KeyCode::Q};
  axis.sensitivity = 10.0f;
  Input::DefineAxis(axis);
  // Sensitivity 10 over 0.05 s gives 0.5.
  Frame([] { Input::SetKey(KeyCode::E, true); }, 0.05f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  Frame([] {
    Input::SetKey(KeyCode::E, false);
    Input::SetKey(KeyCode::D, true);  // no longer part of the axis
  });
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Horizontal"));
}

// Update is called directly with a NaN and a negative time. D is held, so any time accepted would
// have moved the axis off 0.
TEST_F(Axes, BadFrameTimeIsIgnored) {
  Input::SetKey(KeyCode::D, true);
  Input::Update(std::numeric_limits<float>::quiet_NaN());
  Input::Update(-1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(Axes, InjectedPadDrivesTheAxesUnsmoothed) {
  GamepadState pad;
  pad.leftX = -0.6f;
  pad.rightTrigger = 1.0f;
  pad.rightX = 1.0f;
  pad.buttons[0] = true;  // A
  Frame([&] { Input::SetGamepadState(pad); });
  // The dead zone takes 0.2 off the stick and stretches the rest: (0.6 - 0.2) / 0.8 = 0.5.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-6f);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal1"), 1.0f);
  // Button A feeds two virtual buttons, Jump and Submit, in the same frame.
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Submit"));
  EXPECT_EQ(Input::GamepadCount(), 1);
  // Removing the injected state releases its held button, which raises the up edge, and zeroes the
  // stick axis without a glide.
  Frame([] { Input::ClearGamepadState(); });
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_EQ(Input::GamepadCount(), 0);
}

TEST_F(Axes, KeyboardAndPadTakeTheLargerValue) {
  GamepadState pad;
  pad.leftX = 0.6f;  // 0.5 after the dead zone
  Frame([&] {
    Input::SetGamepadState(pad);
    Input::SetKey(KeyCode::A, true);
  }, 0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-6f);  // keys only at -0.3 so far
  // The raw key value is a full -1 at once, so here the keyboard outweighs the pad's 0.5.
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
}

// Pad events as SDL delivers them from a controller with instance id 42.
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 42;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

TEST_F(Axes, SdlPadEventsMapToTheAxes) {
  Frame([] {
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767));  // stick pulled back (SDL's y is down)
    Send(PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32768));
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 42;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Send(b);
  });
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
  EXPECT_EQ(Input::GetAxis("Vertical1"), 1.0f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::GamepadB));
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));

  // Triggers win over the stick only when they are pressed further.
  Frame([] {
    // The stick is centred first, so the -1 below can come only from the left trigger.
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
  });
  EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);

  // Unplugging lets go of everything the pad held.
  Frame([] {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    // The id has to match the one in PadAxis for the removal to concern the same pad.
    e.cdevice.which = 42;
    Send(e);
  });
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  // B was still down when the pad went away, so its release shows up as a key-up edge.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::GamepadB));
  EXPECT_EQ(Input::GamepadCount(), 0);
}

}  // namespace
}  // namespace furrow
