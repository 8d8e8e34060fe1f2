// Level 1 of the real gameplay scene, played through the keys and the screen as a player does.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "gameplay_scene.h"

using namespace furrow;

namespace {
class LevelOne : public testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<test::GameplayScene> scene;
  GameManager* gm = nullptr;
  GameObject* tractor = nullptr;

  void SetUp() override {
    Input::SetScreenSize(1280, 720, 1280, 720);
    scene = std::make_unique<test::GameplayScene>(1);
    gm = scene->gm();
    ASSERT_NE(gm, nullptr);
    tractor = gm->PlayerObject();
    ASSERT_NE(tractor, nullptr);
  }
  void TearDown() override {
    for (KeyCode k : {KeyCode::UpArrow, KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::DownArrow})
      Input::SetKey(k, false);
    scene.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      Input::Update(1.0f / 60);
      engine.Frame(1.0f / 60);
    }
  }
  float Heading() const { return tractor->transform()->eulerAngles().y; }
  Vector3 Flat() const {
    Vector3 p = tractor->transform()->position();
    return {p.x, 0, p.z};
  }
  InputSteer* Wheel() const { return FindObjectOfType<InputSteer>(); }
  // Puts the tractor at a placement, at rest.
  void Place(Vector3 at, Quaternion rotation) {
    auto* rb = tractor->GetComponent<Rigidbody>();
    tractor->transform()->SetPositionAndRotation(at, rotation);
    rb->set_position(at);
    rb->set_rotation(rotation);
    rb->set_velocity({});
    rb->set_angularVelocity({});
  }
  IVehicleInput* vehicle() const { return gm->activePlayer(); }
};
}  // namespace

TEST_F(LevelOne, NoKeyMovesTheTractorBeforeStart) {
  Vector3 start = Flat();
  Input::SetKey(KeyCode::UpArrow, true);
  Input::SetKey(KeyCode::RightArrow, true);
  Frames(120);
  EXPECT_TRUE(gm->isLevelDescription);
  EXPECT_LT(Vector3::Distance(start, Flat()), 0.05f);
  EXPECT_EQ(InputController::AxisInput("Vertical"), 0.0f);
  EXPECT_EQ(InputController::AxisInput("Horizontal"), 0.0f);
}

TEST_F(LevelOne, KeysTurnTheOnScreenWheelTheirWayAndTheWheelIsTheOneWriter) {
  gm->OnClickOK();
  Frames(1);
  InputSteer* wheel = Wheel();
  ASSERT_NE(wheel, nullptr);
  Input::SetKey(KeyCode::RightArrow, true);
  Frames(30);
  // The wheel's top marker, turned with the picture, sits right of the centre and above the
  // bottom: a turn to the right as a player reads it.
  float z = wheel->transform()->localEulerAngles().z * Mathf::Deg2Rad;
  Vector2 marker{-std::sin(z), std::cos(z)};
  EXPECT_GT(marker.x, 0.5f) << "marker at " << marker.x << ", " << marker.y;
  EXPECT_GT(InputController::AxisInput("Horizontal"), 0.99f);
  // A finger on the wheel wins over the keys: the axis reads the wheel, never both in turn.
  wheel->PressAt(wheel->steeringWheelCenter + Vector2{-100, 0});
  wheel->steeringWheelAngle = -45;  // held there by the finger
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    EXPECT_FLOAT_EQ(InputController::AxisInput("Horizontal"), wheel->GetSteeringWheelInput()) << i;
  }
  EXPECT_LT(InputController::AxisInput("Horizontal"), 0.0f);
}

TEST_F(LevelOne, SteeringIsStraightSoonAfterTheKeysAreReleased) {
  gm->OnClickOK();
  Input::SetKey(KeyCode::UpArrow, true);
  Frames(120);
  Input::SetKey(KeyCode::RightArrow, true);
  Frames(40);
  Input::SetKey(KeyCode::RightArrow, false);
  float atRelease = Heading();
  int straightAfter = -1;
  for (int f = 0; f < 60 && straightAfter < 0; ++f) {
    Frames(1);
    if (gm->activePlayer()->steerInput() == 0.0f) straightAfter = f + 1;
  }
  Frames(30);
  EXPECT_GE(straightAfter, 0);
  EXPECT_LE(straightAfter, 12) << "straight within a fifth of a second";
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(atRelease, Heading())), 10.0f) << "it stops turning";
}

// Left leaning on one side with its low wheels' mounts under the ground's surface (as a glancing
// blow at speed left it: origin 0.39 m down, 31 degrees over), the tractor must come back up
// on its wheels; on a ground without thickness those wheels' rays found nothing, for good.
TEST_F(LevelOne, ATractorLeftLeaningComesDownOnItsWheels) {
  gm->OnClickOK();
  Frames(2);
  auto* rb = tractor->GetComponent<Rigidbody>();
  for (float roll : {31.0f, -31.0f, 20.0f}) {
    SCOPED_TRACE(roll);
    Place({0, -0.39f, 30}, Quaternion::Euler(0, 90, roll));
    Frames(180);
    EXPECT_GT(tractor->transform()->up().y, 0.97f);
    EXPECT_GT(tractor->transform()->position().y, -0.05f);
    EXPECT_LT(rb->velocity().Magnitude(), 0.2f);
  }
}

TEST_F(LevelOne, OverturnedForThreeSecondsTheTractorIsSetBackOnItsWheelsWhereItIs) {
  gm->OnClickOK();
  Frames(2);
  Place({10, 3.2f, 30}, Quaternion::Euler(0, 40, 180));
  Frames(60 * 2);
  EXPECT_LT(tractor->transform()->up().y, 0.5f) << "still over after two seconds";
  Frames(60 * 2);
  EXPECT_GT(tractor->transform()->up().y, 0.97f) << "upright after three";
  Vector3 p = tractor->transform()->position();
  EXPECT_LT(Vector3::Distance({p.x, 0, p.z}, {10, 0, 30}), 2.0f) << "where it was";
  EXPECT_NEAR(Mathf::DeltaAngle(Heading(), 40), 0, 15) << "facing about the same way";
}

