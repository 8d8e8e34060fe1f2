// Hitching: where a mounted and a jointed implement end up, what they publish to the vehicle,
// the jointed implement's half second of hold, the re-hitch pause and the stall nudge.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "flow_fixture.h"
#include "game/fieldwork/hitching.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/trigger_detector.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Wraps the difference into -180 to 180 before dropping the sign, so headings on either side of
// north compare as close. For 359 and 1: 358 + 540 = 898, fmod leaves 178, minus 180 is -2, so the
// result is 2. The 540 is 180 plus a full turn, which keeps the fmod argument positive for
// differences above -540.
float YawDiff(float a, float b) {
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return std::fabs(d);
}

// Builds the same parked vehicle for each test, with two places to hitch: the mount on the vehicle
// itself and the hook point under the Huk collider. Tests hand huk to an implement and then read
// the result from transforms and from the vehicle's deattaching and task slots.
class Hitching : public testing::Test {
 protected:
  // Declared before world, so it is constructed first and destroyed last.
  Engine engine;
  PhysicsWorld world;
  StandInVehicle* vehicle = nullptr;
  Rigidbody* vehicleBody = nullptr;
  Collider* huk = nullptr;
  Transform* mount = nullptr;
  Transform* hook = nullptr;

  void SetUp() override {
    RegisterAll();
    Physics::queriesHitTriggers = false;
    auto* g = new GameObject("Ground");
    // One unit thick and centred at -0.5, so its top face lies at y = 0.
    g->AddComponent<BoxCollider>()->set_size({200, 1, 200});
    g->transform()->set_position({0, -0.5f, 0});
    // The vehicle: a parked body turned 30 degrees, its mount and hook at the back.
    auto* v = new GameObject("Vehicle");
    v->transform()->SetPositionAndRotation({2, 0.5f, 3}, Quaternion::Euler(0, 30, 0));
    vehicleBody = v->AddComponent<Rigidbody>();
    // Kinematic, so neither gravity nor the pull of a hitched implement moves the mount and hook
    // that the tests measure against.
    vehicleBody->set_isKinematic(true);
    v->AddComponent<BoxCollider>()->set_size({1.5f, 1, 3});
    vehicle = v->AddComponent<StandInVehicle>();
    GameObject* m = Child(v, "Mount");
    m->transform()->set_localPosition({0, 0.1f, -2.0f});
    mount = m->transform();
    GameObject* h = Child(v, "Huk");
    h->tag = "Huk";
    h->transform()->set_localPosition({0, 0.1f, -2.1f});
    huk = h->AddComponent<BoxCollider>();
    // The cast is valid because the line above created a BoxCollider; huk is kept as a plain
    // Collider because that is what the receivers take.
    static_cast<BoxCollider*>(huk)->set_size({0.4f, 0.3f, 0.3f});
    hook = Child(h, "HookPoint")->transform();
    // Half the box's depth of 0.3, so the point sits on its rear face: -2.1 - 0.15 = -2.25 along
    // the vehicle's own z axis.
    hook->set_localPosition({0, 0, -0.15f});
    auto* hookPoint = h->AddComponent<AttachmentPoint>();
    hookPoint->attamentPoint = Ref<Transform>(hook);
    hookPoint->connnetedBody = Ref<Rigidbody>(vehicleBody);
    // The vehicle's own point names no connected body, unlike the hook's. Both kinds of implement
    // are given huk, yet the mounted one must end up here and the jointed one at the hook.
    v->AddComponent<AttachmentPoint>()->attamentPoint = Ref<Transform>(mount);
  }
  // Advances in frames of 0.02 s. Adding 0.5 rounds to the nearest frame count, so 1.9 s gives 95
  // frames even if the float product falls just short of 95.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) engine.Frame(0.02f);
  }
};

