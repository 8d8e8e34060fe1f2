/*
 * Drives a follow camera through real engine frames and checks where it ends up relative to its
 * vehicle. The fixture builds a car, a rig and a tilting pivot. Tests give the car views or a
 * speed, hand it to the rig with changeTarget, then run frames and compare headings and positions.
 * Checks made with no frame in between cover what the rig must do within the call itself. The
 * obstacle test builds its own engine and a physics world, because it needs colliders.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicles/vehicle_controller.h"
#include "game/world/vehicle_camera.h"

using namespace furrow;

namespace {
// A vehicle whose forward speed the test sets.
class Rolling : public VehicleController {
 public:
  float v = 0;
  float speed() const override { return v; }
};

class CameraTest : public testing::Test {
 protected:
  // Declared first, so the engine exists before the member initializers below create their
  // objects, and is destroyed after the other members.
  Engine engine;
  GameObject* car = new GameObject("car");
  GameObject* rigObj = new GameObject("rig");
  GameObject* pivotObj = new GameObject("pivot");
  vx_VehicleCamera* rig = nullptr;

  void SetUp() override {
    pivotObj->transform()->SetParent(rigObj->transform(), false);
    rig = rigObj->AddComponent<vx_VehicleCamera>();
    rig->pivot = Ref<GameObject>(pivotObj);
    engine.Frame(0.02f);  // the rig starts with no target, as in a scene before the level spawns one
  }
  // Derives the whole view from its distance: 8 gives height 4, a pivot tilt of 8 degrees and
  // damping of 100. Using the distance as the tilt lets a test check both against one number.
  CameraViews* AddViews(std::initializer_list<float> distances) {
    auto* v = car->AddComponent<CameraViews>();
    for (float d : distances) {
      CamConfig c;
      c.distance = d;
      c.height = d / 2;
      c.rotationDamping = 100;
      c.heightDamping = 100;
      c.pivotRotation = {d, 0, 0};
      v->CamViews.push_back(c);
    }
    return v;
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // The rig's heading relative to the car's, in (-180, 180].
  float RelativeYaw() const {
    return Mathf::DeltaAngle(car->transform()->eulerAngles().y, rigObj->transform()->eulerAngles().y);
  }
};
}  // namespace

TEST_F(CameraTest, ReversingTurnsTheViewToTheFrontWithADeadBand) {
  auto* v = car->AddComponent<Rolling>();
  AddViews({8});
  rig->changeTarget(car->transform());
  struct Step {
    float speed, rotation;
  } steps[] = {{0, 0}, {-0.5f, 0}, {-1.5f, 180}, {-0.5f, 180}, {0.5f, 180}, {1.5f, 0}, {-1.0f, 0}};
  for (const Step& s : steps) {
    v->v = s.speed;
    Frames(30);
    EXPECT_FLOAT_EQ(rig->Rotation, s.rotation) << "at " << s.speed << " m/s";
    // The sign is dropped because a rig in front may read as 179.9 or -179.9, which are nearly the
    // same heading.
    float toCar = std::fabs(RelativeYaw());
    EXPECT_NEAR(toCar, s.rotation, 1.0f) << "the rig looks from " << (s.rotation ? "the front" : "behind");
  }
}

TEST_F(CameraTest, ViewsCycleAndANewTargetStartsAtItsSecond) {
  AddViews({6, 10, 14});
  rig->changeTarget(car->transform());
  EXPECT_EQ(rig->_viewCounter, 1);
  EXPECT_FLOAT_EQ(rig->distance, 10);
  // Starts from index 1, so the second press must wrap from 2 to 0.
  int seen[] = {2, 0, 1, 2};
  for (int expected : seen) {
    rig->ChangeCameraView();
    EXPECT_EQ(rig->_viewCounter, expected);
    EXPECT_FLOAT_EQ(rig->distance, rig->cam[expected].distance);
    EXPECT_NEAR(pivotObj->transform()->localEulerAngles().x, rig->cam[expected].distance, 1e-3) << "the view's tilt";
  }
  // The switch snaps: right at the view's distance and height, looking at the car.
  Vector3 offset = rigObj->transform()->position() - car->transform()->position();
  // No frame has run since the last press, so the call alone must have placed the rig. View 2
  // stands 14 away over the ground and 7 up.
  EXPECT_NEAR(std::hypot(offset.x, offset.z), rig->distance, 1e-3);
  EXPECT_NEAR(offset.y, rig->height, 1e-4);

  GameObject* other = new GameObject("other");
  auto* single = other->AddComponent<CameraViews>();
  single->CamViews.push_back(CamConfig{});
  rig->changeTarget(other->transform());
  EXPECT_EQ(rig->_viewCounter, 0) << "a single view is the first";
  rig->changeTarget(nullptr);
  EXPECT_EQ(rig->target.Get(), other->transform()) << "a missing target is ignored";
}

// Checks both ends of the damping range: at 0 the rig keeps its heading of 0 while the car turns
// to 90, and at 100 it has caught up within 20 frames. In both cases it must still follow the
// car's move.
TEST_F(CameraTest, DampingZeroNeverTurnsAndLargeKeepsBehind) {
  AddViews({8});
  car->AddComponent<CameraViews>();
  struct Case {
    float damping, expectedYaw;
  } cases[] = {{0, 0}, {100, 90}};
  for (const Case& c : cases) {
    car->transform()->set_rotation(Quaternion::identity());
    rigObj->transform()->set_rotation(Quaternion::identity());
    rig->changeTarget(car->transform());
    // Set after changeTarget, because the view chosen there carries a damping of 100 and the
    // case's value must have the last word.
    rig->rotationDamping = c.damping;
    car->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    car->transform()->set_position({5, 0, 5});
    Frames(20);
    EXPECT_NEAR(Mathf::DeltaAngle(0, rigObj->transform()->eulerAngles().y), c.expectedYaw, 0.01f) << c.damping;
    // With the car at (5, 0, 5), yaw 0 puts the rig at x 5, z -3, and yaw 90 puts it at x -3, z 5.
    Vector3 behind = car->transform()->position() - Quaternion::Euler(0, c.expectedYaw, 0) * Vector3::forward() * 8;
    EXPECT_NEAR(rigObj->transform()->position().x, behind.x, 1e-3) << c.damping;
    EXPECT_NEAR(rigObj->transform()->position().z, behind.z, 1e-3) << c.damping;
  }
}

TEST_F(CameraTest, OrbitCirclesOnceEverySevenPointTwoSeconds) {
  AddViews({8});
  rig->changeTarget(car->transform());
  Frames(5);
  rig->RotateCam();
  Vector3 start = rigObj->transform()->position();
  Frames(180, 0.02f);  // 3.6 s: half way round
  Vector3 half = rigObj->transform()->position();
  // Half a turn negates x and z only because the car stands at the origin.
  EXPECT_NEAR(half.x, -start.x, 1e-2);
  EXPECT_NEAR(half.z, -start.z, 1e-2);
  Frames(180, 0.02f);
  EXPECT_NEAR((rigObj->transform()->position() - start).Magnitude(), 0.0f, 2e-2);
  EXPECT_NEAR(Vector3::Angle(rigObj->transform()->forward(), car->transform()->position() - rigObj->transform()->position()),
              0.0f, 0.5f)
      << "it keeps looking at the vehicle";
}

TEST_F(CameraTest, MissingPiecesAreTolerated) {
  // No target: nothing moves.
  rigObj->transform()->set_position({1, 2, 3});
  Frames(5);
  EXPECT_EQ(rigObj->transform()->position(), (Vector3{1, 2, 3}));
  // A target without views or controller: current distance kept, counts as standing.
  rig->distance = 7;
  rig->changeTarget(car->transform());
  Frames(5);
  EXPECT_FLOAT_EQ(rig->distance, 7);
  EXPECT_FLOAT_EQ(rig->Rotation, 0);
  // A view that rides with the vehicle parents the rig, the next one lets go.
  auto* views = AddViews({5, 9});
  // changeTarget starts at index 1, so it lands on this riding view; the next press wraps to index
  // 0, which does not ride.
  views->CamViews[1].isChild = true;
  rig->changeTarget(car->transform());
  EXPECT_EQ(rigObj->transform()->parent(), car->transform());
  rig->ChangeCameraView();
  EXPECT_EQ(rigObj->transform()->parent(), nullptr);
  // The target goes away.
  Object::DestroyImmediate(car);
  // Nothing is asserted from here on: the test passes if the rig gets through frames and an orbit
  // request with its target destroyed.
  Frames(3);
  rig->RotateCam();
  Frames(3);
}

// A wall between the car and where the camera would stand pulls the camera in front of it;
// the car's own body and a trailer behind it never do, and with the wall gone the camera
// goes back out.
TEST(CameraObstacles, AWallBehindTheCarPullsTheCameraInFrontOfIt) {
  Engine engine;
  PhysicsWorld world;
  auto* car = new GameObject("car");
  car->AddComponent<Rigidbody>()->set_isKinematic(true);
  car->AddComponent<BoxCollider>()->set_size({2, 2, 4});
  auto* rigObj = new GameObject("rig");
  auto* rig = rigObj->AddComponent<vx_VehicleCamera>();
  rig->distance = 10;
  rig->height = 3;
  rig->rotationDamping = 100;
  rig->heightDamping = 100;
  rig->changeTarget(car->transform());
  auto* wall = new GameObject("wall");
  // The wall is 1 thick, so its near face is at z -4.5, and it spans y -1 to 5. That puts it
  // across the way to the wanted spot at height 3, z -10.
  wall->transform()->set_position({0, 2, -5});
  wall->AddComponent<BoxCollider>()->set_size({20, 6, 1});
  auto* trailer = new GameObject("trailer");  // moving things never pull the camera in
  trailer->transform()->set_position({0, 1, -3});
  // The Rigidbody is what sets the trailer apart from the wall, which has only a collider. The
  // trailer fills z -4 to -2, between the car's rear and the wall.
  trailer->AddComponent<Rigidbody>()->set_isKinematic(true);
  trailer->AddComponent<BoxCollider>()->set_size({2, 2, 2});
  for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
  Vector3 at = rigObj->transform()->position();
  EXPECT_GT(at.z, -4.5f) << "in front of the wall";
  EXPECT_LT(at.z, -1.0f) << "still behind the car";
  Object::Destroy(wall);
  for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(rigObj->transform()->position().z, -10, 0.05f) << "back out without the wall";
}

TEST_F(CameraTest, AViewWithAYawLooksFromRoundTheSide) {
  car->AddComponent<Rolling>();
  // Both views share one distance, so only the yaw tells them apart.
  CameraViews* views = AddViews({8, 8});
  views->CamViews[1].yaw = 145;
  rig->changeTarget(car->transform());  // starts at the second view
  Frames(30);
  EXPECT_NEAR(RelativeYaw(), 145, 1.0f) << "the rig stands 145 degrees round from behind, looking back at the car";
  rig->ChangeCameraView();
  Frames(30);
  EXPECT_NEAR(RelativeYaw(), 0, 1.0f) << "the plain view is straight behind again";
  rig->ChangeCameraView();
  // Unlike the checks above, no frames run after the press, so the yaw must be applied by the call
  // rather than eased in.
  EXPECT_NEAR(RelativeYaw(), 145, 1.0f) << "the switch snaps round";
}
