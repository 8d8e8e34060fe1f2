/*
 * Checks the on-screen steering wheel, the throttle lever and the look angle clamp by calling
 * their steps directly, so each result depends on a known number of passes. For the wheel, a press
 * or drag sets the finger's state, and SteeringWheelControlling then applies it to the angle or,
 * once released, brings the angle back toward zero. GetSteeringWheelInput turns the angle into an
 * axis value as a share of the maximum angle.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "game/register.h"

using namespace furrow;

namespace {
class Wheel : public testing::Test {
 protected:
  Engine engine;
  InputSteer* wheel = nullptr;
  void SetUp() override {
    RegisterAll();
    auto* go = new GameObject("wheel");
    wheel = go->AddComponent<InputSteer>();
    wheel->steeringWheelCenter = {0, 0};
  }
  // A finger that starts straight above the centre and moves to `angle` degrees clockwise.
  void DragFromTopTo(float degrees) {
    // A stored finger angle of 0 stands for the top of the wheel, so the next pass sees the whole
    // drag as one turn. Sine on x and cosine on y make positive degrees clockwise.
    wheel->steeringWheelPressed = true;
    wheel->steeringWheelTempAngle = 0;
    float rad = degrees * Mathf::Deg2Rad;
    wheel->DragTo({100 * std::sin(rad), 100 * std::cos(rad)});
    wheel->SteeringWheelControlling();
  }
};
}  // namespace

TEST_F(Wheel, QuarterTurnReadsOneThirdAndLimitsHold) {
  DragFromTopTo(90);
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 90);
  // 90 of 270 degrees is 0.3333, rounded to two decimals.
  EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), 0.33f);
  for (int i = 0; i < 10; ++i) {
    // Setting the stored angle back to 0 makes the resting finger count as another 90 degrees on
    // each pass; unlimited, the angle would reach 990.
    wheel->steeringWheelTempAngle = 0;
    wheel->SteeringWheelControlling();
  }
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 270) << "stops at the limit however far the finger goes";
  EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), 1.0f);
}

TEST_F(Wheel, ReleaseReturnsTwentyAFrameThenSnaps) {
  wheel->steeringWheelAngle = 50;
  wheel->EndDrag();
  float seen[3];
  for (float& s : seen) {
    wheel->SteeringWheelControlling();
    s = wheel->steeringWheelAngle;
  }
  EXPECT_FLOAT_EQ(seen[0], 30);
  EXPECT_FLOAT_EQ(seen[1], 10);
  // The last 10 degrees are less than a full step of 20, so the wheel stops at 0 instead of
  // swinging to -10.
  EXPECT_FLOAT_EQ(seen[2], 0);
}

TEST_F(Wheel, AxisRoundsHalvesToEven) {
  struct Case {
    // 2.7 degrees is one hundredth of the 270 limit, so the first two rows are 2.5 and 3.5
    // hundredths, which round to 2 and 4.
    float angle, axis;
  } cases[] = {{2.5f * 2.7f, 0.02f}, {3.5f * 2.7f, 0.04f}, {-270, -1}, {0, 0}, {135, 0.5f}};
  for (const Case& c : cases) {
    wheel->steeringWheelAngle = c.angle;
    EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), c.axis) << c.angle;
  }
}

TEST_F(Wheel, DeadZoneHoldsAndATapLetsGo) {
  wheel->steeringWheelAngle = 40;
  wheel->PressAt({1, 2});  // inside the dead zone
  wheel->SteeringWheelControlling();
  // A released wheel would have dropped to 20 in this pass; a press in the dead zone holds it
  // without turning it.
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 40);
  wheel->set_enabled(false);
  EXPECT_FALSE(wheel->steeringWheelPressed);
  wheel->set_enabled(true);
  // A tap through the wheel's own event trigger: down and up without a drag.
  engine.Frame(0.02f);
  auto* trigger = wheel->GetComponent<EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  PointerEventData e;
  e.position = {60, 60};
  trigger->OnPointerDown(e);
  EXPECT_TRUE(wheel->steeringWheelPressed);
  trigger->OnPointerUp(e);
  EXPECT_FALSE(wheel->steeringWheelPressed) << "a tap without a drag lets the wheel go";
  // Three passes of 20 degrees cover the 40 that the wheel had at most.
  for (int i = 0; i < 3; ++i) wheel->SteeringWheelControlling();
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0) << "so it centres itself";
}

TEST_F(Wheel, KeysTurnTheWheelTowardFullLockAndLetGoCentresIt) {
  wheel->steeringWheelMaximumsteerAngle = 135;
  // Fifteen frames to reach 135 means 9 degrees a frame, which is also the step back to 126 below.
  for (int i = 0; i < 15; ++i) wheel->SteerFromKeys(1, 1.0f / 60);
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 135) << "full lock within a quarter second";
  EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), 1);
  wheel->SteerFromKeys(-1, 1.0f / 60);
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 126);
  int frames = 0;
  while (wheel->steeringWheelAngle != 0 && frames < 100) {
    wheel->SteeringWheelControlling();
    ++frames;
  }
  // 126 degrees at 20 a pass takes six full steps and a last one of 6.
  EXPECT_LE(frames, 7);
}

TEST(Levers, ThrottleReleaseAndBarWidth) {
  float v = 3.6f;
  v = HandlesController::ReleaseThrottle(v, 0.02f);
  EXPECT_FLOAT_EQ(v, 4) << "let go past 3.5 locks at full";
  EXPECT_FLOAT_EQ(HandlesController::ReleaseThrottle(4, 0.02f), 4);
  EXPECT_FLOAT_EQ(HandlesController::ReleaseThrottle(3.5f, 0.02f), 3.5f);
  v = 3.4f;
  int steps = 0;
  // Each step takes off 0.04, so 3.4 needs 85 of them. The cap of 1000 ends the loop if the value
  // never gets to exactly 0.
  while (v != 0 && steps < 1000) {
    v = HandlesController::ReleaseThrottle(v, 0.02f);
    ++steps;
  }
  EXPECT_NEAR(steps, 85, 1) << "3.4 returns to 0 in 1.7 s (float steps may need one more)";

  Engine engine;
  RegisterAll();
  auto* go = new GameObject("bar");
  auto* bar = go->AddComponent<RectTransform>();
  auto* h = go->AddComponent<HandlesController>();
  h->backGroud = Ref<RectTransform>(bar);
  for (int i = 0; i < 4; ++i) {
    auto* b = new GameObject("b");
    h->contents.emplace_back(b->AddComponent<RectTransform>());
    if (i == 3) b->SetActive(false);
  }
  // The width is worked out during a frame and must show up both in the field and on the bar
  // itself.
  engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(h->width, 352);
  EXPECT_FLOAT_EQ(bar->sizeDelta.x, 352);
}

TEST(Look, ClampAngleKeepsSignOfRemainder) {
  EXPECT_FLOAT_EQ(MouseLook::ClampAngle(370, -360, 360), 10);
  // The remainder stays -10 instead of wrapping to 350, which the limits would otherwise treat as
  // a far turn the other way.
  EXPECT_FLOAT_EQ(MouseLook::ClampAngle(-370, -360, 360), -10);
  EXPECT_FLOAT_EQ(MouseLook::ClampAngle(80, -60, 60), 60);
}