TEST_F(Hitching, AMountedImplementSitsOnTheMountFacingBackAndPublishesItsActions) {
  auto* tool = new GameObject("Tool");
  // A place and heading unrelated to the mount, so a correct pose afterwards can only come from
  // hitching.
  tool->transform()->SetPositionAndRotation({8, 0.3f, -4}, Quaternion::Euler(0, 77, 0));
  tool->AddComponent<Rigidbody>();
  tool->AddComponent<BoxCollider>();
  auto* trigger = Child(tool, "HitchTrigger")->AddComponent<BoxCollider>();
  trigger->set_isTrigger(true);
  GameObject* eye = Child(tool, "Eye");
  eye->transform()->set_localPosition({0, 0.2f, -0.4f});
  auto* fixed = tool->AddComponent<FixedAttach>();
  fixed->attachmentPoint = Ref<Transform>(eye->transform());
  fixed->_collider = Ref<Collider>(trigger);
  bool working = false;
  // Flips the flag and returns its new state, so an odd number of calls leaves it working and an
  // even number leaves it off.
  fixed->TaskDelegate = Callable<bool()>([&] { return working = !working; });
  Run(0.1f);

  fixed->FixedReciver(huk);
  EXPECT_LT(Vector3::Distance(eye->transform()->position(), mount->position()), 1e-4f);
  Vector3 e = tool->transform()->eulerAngles();
  EXPECT_LT(YawDiff(e.y, 30 + 180), 1e-3f) << "the mount's heading turned round";
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_EQ(tool->transform()->parent(), mount);
  EXPECT_FALSE(trigger->enabled());
  EXPECT_FALSE(vehicle->deattaching.empty());
  EXPECT_FALSE(vehicle->task.empty());
  // Three frames pass before the body is looked for, which leaves room for a removal that waits
  // until the end of a frame.
  Run(0.05f);
  EXPECT_EQ(tool->GetComponent<Rigidbody>(), nullptr) << "it rides on the vehicle's body";

  // Working when it comes off: its own toggle switches it off.
  vehicle->task();
  ASSERT_TRUE(working);
  vehicle->deattaching();
  EXPECT_FALSE(working);
  EXPECT_EQ(tool->transform()->parent(), nullptr);
  ASSERT_NE(tool->GetComponent<Rigidbody>(), nullptr);
  // The first body was removed while hitched, so this is another one, and the test itself never
  // sets a mass.
  EXPECT_EQ(tool->GetComponent<Rigidbody>()->mass(), 100.0f);
  EXPECT_TRUE(vehicle->deattaching.empty() && vehicle->task.empty());
  // Together with the next run this brackets the pause: still off after 1.9 s, on again by 2.1 s.
  Run(1.9f);
  EXPECT_FALSE(trigger->enabled()) << "not yet re-armed";
  Run(0.2f);
  EXPECT_TRUE(trigger->enabled());
  EXPECT_EQ(tool->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezeAll);
}

// Counts the physics steps that find a nudge due.
class Cart : public IJointAble {
 public:
  int nudges = 0;
  // Adds the flag before the base step runs, so the count does not depend on what that step does
  // to it.
  void JointFixedUpdate() override {
    nudges += stuck;
    IJointAble::JointFixedUpdate();
  }
};

TEST_F(Hitching, AJointedImplementKeepsItsHeadingHoldsHalfASecondAndWaitsBeforeHitchingAgain) {
  auto* go = new GameObject("Cart");
  // Yaw 10 differs from the vehicle's 30 and from the reversed 210, so keeping it cannot be
  // confused with being aligned.
  go->transform()->SetPositionAndRotation({2, 0.4f, -6}, Quaternion::Euler(0, 10, 0));
  go->AddComponent<Rigidbody>()->set_mass(400);
  go->AddComponent<BoxCollider>()->set_size({1.5f, 0.5f, 2});
  auto* trigger = Child(go, "HitchTrigger")->AddComponent<BoxCollider>();
  trigger->set_isTrigger(true);
  GameObject* eye = Child(go, "Drawbar");
  eye->transform()->set_localPosition({0, 0.2f, 1.6f});
  auto* cart = go->AddComponent<Cart>();
  cart->attachmentPoint = Ref<Transform>(eye->transform());
  cart->_Hukcolider = Ref<Collider>(trigger);
  Run(3.1f);
  ASSERT_TRUE(go->GetComponent<Rigidbody>()->isKinematic()) << "parked: frozen once armed";

  Vector3 before = go->transform()->eulerAngles();
  cart->Receiver(huk);
  EXPECT_TRUE(cart->isAttached);
  EXPECT_LT(Vector3::Distance(eye->transform()->position(), hook->position()), 1e-4f);
  EXPECT_LT(YawDiff(go->transform()->eulerAngles().y, before.y), 1e-3f) << "its own heading";
  EXPECT_NE(cart->_joint.Get(), nullptr);
  EXPECT_EQ(cart->attacher(), vehicle);
  EXPECT_FALSE(vehicle->deattaching.empty());
  // Twenty frames in, the body is still held; ten more bring it to 0.6 s, so the release must fall
  // between the two checks.
  Run(0.4f);
  EXPECT_TRUE(go->GetComponent<Rigidbody>()->isKinematic()) << "held for half a second";
  Run(0.2f);
  EXPECT_FALSE(go->GetComponent<Rigidbody>()->isKinematic());
  // Measured after the body is released, so it shows the joint holding the drawbar on the hook,
  // not just the initial placement.
  EXPECT_LT(cart->HitchGap(), 0.02f);

  vehicle->deattaching();
  EXPECT_FALSE(cart->isAttached);
  EXPECT_EQ(cart->attacher(), nullptr);
  Run(1.9f);
  EXPECT_FALSE(trigger->enabled()) << "no re-hitch for two seconds";
  Run(0.2f);
  EXPECT_TRUE(trigger->enabled());
  EXPECT_TRUE(go->GetComponent<Rigidbody>()->isKinematic());
}

