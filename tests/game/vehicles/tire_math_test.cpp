// The drive controller's arithmetic on its own: shares, curves, drive force over speed,
// brake choice and one wheel's tyre forces.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/tire_math.h"
#include "game/vehicles/vehicle_controller.h"

using namespace furrow;

// Checks the tyre arithmetic at two levels. The TireMath functions are called directly with tables
// of inputs and worked results, while the controller's ComputeBrakeValues and ComputeTireForces
// are fed a hand-filled wheel. ComputeTireForces reads and writes the same WheelData, so the spin
// left by one call decides the slip of the next, and some tests call it several times for that
// reason. The OneWheel fixture supplies a grounded wheel under 4000 N of load; the tests then add
// velocity, rig force and inputs.
TEST(TireMath, BalancedSharesBetweenAxles) {
  struct Case {
    float b, r, ramp, balanced;
  } cases[] = {
      {0.5f, 1, 1, 1},     {0.5f, 0, 1, 1},       // even: every wheel full, mean kept
      {0.0f, 1, 0, 0},     {0.0f, 0, 1, 2},       // all to the rear
      {1.0f, 1, 1, 2},     {1.0f, 0, 0, 0},       // all to the front
      {0.25f, 1, 0.5f, 0.5f}, {0.25f, 0, 1, 1.5f},  // rear-biased
  };
  for (const Case& c : cases) {
    // The expected columns come from one share: b at r = 1 and 1 - b at r = 0. The ramp is min(1,
    // 2 * share) and the balanced value is 2 * share. With b = 0.25 the front gets 500 from both,
    // while the rear gets 1000 from the ramp and 1500 balanced, so the balanced pair still adds up
    // to 2000.
    EXPECT_FLOAT_EQ(TireMath::RampBalanced(1000, c.b, c.r), 1000 * c.ramp) << c.b << " " << c.r;
    EXPECT_FLOAT_EQ(TireMath::Balanced(1000, c.b, c.r), 1000 * c.balanced) << c.b << " " << c.r;
  }
}

TEST(TireMath, BiasCurveEndsAndShapes) {
  // One cache serves all rows, so the row order matters: the repeated bias of 0.25 reuses the
  // exponent, and the following 0.75 must replace it. The exponent is -log2(bias), which gives 1
  // for 0.5 and 2 for 0.25.
  TireMath::BiasCache cache;
  struct Case {
    float x, b, y;
  } cases[] = {
      {-0.5f, 0.3f, 0}, {0, 0.3f, 0}, {1, 0.3f, 1}, {2, 0.3f, 1},  // outside [0, 1]
      {0.4f, 0, 0},     {0.4f, 1, 1},                               // flat biases
      {0.4f, 0.5f, 0.4f},                                           // identity
      {0.5f, 0.25f, 0.25f},                                         // x^2
      {0.25f, 0.25f, 0.0625f},                                      // same bias: cached exponent
      {0.25f, 0.75f, std::pow(0.25f, 0.4150375f)},                 // x^(-log2 0.75)
      {NAN, 0.3f, 0},
  };
  // A NaN result would fail this comparison too, so the last row proves that a NaN x comes back as
  // 0.
  for (const Case& c : cases) EXPECT_NEAR(TireMath::Bias(c.x, c.b, cache), c.y, 1e-5f) << c.x << " " << c.b;
  // Biased lerp is odd in x and bulges above the line for a bias over one half.
  EXPECT_NEAR(TireMath::BiasedLerp(-0.5f, 0.25f, cache), -0.25f, 1e-6f);
  // 0.5 raised to -log2(0.75) is 0.75, so at x = 0.5 the result equals the bias itself.
  EXPECT_NEAR(TireMath::BiasedLerp(0.5f, 0.75f, cache), 0.75f, 1e-6f);
  EXPECT_FLOAT_EQ(TireMath::BiasedLerp(0.0f, 0.75f, cache), 0.0f);
}