// Full speed at the edge of the farm: a wall stops the tractor; and one that falls below the
// ground anyway is put back on the nearest road.
TEST_F(LevelOne, TheFarmHasAnEdgeAndAFallenTractorComesBackToTheRoad) {
  gm->OnClickOK();
  Frames(2);
  Place({300, 0.2f, 60}, Quaternion::Euler(0, 90, 0));
  InputController::SetValue("Vertical", 1);
  float lowest = 0;
  for (int i = 0; i < 60 * 15; ++i) {
    InputController::SetValue("Vertical", 1);
    Frames(1);
    lowest = std::min(lowest, tractor->transform()->position().y);
  }
  EXPECT_LT(tractor->transform()->position().x, 350.0f);
  EXPECT_GT(lowest, -1.0f) << "it never left the ground";
  InputController::SetValue("Vertical", 0);
  Place({120, -30, -80}, Quaternion::Euler(0, 0, 0));
  Frames(2);
  Vector3 p = tractor->transform()->position();
  EXPECT_GT(p.y, 0.0f);
  EXPECT_LT(p.y, 1.0f);
  // The nearest road there is the south-east one (z = -52, from x = 0 to 58).
  EXPECT_NEAR(p.z, -52, 3.0f);
  EXPECT_LT(p.x, 60.0f);
}

// The pond's water is a disc of 13 m radius: nose up to it on the grass and the level goes on;
// nose into it and the level is lost.
TEST_F(LevelOne, ThePondFailsTheLevelOnlyInItsWater) {
  gm->OnClickOK();
  Frames(2);
  const Vector3 pond{-52, 0, -46};
  struct Case {
    float distance, heading;
    bool fails;
  } cases[] = {{16.5f, 45, false}, {15.5f, 135, false}, {16.0f, 0, false}, {13.5f, 90, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Place(pond + Quaternion::Euler(0, c.heading, 0) * Vector3::forward() * c.distance + Vector3{0, 0.1f, 0},
          Quaternion::Euler(0, c.heading + 180, 0));  // facing the water
    Frames(10);
    EXPECT_EQ(gm->isLevelFailed, c.fails);
  }
}

// A level whose checkpoints bring no machine, played in the tractor, asks only for driving,
// and its text says so (a combine level brings its machine as the player's vehicle).
TEST_F(LevelOne, TaskTextsAskOnlyForWhatTheLevelHas) {
  for (const LevelProperty& lp : gm->levelProperties) {
    SCOPED_TRACE(lp.LevelDiscription);
    bool bringsAMachine = lp.Player != 0;
    for (const CheckPoint& cp : *lp.CheckPoints) bringsAMachine = bringsAMachine || cp.VehicleID != 0;
    if (bringsAMachine) continue;
    for (const char* promise : {"trailer", "load", "harvest", "Bring it in"})
      EXPECT_EQ(lp.LevelDiscription.find(promise), std::string::npos) << promise;
  }
}

// Full speed into the shed (head on and a glancing blow on its corner) and into a field fence
// at a slant: the tractor stops, stays on its wheels and is not thrown up.
TEST_F(LevelOne, FullSpeedIntoTheShedOrAFenceLeavesTheTractorOnItsWheels) {
  gm->OnClickOK();
  Frames(2);
  struct Case {
    const char* what;
    Vector3 start;
    float heading;
  } cases[] = {{"shed head on", {14, 0.2f, 70}, 180},
               {"shed corner", {0.5f, 0.2f, 70}, 170},
               {"fence at a slant", {55, 0.2f, -5}, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.start, Quaternion::Euler(0, c.heading, 0));
    float highest = 0, fastest = 0;
    for (int i = 0; i < 60 * 9; ++i) {
      InputController::SetValue("Vertical", i < 60 * 6 ? 1.0f : 0.0f);
      Frames(1);
      highest = std::max(highest, tractor->transform()->position().y);
      fastest = std::max(fastest, gm->activePlayer()->speed());
    }
    EXPECT_GT(fastest, 8.0f) << "it got going";
    EXPECT_LT(highest, 0.8f) << "not launched";
    EXPECT_GT(tractor->transform()->up().y, 0.95f) << "on its wheels";
    EXPECT_LT(std::fabs(gm->activePlayer()->speed()), 0.5f) << "stopped by what it hit";
  }
  InputController::SetValue("Vertical", 0);
}

// A drive-to-the-marker level without a trailer is won by parking the player's vehicle in
// its marker. Every level of the table now brings work, so level 11's checkpoint is made one
// with its marker shown.
TEST(LevelEleven, ParkingTheTractorInTheMarkerWinsTheLevel) {
  Engine engine;
  test::GameplayScene scene(11);
  GameManager* gm = scene.gm();
  ASSERT_NE(gm, nullptr);
  (*gm->leveldata.CheckPoints)[0].isfinishPointActive = true;
  gm->finishPoint->SetActive(true);
  gm->OnClickOK();
  GameObject* tractor = gm->PlayerObject();
  ASSERT_NE(tractor, nullptr);
  Vector3 at = gm->finishPoint->transform()->position() + Vector3{0, 0.2f, 0};
  auto* rb = tractor->GetComponent<Rigidbody>();
  tractor->transform()->set_position(at);
  rb->set_position(at);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
  EXPECT_TRUE(gm->isLevelComplete);
}
