// A finger on the on-screen wheel reaches the tyres in the frame it moves: the interface takes
// the touch, the wheel writes the steering axis before the physics steps, the drive input
// turns it into the tractor's steering before the tractor's own step, and that step's tyre
// axes already follow the new steer angle.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "game/vehicles/vehicle_controller.h"
#include "gameplay_scene.h"

using namespace furrow;

namespace {

class TouchToTyre : public testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<test::GameplayScene> scene;
  VehicleController* vc = nullptr;
  InputSteer* wheel = nullptr;

  void SetUp() override {
    Input::SetScreenSize(1280, 720, 1280, 720);
    Canvas::SetScreenSize(1280, 720);
    scene = std::make_unique<test::GameplayScene>(1);
    GameManager* gm = scene->gm();
    ASSERT_NE(gm, nullptr);
    gm->OnClickOK();
    Frames(1);
    GameObject* tractor = gm->PlayerObject();
    ASSERT_NE(tractor, nullptr);
    vc = tractor->GetComponent<VehicleController>();
    wheel = FindObjectOfType<InputSteer>();
    ASSERT_NE(vc, nullptr);
    ASSERT_NE(wheel, nullptr);
  }
  void TearDown() override { scene.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // The largest sideways tyre force of the steered wheels, signed (positive: to the right).
  float SteeredSideForce() const {
    float best = 0;
    for (const WheelData& wd : vc->wheelData())
      if (wd.wheel.steer && std::fabs(wd.tireForce.x) > std::fabs(best)) best = wd.tireForce.x;
    return best;
  }
};

}  // namespace

TEST_F(TouchToTyre, SteerInputAndSidewaysTyreForceInTheFrameTheFingerTurnsTheWheel) {
  // Rolling straight up the farm road.
  InputController::SetValue("Vertical", 1.0f);
  Frames(90);
  ASSERT_GT(vc->speed(), 2.0f) << "throttle " << vc->throttleInput();
  // A finger lands on the top of the wheel: nothing turns yet.
  const Vector2 centre = wheel->steeringWheelCenter;
  const float reach = 80.0f;
  scene->events.PointerEvent(1, PointerPhase::Began, centre + Vector2{0, reach});
  Frames(1);
  ASSERT_TRUE(wheel->steeringWheelPressed) << "the touch reached the wheel";
  EXPECT_EQ(vc->steerInput(), 0.0f);
  float straight = SteeredSideForce();

  // It turns the wheel 40 degrees clockwise; one frame later the tyres push the tractor right.
  const float turn = 40.0f * Mathf::Deg2Rad;
  scene->events.PointerEvent(1, PointerPhase::Moved, centre + Vector2{reach * std::sin(turn), reach * std::cos(turn)});
  Frames(1);
  EXPECT_GT(wheel->steeringWheelAngle, 30.0f);
  EXPECT_GT(InputController::AxisInput("Horizontal"), 0.0f);
  EXPECT_GT(vc->steerInput(), 0.0f) << "the drive input read the axis in this frame's physics step";
  EXPECT_GT(SteeredSideForce(), straight + 500.0f) << "straight ahead it was " << straight << " N";
}