TEST(TireMath, DriveForceOverSpeed) {
  TireMath::BiasCache cache;
  const float L = 2000, top = 10, back = 4;
  // A bias of 0.5 makes the curve a straight line, so the limit is L * (1 - |speed| / top speed)
  // and the rows can be worked out by hand.
  auto drive = [&](float f, float speed) { return TireMath::DriveForce(f, L, speed, top, back, 0.5f, cache); };
  struct Case {
    const char* what;
    float f, speed, force;
  } cases[] = {
      {"standing: full force", 2000, 0, 2000},
      {"halfway to top: half the limit", 2000, 5, 1000},
      {"small demands pass", 300, 5, 300},
      {"reverse throttle rolling forward: only the limit clamps", -5000, 8, -2000},
      {"forward throttle rolling back: the limit clamps", 2500, -3, 2000},
      {"reverse halfway to reverse top", -2000, -2, -1000},
      {"at top: nothing left", 2000, 10, 0},
      {"above top the force turns against the motion", 2000, 15, -1000},
      {"down to -L at twice the top speed", 2000, 20, -2000},
      {"and no further", 2000, 35, -2000},
      {"braking demand above top adds", -500, 15, -1500},
      {"above reverse top pushes forward", -2000, -6, 1000},
  };
  // Above the top speed the limit goes negative and is added to a demand against the motion: at 15
  // m/s it is 2000 * (1 - 1.5) = -1000, and a demand of -500 makes -1500. In reverse the top speed
  // is 4, so -6 m/s gives the same 1000 with the sign turned round.
  for (const Case& c : cases) EXPECT_NEAR(drive(c.f, c.speed), c.force, 0.01f) << c.what;
  EXPECT_FLOAT_EQ(TireMath::DriveForce(2000, L, 0, 0, 0, 0.5f, cache), 0.0f) << "a top speed of 0 never drives";
  // With a top speed of 0 any motion is already past twice the top, so the full counterforce
  // applies and the result stays finite.
  EXPECT_FLOAT_EQ(TireMath::DriveForce(2000, L, 3, 0, 0, 0.5f, cache), -2000.0f);
}

namespace {
// A controller on its own object (no body, no wheels: it disables itself, but its tyre
// model still answers).
class OneWheel : public testing::Test {
 protected:
  Engine engine;
  VehicleController* vc = nullptr;
  WheelData wd;
  void SetUp() override {
    vc = (new GameObject("car"))->AddComponent<VehicleController>();
    wd.grounded = true;
    wd.downforce = 4000;
    wd.positionRatio = 0;
  }
};
}  // namespace

TEST_F(OneWheel, BrakeAndHandbrakeTogetherTakeTheLargerWithHandbrakeParametersOnATie) {
  Wheel both;
  both.handbrake = true;
  // The two slips differ so that the returned value tells which set of parameters was chosen. Both
  // inputs at 0 count as a tie as well.
  vc->maxBrakeSlip = 2;
  vc->maxHandbrakeSlip = 10;
  struct Case {
    float brake, handbrake, input, slip;
    bool hb;
  } cases[] = {
      {0.8f, 0.3f, 0.8f, 2, false},
      {0.3f, 0.8f, 0.8f, 10, true},
      {0.5f, 0.5f, 0.5f, 10, true},  // tie: the handbrake's parameters
      {0, 0, 0, 10, true},
  };
  for (const Case& c : cases) {
    vc->set_brakeInput(c.brake);
    vc->set_handbrakeInput(c.handbrake);
    auto b = vc->ComputeBrakeValues(both, 3.0f);
    EXPECT_FLOAT_EQ(b.input, c.input) << c.brake << "/" << c.handbrake;
    EXPECT_FLOAT_EQ(b.slip, c.slip) << c.brake << "/" << c.handbrake;
    EXPECT_EQ(b.handbrakeParameters, c.hb) << c.brake << "/" << c.handbrake;
  }
  Wheel front;  // brake only
  vc->set_brakeInput(0.2f);
  vc->set_handbrakeInput(1.0f);
  EXPECT_FLOAT_EQ(vc->ComputeBrakeValues(front, 0).input, 0.2f) << "no handbrake on this wheel";
  vc->brakeMode = BrakeMode::Ratio;
  // In ratio mode the slip is the size of the speed passed in, so -6 gives 6 and the sign of
  // travel drops out.
  auto r = vc->ComputeBrakeValues(front, -6.0f);
  EXPECT_FLOAT_EQ(r.slip, 6.0f);
  EXPECT_FLOAT_EQ(r.ratio, vc->maxBrakeRatio);
}

