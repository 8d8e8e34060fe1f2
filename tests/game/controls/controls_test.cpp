/*
 * Checks how on-screen pedals drive a named axis and how axis values become throttle, brake,
 * steering and handbrake. A press or release on the InputController makes a first move at once,
 * then each physics step moves the axis further toward its target; the tests count those moves to
 * predict the value. Registering a control creates or resets its axis, and must come before a
 * press has any effect. The mapping test needs no engine.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/controls/input_controller.h"
#include "game/controls/vehicle_standard_input.h"

using namespace furrow;

namespace {
// A pedal-like control: feeds "Vertical" toward 1 at 2 units per second.
class Pedal : public Behaviour, public AxisControl {
 public:
  // At 2 units per second, a 0.02 s step moves the axis by 0.04.
  Pedal() {
    _name = "Vertical";
    _axisValue = 1;
    _sensitivity = 2;
  }
};

class Controls : public testing::Test {
 protected:
  Engine engine;
  Pedal* pedal = (new GameObject("pedal"))->AddComponent<Pedal>();
  InputController* store = InputController::Instance();
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
  float Vertical() { return InputController::AxisInput("Vertical"); }
};
}  // namespace

TEST_F(Controls, PressRampsAtSensitivityAndReleaseReturns) {
  store->Register(pedal);
  store->OnPointerDown(pedal);
  Steps(12);  // 0.24 s after the first move
  // The press itself makes one move and the 12 steps make 12 more: 13 * 0.04 = 0.52.
  EXPECT_NEAR(Vertical(), 0.52f, 1e-4);
  Steps(13);
  EXPECT_FLOAT_EQ(Vertical(), 1.0f) << "0 to 1 in 0.5 s of physics steps";
  store->OnPointerUp(pedal);
  Steps(25);
  EXPECT_FLOAT_EQ(Vertical(), 0.0f);
}

TEST_F(Controls, ReleaseMidwayReturnsFromThereAndPressAgainTurnsBack) {
  store->Register(pedal);
  store->OnPointerDown(pedal);
  Steps(12);  // 13 moves of 0.04
  store->OnPointerUp(pedal);
  float atRelease = Vertical();
  EXPECT_NEAR(atRelease, 0.48f, 1e-4) << "the release's first move happens at once";
  Steps(3);
  EXPECT_NEAR(Vertical(), 0.36f, 1e-4);
  store->OnPointerDown(pedal);
  Steps(2);
  // From 0.36, the press moves at once to 0.40 and two steps add 0.08.
  EXPECT_NEAR(Vertical(), 0.48f, 1e-4) << "the return stopped; it climbs again";
}

// Two pedals on one axis (GO toward 1 at 2/s, BRAKE toward -1 at 4/s): each release lets go
// of its own press only.
TEST_F(Controls, TwoPedalsOnOneAxisReleaseOnlyTheirOwnPress) {
  // The brake is never registered itself: it acts on the axis that the first pedal registered
  // under the same name.
  auto* brake = (new GameObject("brake"))->AddComponent<Pedal>();
  brake->_axisValue = -1;
  brake->_sensitivity = 4;
  struct Case {
    const char* name;
    std::vector<std::pair<Pedal*, bool>> steps;  // (pedal, pressed) 10 physics steps apart
    float after;                                  // the axis 25 steps after the last one
  } cases[] = {
      {"BRAKE held, GO tapped and let go: braking goes on", {{brake, true}, {pedal, true}, {pedal, false}}, -1},
      {"GO held, BRAKE pressed, GO let go: BRAKE still holds", {{pedal, true}, {brake, true}, {pedal, false}}, -1},
      {"GO held, BRAKE pressed and let go: back to GO", {{pedal, true}, {brake, true}, {brake, false}}, 1},
      {"both let go: back to rest", {{pedal, true}, {brake, true}, {brake, false}, {pedal, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first three cases end with a pedal still held, so each case registers the axis anew to
    // start from rest.
    store->Register(pedal);
    for (auto [p, down] : c.steps) {
      if (down) store->OnPointerDown(p);
      else store->OnPointerUp(p);
      Steps(10);
    }
    // GO alone reaches 0.44 in 11 moves, and the brake's 11 moves of 0.08 then take it to -0.44,
    // so the axis needs this extra time to arrive at its final value.
    Steps(25);
    EXPECT_FLOAT_EQ(Vertical(), c.after);
  }
}

TEST_F(Controls, UnknownAxesAndReRegistration) {
  EXPECT_EQ(InputController::AxisInput("Nowhere"), 0.0f);
  // Writing to an unknown axis must not create it, so the read below still gives 0.
  InputController::SetValue("Nowhere", 3);
  EXPECT_EQ(InputController::AxisInput("Nowhere"), 0.0f);
  store->OnPointerDown(pedal);  // not registered: starts nothing
  Steps(5);
  EXPECT_EQ(Vertical(), 0.0f);
  store->Register(pedal);
  InputController::SetValue("Vertical", 0.7f);
  EXPECT_FLOAT_EQ(Vertical(), 0.7f);
  store->Register(pedal);
  EXPECT_EQ(Vertical(), 0.0f) << "registering again resets the axis";
}

TEST_F(Controls, SecondControllerRemovesItselfAndSurvivesScenes) {
  auto* other = new GameObject("another");
  Ref<GameObject> otherRef(other);
  other->AddComponent<InputController>();
  // The frame gives the second controller time to remove itself. Its whole GameObject goes, and
  // the Ref then reads as false.
  engine.Frame(0.02f);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(InputController::Instance(), store);
  Ref<InputController> keep(store);
  engine.NewScene("next");
  EXPECT_TRUE(keep);
}

TEST(DriveInput, MappingTable) {
  // The sign of the speed decides whether a push drives or brakes, and a crawl of -0.05 still
  // counts as rest. The 0.1 band applies to driving: a pull of -0.05 at speed 3 still brakes by
  // 0.05.
  struct Case {
    float vertical, speed;
    float throttle, brake;
  } cases[] = {
      {-1, 0, -1, 0},    // at rest, pulling back drives in reverse
      {-1, 5, 0, 1},     // rolling forward, pulling back brakes
      {1, 5, 1, 0},
      {1, -2, 0, 1},     // rolling backward, pushing forward brakes
      {1, -0.05f, 1, 0},
      {0.05f, 0, 0, 0},  // inside the 0.1 band nothing happens
      {-0.05f, 3, 0, 0.05f},
      {0, 0, 0, 0},
      {2, 0, 1, 0},      // clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " speed " << c.speed);
    auto d = VehicleStandardInput::Map(0, c.vertical, 0, c.speed);
    EXPECT_FLOAT_EQ(d.throttle, c.throttle);
    EXPECT_FLOAT_EQ(d.brake, c.brake);
  }
  EXPECT_FLOAT_EQ(VehicleStandardInput::Map(-3, 0, 0, 0).steer, -1);
  EXPECT_FLOAT_EQ(VehicleStandardInput::Map(0, 0, 2, 0).handbrake, 1);
}
