/*
 * Steps a physics world and compares how bodies move with figures worked out by hand. Most tests
 * build a few objects, change them through their components or transforms, advance a number of
 * steps and read the transform or velocity back. The figures rest on steps of 0.02 s and on ground
 * whose top is at height 0, so a unit box rests at 0.5. Together they cover resting, forces and
 * constraints, teleporting, how colliders attach to bodies as the hierarchy changes, kinematic
 * motion, layers, materials, triggers and gravity.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "physics_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Bodies dropped from half a metre come to rest on the ground at the height of their shape.
TEST_F(PhysicsTest, DroppedShapesRestAtTheirHeight) {
  Ground();
  // The rest height is half the shape's vertical extent: 0.5 for a unit box or sphere, 1.0 for the
  // upright capsule. Turning the box by 37 degrees about up or laying it on its side leaves that
  // extent unchanged.
  struct Case {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule
    Vector3 euler;
    float restHeight;
  } cases[] = {
      {"unit box", 0, {0, 0, 0}, 0.5f},
      {"box turned about up", 0, {0, 37, 0}, 0.5f},
      {"box on its side", 0, {0, 0, 90}, 0.5f},
      {"sphere", 1, {0, 0, 0}, 0.5f},
      {"upright capsule", 2, {0, 0, 0}, 1.0f},
  };
  std::vector<GameObject*> objs;
  float x = -20.0f;
  for (const Case& c : cases) {
    auto* go = new GameObject(c.name);
    go->transform()->set_position({x, c.restHeight + 0.5f, 0.0f});
    go->transform()->set_rotation(Quaternion::Euler(c.euler));
    // Five metres between neighbours keeps the shapes from touching one another.
    x += 5.0f;
    if (c.shape == 0) go->AddComponent<BoxCollider>();
    if (c.shape == 1) go->AddComponent<SphereCollider>();
    if (c.shape == 2) go->AddComponent<CapsuleCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(10.0f);
    // A capsule balanced on its round end could topple, and would then rest lower than the 1.0
    // expected.
    if (c.shape == 2) rb->set_constraints(RigidbodyConstraints::FreezeRotation);
    objs.push_back(go);
  }
  // 150 steps are 3 s, while the fall of half a metre takes about 0.32 s; the rest is time to
  // settle.
  Step(150);
  for (size_t i = 0; i < objs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(objs[i]->transform()->position().y, cases[i].restHeight, 0.02f);
    // Height alone could match a body that is merely passing through, so it must also be nearly
    // still.
    EXPECT_LT(objs[i]->GetComponent<Rigidbody>()->velocity().Magnitude(), 0.05f);
  }
}

}  // namespace

namespace {

// Makes a unit box without gravity, so its velocity changes only through what a test applies to
// it.
GameObject* FreeBox(const char* name, const Vector3& pos, float mass) {
  auto* go = new GameObject(name);
  go->transform()->set_position(pos);
  go->AddComponent<BoxCollider>();
  auto* rb = go->AddComponent<Rigidbody>();
  rb->set_mass(mass);
  rb->set_useGravity(false);
  return go;
}

// With 10 applied to 2 kg, Force gives 10 / 2 * 0.02 = 0.1 m/s, Acceleration 0.2, Impulse 5 and
// VelocityChange 10. Only the first two depend on the step length, and only Force and Impulse on
// the mass.
TEST_F(PhysicsTest, ForceModesScaleByMassAndStepOrNot) {
  struct Case {
    ForceMode mode;
    float expected;  // m/s after one step of a 2 kg body pushed with 10
  } cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // z is advanced before use, so the bodies sit at 5, 10, 15 and 20 and drift along x in
    // separate lanes.
    auto* go = FreeBox("b", {0, 5, z += 5.0f}, 2.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
    // Nothing is applied before this second step, so a force that was not cleared would show up as
    // extra speed.
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << "a force acts for one step only";
  }
}

TEST_F(PhysicsTest, TorqueAndForceAtPointTurnAboutTheCentreOfMass) {
  auto* go = FreeBox("b", {0, 5, 0}, 4.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_angularDrag(0.0f);
  // Lowers the centre of mass below the box's middle: 5 - 0.4 = 4.6. A push through the object's
  // origin would now turn it.
  rb->set_centerOfMass({0, -0.4f, 0});
  ExpectNear(rb->worldCenterOfMass(), {0, 4.6f, 0}, 1e-5f);
  // Through the centre of mass: no turn.
  rb->AddForceAtPosition({0, 0, 100}, rb->worldCenterOfMass(), ForceMode::Impulse);
  Step();
  EXPECT_LT(rb->angularVelocity().Magnitude(), 1e-4f);
  // An impulse of 100 on 4 kg gives 25 m/s.
  EXPECT_NEAR(rb->velocity().z, 25.0f, 1e-3f);
  // Above it: a turn about +X (forward push on the top tips it forward).
  rb->set_velocity(Vector3::zero());
  // The arm (0, 1, 0) crossed with the push (0, 0, 10) gives (10, 0, 0), hence the turn about +X.
  // Linear velocity was cleared first so that the earlier push doesn't add to this one.
  rb->AddForceAtPosition({0, 0, 10}, rb->worldCenterOfMass() + Vector3{0, 1, 0}, ForceMode::Impulse);
  Step();
  EXPECT_GT(rb->angularVelocity().x, 0.1f);
  // Taken after the step, since the centre of mass has moved. The velocity at a point is the
  // linear velocity plus the spin crossed with the arm to that point.
  Vector3 p = rb->worldCenterOfMass() + Vector3{1, 0, 0};
  Vector3 expected = rb->velocity() + Vector3::Cross(rb->angularVelocity(), p - rb->worldCenterOfMass());
  ExpectNear(rb->GetPointVelocity(p), expected, 1e-4f);
}

TEST_F(PhysicsTest, FreezesHoldAgainstForces) {
  using RC = RigidbodyConstraints;
  // positionHeld lists x, y and z in that order. Axes marked false are required to move, so
  // freezing too much fails as surely as freezing too little.
  struct Case {
    const char* name;
    RC freeze;
    bool positionHeld[3];
    bool rotationHeld;
  } cases[] = {
      {"position x", RC::FreezePositionX, {true, false, false}, false},
      {"position y and z", RC::FreezePositionY | RC::FreezePositionZ, {false, true, true}, false},
      {"all position", RC::FreezePosition, {true, true, true}, false},
      {"all rotation", RC::FreezeRotation, {false, false, false}, true},
      {"everything", RC::FreezeAll, {true, true, true}, true},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* go = FreeBox(c.name, {x += 10.0f, 20, 0}, 5.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    // FreeBox turned gravity off; it is wanted here so that a frozen y has to hold against it too.
    rb->set_useGravity(true);
    rb->set_constraints(c.freeze);
    Vector3 p0 = go->transform()->position();
    Quaternion q0 = go->transform()->rotation();
    // Forces last a single step, so they are applied again before each one.
    for (int i = 0; i < 40; ++i) {
      rb->AddForce({300, 200, -250});
      rb->AddTorque({80, -60, 40});
      // Pushing half a metre above the centre adds a turn about x. Along z it leaves -250 + 200 =
      // -50, still enough to move a free 5 kg body well past 0.1 m in 0.8 s.
      rb->AddForceAtPosition({0, 0, 200}, go->transform()->position() + Vector3{0, 0.5f, 0});
      Step();
    }
    Vector3 p = go->transform()->position();
    for (int k = 0; k < 3; ++k) {
      if (c.positionHeld[k]) EXPECT_NEAR(p[k], p0[k], 1e-4f) << "axis " << k;
      else EXPECT_GT(std::fabs(p[k] - p0[k]), 0.1f) << "axis " << k;
    }
    float turned = Quaternion::Angle(q0, go->transform()->rotation());
    if (c.rotationHeld) EXPECT_LT(turned, 1e-2f);
    else EXPECT_GT(turned, 1.0f);
  }
}

// The frozen axis gets the larger torque, 5 against 2, so a spin near zero about y can only come
// from the freeze. The x axis must keep turning.
TEST_F(PhysicsTest, SingleRotationFreezeKeepsThatAxis) {
  auto* go = FreeBox("b", {0, 5, 0}, 1.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_constraints(RigidbodyConstraints::FreezeRotationY);
  for (int i = 0; i < 30; ++i) {
    rb->AddTorque({0, 5, 0});
    rb->AddTorque({2, 0, 0});
    Step();
  }
  EXPECT_NEAR(rb->angularVelocity().y, 0.0f, 1e-5f);
  EXPECT_GT(std::fabs(rb->angularVelocity().x), 0.1f);
}

// Game code spawns vehicles by setting their transform; the body must land where it was put.
TEST_F(PhysicsTest, DynamicBodyTeleportedByCodeLandsWhereItWasPut) {
  Ground();
  auto* go = Solid("crate", {0, 0.5f, 0}, 10.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  // Lets the body settle first, so the move below has to override a position the simulation
  // already holds.
  Step(30);
  go->transform()->set_position({12, 2, -7});
  go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  Step();
  EXPECT_NEAR(go->transform()->position().x, 12.0f, 1e-3f);
  EXPECT_NEAR(go->transform()->position().z, -7.0f, 1e-3f);
  // One step of falling covers only about 0.004 m, so the crate should still be just under 2.
  EXPECT_GT(go->transform()->position().y, 1.9f) << "it starts falling from where it was put";
  Step(100);
  ExpectNear(go->transform()->position(), {12, 0.5f, -7}, 0.02f);
  EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1.0f);
  // Placing the body itself works the same way.
  rb->set_position({-4, 3, 4});
  // The drop from 3 to 0.5 takes about 0.7 s of these 2.4 s.
  Step(120);
  ExpectNear(go->transform()->position(), {-4, 0.5f, 4}, 0.02f);
}

TEST_F(PhysicsTest, BodyPlacedInTheFrameItIsCreatedStartsThere) {
  Ground();
  auto* go = new GameObject("spawned");
  go->AddComponent<BoxCollider>();
  go->AddComponent<Rigidbody>();
  go->transform()->set_position({3, 0.5f, 3});  // after the components, before any step
  // A body started from the position it had when the component was added would end up at the wrong
  // x and z.
  Step(20);
  ExpectNear(go->transform()->position(), {3, 0.5f, 3}, 0.02f);
}

// Builds Cart, Wing and Rider as a chain. The wing has no body and joins the cart's; the rider's
// own body is nearer than the cart's and wins for its collider.
TEST_F(PhysicsTest, ChildCollidersJoinTheNearestBodyAbove) {
  Ground();
  auto* cart = new GameObject("Cart");
  cart->transform()->set_position({0, 2, 0});
  auto* body = cart->AddComponent<Rigidbody>();
  body->set_mass(50.0f);
  auto* wing = new GameObject("Wing");
  wing->transform()->SetParent(cart->transform(), false);
  wing->transform()->set_localPosition({2, 0, 0});
  auto* wingBox = wing->AddComponent<BoxCollider>();
  auto* rider = new GameObject("Rider");  // a body of its own inside the cart's hierarchy
  rider->transform()->SetParent(wing->transform(), false);
  rider->transform()->set_localPosition({0, 3, 0});
  auto* riderBox = rider->AddComponent<SphereCollider>();
  auto* riderBody = rider->AddComponent<Rigidbody>();
  Step();
  EXPECT_EQ(wingBox->attachedRigidbody(), body);
  EXPECT_EQ(riderBox->attachedRigidbody(), riderBody);
  // The cart rests on its single off-centre collider; its centre of mass follows it.
  ExpectNear(body->worldCenterOfMass(), wing->transform()->position(), 1e-3f);
  Step(150);
  // The cart's only collider is the wing's box, so it is the wing and not the cart that rests at
  // half a box height.
  EXPECT_NEAR(wing->transform()->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(wing->transform()->position().x, 2.0f, 0.05f);
}

// A mounted implement gives up its body and rides on the vehicle's; dismounted it gets a new one.
TEST_F(PhysicsTest, BodyRemovedAndAddedAtRunTime) {
  Ground();
  auto* vehicle = Solid("Vehicle", {0, 0.5f, 0}, 2000.0f);
  // The longer box puts the vehicle's rear at z = -2, where the mount point sits.
  vehicle->GetComponent<BoxCollider>()->set_size({2, 1, 4});
  auto* vehicleBody = vehicle->GetComponent<Rigidbody>();
  auto* mount = new GameObject("Mount");
  mount->transform()->SetParent(vehicle->transform(), false);
  mount->transform()->set_localPosition({0, 0.5f, -2});
  auto* implement = Solid("Implement", {0, 0.5f, -8}, 100.0f);
  auto* implementBox = implement->GetComponent<BoxCollider>();
  Step(20);
  EXPECT_EQ(implementBox->attachedRigidbody(), implement->GetComponent<Rigidbody>());

  // Mount: child of the mount point, body destroyed.
  implement->transform()->SetParent(mount->transform());
  // Set after parenting, so it is relative to the mount. The box ends up with its underside 1 m
  // above the ground and half a metre behind the vehicle, touching neither.
  implement->transform()->set_localPosition({0, 0.5f, -1});
  Object::Destroy(implement->GetComponent<Rigidbody>());
  Step();
  EXPECT_EQ(implementBox->attachedRigidbody(), vehicleBody);
  // Only the vehicle's body is left; the ground doesn't count as one.
  EXPECT_EQ(world.GetStats().bodies, 1u);
  vehicleBody->set_velocity({0, 0, 3});
  Step(20);
  // The mount's -2 and the implement's -1 add up to -3.
  EXPECT_NEAR(implement->transform()->position().z - vehicle->transform()->position().z, -3.0f, 0.02f)
      << "the implement moves rigidly with the vehicle";
  // At 3 m/s the 0.4 s would cover 1.2 m without friction, so the bound leaves room for the
  // slowdown.
  EXPECT_GT(vehicle->transform()->position().z, 0.5f);

  // Dismount: no parent, a new 100 kg body of its own.
  implement->transform()->SetParent(nullptr);
  auto* fresh = implement->AddComponent<Rigidbody>();
  fresh->set_mass(100.0f);
  Step();
  EXPECT_EQ(implementBox->attachedRigidbody(), fresh);
  EXPECT_EQ(world.GetStats().bodies, 2u);
  Step(100);
  EXPECT_NEAR(implement->transform()->position().y, 0.5f, 0.02f) << "it falls onto the ground by itself";
}

TEST_F(PhysicsTest, DisabledBodyLeavesItsColliderStaticUntilEnabled) {
  Ground();
  auto* go = Solid("crate", {0, 3, 0}, 1.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_enabled(false);
  // An active body would fall about 1.8 m in these 0.6 s; the disabled one must hang where it is,
  // even with nothing under it.
  Step(30);
  EXPECT_NEAR(go->transform()->position().y, 3.0f, 1e-5f);
  EXPECT_EQ(go->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  // Enabling has to attach the collider again, or the crate would stay in the air.
  rb->set_enabled(true);
  Step(100);
  EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, KinematicBodyMovedByCodePushesWithoutBeingPushed) {
  Ground();
  auto* pusher = Solid("Pusher", {-2, 0.5f, 0}, 10.0f);
  auto* prb = pusher->GetComponent<Rigidbody>();
  prb->set_isKinematic(true);
  auto* crate = Solid("Crate", {0, 0.5f, 0}, 1.0f);
  Step(5);
  for (int i = 0; i < 50; ++i) {
    // Each call covers one step: 0.04 m in 0.02 s is 2 m/s, and 50 of them take the pusher from -2
    // to 0.
    prb->MovePosition(pusher->transform()->position() + Vector3{0.04f, 0, 0});
    Step();
  }
  EXPECT_NEAR(pusher->transform()->position().x, 0.0f, 1e-3f) << "kinematic: moved exactly as told";
  // The crate was pushed ahead until its back met the pusher's front (0.5).
  EXPECT_NEAR(crate->transform()->position().x, 1.0f, 0.06f);
  // Gravity and the contact with the crate must not shift a kinematic body's height either.
  EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f);
}

// Both boxes drop onto the same ground, and only the one on layer 8 may fall through it. The pair
// is set as (8, 9) and read as (9, 8), so the order of the layers must not matter.
TEST_F(PhysicsTest, IgnoredLayerPairsPassThrough) {
  auto* ground = Ground();
  ground->layer = 9;
  auto* ghost = Solid("ghost", {0, 1, 0}, 1.0f);
  ghost->layer = 8;
  auto* solid = Solid("solid", {3, 1, 0}, 1.0f);
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Step(60);
  EXPECT_LT(ghost->transform()->position().y, -2.0f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, SpinIsClampedToTheBodysMaximum) {
  auto* go = FreeBox("spinner", {0, 5, 0}, 1.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_maxAngularVelocity(3.0f);
  // Asks for a spin far above the limit of 3 in a single step; the result must be cut to the limit
  // and not refused.
  rb->AddTorque({0, 1000, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_NEAR(rb->angularVelocity().Magnitude(), 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, NonFiniteInputIsRefusedWithAWarning) {
  auto* go = FreeBox("b", {0, 5, 0}, 1.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  int warnings = 0;
  // Adds one for each warning and nothing for other levels. The sink refers to a local variable,
  // so it must be removed before the test returns.
  int sink = Log::AddSink([&](LogLevel l, const std::string&) { warnings += l == LogLevel::Warning; });
  float nan = std::nanf("");
  rb->set_mass(nan);
  // A finite but negative mass is refused as well, which makes four bad calls and four warnings.
  rb->set_mass(-1.0f);
  rb->set_velocity({nan, 0, 0});
  rb->AddForce({0, nan, 0});
  Log::RemoveSink(sink);
  // Steps the world so that a bad value that slipped through would reach the position. The mass
  // must still be the 1 kg given at creation.
  Step(3);
  EXPECT_EQ(warnings, 4);
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_TRUE(go->transform()->position().IsFinite());
}

}  // namespace

namespace {

// Uses one friction value for both the static and the sliding case, and one combine mode for both
// friction and bounce.
std::shared_ptr<PhysicMaterial> Material(const char* name, float friction, float bounce,
                                         PhysicMaterialCombine combine = PhysicMaterialCombine::Average) {
  auto m = std::make_shared<PhysicMaterial>(name);
  m->dynamicFriction = m->staticFriction = friction;
  m->bounciness = bounce;
  m->frictionCombine = m->bounceCombine = combine;
  return m;
}

// A box sliding at 5 m/s stops in v^2 / (2 mu g) with mu from both surfaces' materials.
TEST_F(PhysicsTest, MaterialsSetTheSlidingDistance) {
  auto* ground = Ground();
  ground->GetComponent<BoxCollider>()->set_sharedMaterial(Material("ground", 0.6f, 0));
  // The ground has friction 0.6 and mode Average. The pairs give (0.2 + 0.6) / 2 = 0.4, the
  // smaller 0.2, the larger 0.8 and 0.5 * 0.6 = 0.3; in the last three the sled's mode has to win
  // over the ground's.
  struct Case {
    const char* name;
    float friction;
    PhysicMaterialCombine combine;
    float mu;  // what the pair should use
  } cases[] = {
      {"average", 0.2f, PhysicMaterialCombine::Average, 0.4f},
      {"minimum wins over average", 0.2f, PhysicMaterialCombine::Minimum, 0.2f},
      {"maximum wins over everything", 0.8f, PhysicMaterialCombine::Maximum, 0.8f},
      {"multiply", 0.5f, PhysicMaterialCombine::Multiply, 0.3f},
  };
  float z = -40.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Solid("Sled", {-20, 0.5f, z += 10.0f}, 5.0f);
    box->GetComponent<BoxCollider>()->set_sharedMaterial(Material(c.name, c.friction, 0, c.combine));
    // Settles the sled on the ground first, so that friction acts from the start of the slide.
    Step(10);
    box->GetComponent<Rigidbody>()->set_velocity({5, 0, 0});
    // The longest slide, with mu 0.2, stops after 5 / (0.2 * 9.81), about 2.5 s, so 5 s is enough
    // for every case.
    Step(250);
    // For example, mu 0.4 gives 25 / 7.848, about 3.2 m, and mu 0.2 twice that.
    float expected = 25.0f / (2.0f * c.mu * 9.81f);
    EXPECT_NEAR(box->transform()->position().x + 20.0f, expected, expected * 0.15f);
  }
}

TEST_F(PhysicsTest, BouncinessSendsABallBackUp) {
  auto* ground = Ground();
  ground->GetComponent<BoxCollider>()->set_sharedMaterial(Material("hard", 0.5f, 0.0f));
  auto* dead = Solid<SphereCollider>("Dead", {-2, 3, 0}, 1.0f);
  auto* lively = Solid<SphereCollider>("Lively", {2, 3, 0}, 1.0f);
  // Maximum makes the pair use 0.9 although the ground's own bounciness is 0.
  lively->GetComponent<SphereCollider>()->set_sharedMaterial(Material("rubber", 0.5f, 0.9f, PhysicMaterialCombine::Maximum));
  float deadTop = 0.0f, livelyTop = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Step();
    // The fall of 2.5 m takes about 36 steps, so from step 46 on the highest point belongs to the
    // rebound and not to the drop.
    if (i > 45) {
      deadTop = std::max(deadTop, dead->transform()->position().y);
      livelyTop = std::max(livelyTop, lively->transform()->position().y);
    }
  }
  EXPECT_LT(deadTop, 0.6f) << "no bounce";
  EXPECT_GT(livelyTop, 1.5f) << "back up most of the way";
}

// Both colliders are triggers and the tile has no body, yet entering and leaving must each be
// reported once, because the implement carries a body, even a kinematic one.
TEST_F(PhysicsTest, TriggerOnABodyOverStaticTriggers) {
  Trigger("Tile", {0, 0.1f, 0}, {1, 0.2f, 1});
  auto* implement = new GameObject("Implement");
  implement->transform()->set_position({0, 0.3f, 0});
  auto* work = implement->AddComponent<BoxCollider>();
  work->set_size({0.5f, 0.4f, 0.5f});
  work->set_isTrigger(true);
  implement->AddComponent<Rigidbody>()->set_isKinematic(true);
  auto* log = implement->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"Enter:Tile"}));
  implement->GetComponent<Rigidbody>()->MovePosition({3, 0.3f, 0});
  Step();
  // The earlier Enter must not appear again; the list holds only what happened since the last
  // Take.
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"Exit:Tile"}));
}

}  // namespace

namespace {

TEST_F(PhysicsTest, GravityIsReadAtEveryStep) {
  auto* go = Solid<SphereCollider>("Ball", {0, 50, 0}, 1.0f);
  auto* rb = go->GetComponent<Rigidbody>();
  Step(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 0.01f);
  // Changed between steps, with the ball in flight. The downward speed of 1.962 m/s must stay as
  // it is, while z gains 2 * 0.2 = 0.4.
  Physics::gravity = {0, 0, 2};
  Step(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 0.01f) << "no more pull downward";
  EXPECT_NEAR(rb->velocity().z, 0.4f, 0.01f);
  // Gravity is shared by the whole program, so it is put back for whatever runs next.
  Physics::gravity = {0, -9.81f, 0};
}

}  // namespace