TEST_F(OneWheel, FullBrakeAtSpeedHoldsAtTheGripAndLocksTheWheel) {
  wd.wheel.brake = true;
  vc->set_brakeInput(1.0f);
  vc->maxBrakeForce = 9000;
  vc->tireFriction = 0.8f;
  wd.localVelocity = {0, 10};
  // The rig force asks for far more than the tyre can give. The brake's 9000 N also exceeds the
  // grip of 0.8 * 4000 = 3200 N, which leaves the grip as the one limit that can show in the
  // result.
  wd.localRigForce = {0, -100000};
  // 20 rad/s on a 0.5 m wheel matches the 10 m/s ground speed, so the first call starts without
  // slip. The grip is checked after the second call, once the wheel has slowed.
  wd.angularVelocity = 10 / 0.5f;  // rolling
  vc->ComputeTireForces(wd);  // the brake first locks the wheel...
  EXPECT_LT(wd.angularVelocity * 0.5f, 10.0f) << "the wheel slows below the ground speed";
  vc->ComputeTireForces(wd);  // ...then the sliding tyre grips
  EXPECT_TRUE(wd.isBraking);
  EXPECT_FLOAT_EQ(wd.finalInput, 1.0f);
  EXPECT_NEAR(wd.tireForce.y, -0.8f * 4000, 1.0f) << "the grip, not the brake, limits";
  EXPECT_FLOAT_EQ(wd.rawTireForce.x, 0.0f) << "a locked straight-line slide leaves no side grip";
}

TEST_F(OneWheel, NoGroundNoForceAndTheWheelTurnsWithTheGround) {
  wd.grounded = false;
  wd.wheel.drive = true;
  vc->set_throttleInput(1.0f);
  wd.localVelocity = {1, 3};
  // Load, velocity and full throttle are all present, so a zero force can only come from the
  // missing ground contact. The spin must still be 3 / 0.5 = 6 rad/s, taken from the forward speed
  // and not from the throttle.
  wd.localRigForce = {50, 50};
  vc->ComputeTireForces(wd);
  EXPECT_EQ(wd.tireForce, (Vector2{0, 0}));
  EXPECT_EQ(wd.tireSlip, (Vector2{0, 0}));
  EXPECT_FLOAT_EQ(wd.angularVelocity, 3.0f / 0.5f);
}

TEST_F(OneWheel, StandingStillWithoutLoadStaysFinite) {
  struct Case {
    float throttle, brake, downforce;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 4000}, {0, 1, 4000}, {-1, 0, 4000}};
  for (const Case& c : cases) {
    // A fresh copy per case keeps the spin of one case out of the next.
    WheelData w = wd;
    w.wheel.drive = true;
    w.downforce = c.downforce;
    w.localVelocity = {0, 0};
    w.localRigForce = {0, 0};
    vc->set_throttleInput(c.throttle);
    vc->set_brakeInput(c.brake);
    // Zero speed and zero load are where a ratio could divide by zero. Repeating the step also
    // catches a bad spin that would only spoil the following call.
    for (int step = 0; step < 3; ++step) {
      vc->ComputeTireForces(w);
      EXPECT_TRUE(std::isfinite(w.tireForce.x) && std::isfinite(w.tireForce.y)) << c.throttle << c.brake << c.downforce;
      EXPECT_TRUE(std::isfinite(w.angularVelocity)) << c.throttle << c.brake << c.downforce;
      EXPECT_TRUE(std::isfinite(w.tireSlip.x) && std::isfinite(w.tireSlip.y));
    }
  }
}