TEST_F(Hitching, AStalledPullGetsANudgeAboutEverySecondOnlyWithThrottle) {
  for (float throttle : {1.0f, 0.0f}) {
    SCOPED_TRACE(throttle);
    auto* go = new GameObject("Cart");
    go->transform()->set_position({2, 0.4f, -6});
    go->AddComponent<Rigidbody>()->set_mass(400);
    go->AddComponent<BoxCollider>();
    auto* cart = go->AddComponent<Cart>();
    Transform* drawbar = Child(go, "Drawbar")->transform();
    drawbar->set_localPosition({0, 0, 1.6f});  // keeps the cart clear of the vehicle
    cart->attachmentPoint = Ref<Transform>(drawbar);
    Run(0.1f);
    // Fills in the hitch points by hand and calls Attach directly, without going through Receiver.
    cart->OthervehicleAttachmentPoint = AttachmentPoint::Collect(huk);
    cart->Attach();
    vehicle->set_throttleInput(throttle);
    // The vehicle is kinematic and never moves, so the whole run counts as a stall. At about one
    // nudge a second, 3.5 s allows two or three, depending on when the first falls.
    Run(3.5f);
    if (throttle > 0) {
      EXPECT_GE(cart->nudges, 2) << "a stall of 3.5 s";
      EXPECT_LE(cart->nudges, 3);
    } else {
      EXPECT_EQ(cart->nudges, 0);
    }
    // Removes the cart at once, so the next throttle value starts with a fresh one at the same
    // spot.
    Object::DestroyImmediate(go);
  }
}

TEST_F(Hitching, UnhitchingAWorkingDiskCultivatorLeavesItsPaintersOnButClearsItsWork) {
  auto* go = new GameObject("Disk");
  go->transform()->set_position({2, 0.4f, -7});
  go->AddComponent<Rigidbody>()->set_mass(600);
  go->AddComponent<BoxCollider>();
  GameObject* painter = Child(go, "Painter");
  Transform* drawbar = Child(go, "Drawbar")->transform();
  drawbar->set_localPosition({0, 0, 2});
  auto* disk = go->AddComponent<DiskCultivator>();
  disk->attachmentPoint = Ref<Transform>(drawbar);
  disk->Skiders.emplace_back(painter);
  Run(0.1f);
  EXPECT_FALSE(painter->activeSelf()) << "painters off at start";
  disk->Receiver(huk);
  ASSERT_FALSE(vehicle->task.empty()) << "its work toggle is the vehicle's";
  EXPECT_TRUE(vehicle->task());
  EXPECT_TRUE(painter->activeSelf());
  // Unlike the mounted tool above, whose toggle runs on unhitching, the cultivator has its work
  // flag cleared directly, so the painter it switched on stays on.
  vehicle->deattaching();
  EXPECT_FALSE(disk->isTask);
  EXPECT_TRUE(painter->activeSelf()) << "its toggle did not run";
  EXPECT_TRUE(vehicle->task.empty());
}

TEST_F(Hitching, OnlyAHookHitches) {
  auto* go = new GameObject("Cart");
  go->AddComponent<Rigidbody>();
  auto* cart = go->AddComponent<Cart>();
  // A bare collider, with neither the hook's tag nor an AttachmentPoint.
  Collider* other = (new GameObject("Post"))->AddComponent<BoxCollider>();
  cart->Receiver(other);
  EXPECT_FALSE(cart->isAttached);
  EXPECT_TRUE(vehicle->deattaching.empty());
}

TEST(Relays, ARelayPassesItsContactsOnAndPinsItsBody) {
  Engine engine;
  PhysicsWorld world;
  RegisterAll();
  auto* go = new GameObject("Relay");
  auto* rb = go->AddComponent<Rigidbody>();
  auto* relay = go->AddComponent<TriggerDetector>();
  // No frame has run yet, so adding the relay is enough to change the body. The body is added
  // first so that the relay finds it.
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
  Collider* c = (new GameObject("Other"))->AddComponent<BoxCollider>();
  std::vector<Collider*> got;
  relay->Enter.AddListener(Callable<void(Collider*)>([&](Collider* x) { got.push_back(x); }));
  relay->OnTriggerEnter(c);
  relay->OnTriggerExit(c);  // no handler for this one: nothing happens
  EXPECT_EQ(got, std::vector<Collider*>{c});
}

}  // namespace
