#include <algorithm>

#include "physics_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

using Lines = std::vector<std::string>;

// The messages from a log collapsed into runs: {"Enter:Zone", "Stay:Zone x29", "Exit:Zone"}.
Lines Runs(const Lines& lines) {
  Lines out;
  size_t i = 0;
  while (i < lines.size()) {
    size_t j = i;
    while (j < lines.size() && lines[j] == lines[i]) ++j;
    out.push_back(j - i == 1 ? lines[i] : lines[i] + " x" + std::to_string(j - i));
    i = j;
  }
  return out;
}

class Contacts : public PhysicsTest {
 protected:
  // A 1 m box gliding along +X at `speed` (gravity off), starting at x = `from`.
  GameObject* Mover(const char* name, float from, float speed) {
    auto* go = Solid(name, {from, 1, 0}, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_velocity({speed, 0, 0});
    return go;
  }
};

TEST_F(Contacts, TriggerEnterStayExitForABodyPassingThrough) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", -3.0f, 5.0f);  // 0.1 m per step: touches from x = -1.5 to 1.5
  auto* moverLog = mover->AddComponent<ContactLog>();
  Step(80);
  Lines runs = Runs(zoneLog->Take());
  ASSERT_EQ(runs.size(), 3u) << testing::PrintToString(runs);
  EXPECT_EQ(runs[0], "Enter:Mover");
  EXPECT_TRUE(runs[1].rfind("Stay:Mover x", 0) == 0);
  int stays = std::stoi(runs[1].substr(12));
  EXPECT_NEAR(stays, 29, 1);
  EXPECT_EQ(runs[2], "Exit:Mover");
  EXPECT_EQ(Runs(moverLog->Take()), (Lines{"Enter:Zone", runs[1].replace(5, 5, "Zone"), "Exit:Zone"}));
}

TEST_F(Contacts, BodyThatStopsInsideStaysWithoutExit) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* log = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", -3.0f, 5.0f);
  Step(25);  // now at x = -0.5, well inside
  mover->GetComponent<Rigidbody>()->set_velocity(Vector3::zero());
  Step(100);
  Lines runs = Runs(log->Take());
  ASSERT_EQ(runs.size(), 2u) << testing::PrintToString(runs);
  EXPECT_EQ(runs[0], "Enter:Mover");
  EXPECT_TRUE(runs[1].rfind("Stay:Mover x", 0) == 0);
}

TEST_F(Contacts, MessagesReachColliderAndBodyObjectsOnceEach) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  // A body whose collider sits on a child, both with listeners...
  auto* cart = new GameObject("Cart");
  cart->transform()->set_position({-0.6f, 1, 0});
  auto* body = cart->AddComponent<Rigidbody>();
  body->set_useGravity(false);
  auto* cartLog = cart->AddComponent<ContactLog>();
  auto* arm = new GameObject("Arm");
  arm->transform()->SetParent(cart->transform(), false);
  arm->AddComponent<BoxCollider>();
  auto* armLog = arm->AddComponent<ContactLog>();
  // ...and a body whose collider is on its own object: one message, not two.
  auto* ball = Solid<SphereCollider>("Ball", {0.6f, 1, 0}, 1.0f);
  ball->GetComponent<Rigidbody>()->set_useGravity(false);
  auto* ballLog = ball->AddComponent<ContactLog>();
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(cartLog->Take(), (Lines{"Enter:Zone"}));
  EXPECT_EQ(armLog->Take(), (Lines{"Enter:Zone"}));
  EXPECT_EQ(ballLog->Take(), (Lines{"Enter:Zone"}));
  Lines z = zoneLog->Take();
  std::sort(z.begin(), z.end());
  EXPECT_EQ(z, (Lines{"Enter:Arm", "Enter:Ball"}));
}

TEST_F(Contacts, DeactivatingAnObjectInsideATriggerReportsExit) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* log = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", 0.0f, 0.0f);
  Step(3);
  log->Take();
  mover->SetActive(false);
  EXPECT_EQ(log->Take(), (Lines{"Exit:Mover"})) << "at once, while the collider can still be named";
  Step(5);
  EXPECT_TRUE(log->Take().empty());
  mover->SetActive(true);
  Step(2);
  EXPECT_EQ(log->Take(), (Lines{"Enter:Mover", "Stay:Mover"}));
}

TEST_F(Contacts, DisablingOnlyTheColliderReportsExitToBothSides) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", 0.0f, 0.0f);
  auto* moverLog = mover->AddComponent<ContactLog>();
  Step(2);
  zoneLog->Take();
  moverLog->Take();
  mover->GetComponent<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(zoneLog->Take(), (Lines{"Exit:Mover"}));
  EXPECT_EQ(moverLog->Take(), (Lines{"Exit:Zone"}));
}

TEST_F(Contacts, DestroyedColliderInsideATriggerGivesTheOtherSideAnExit) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* log = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", 0.0f, 0.0f);
  Step(2);
  log->Take();
  Object::Destroy(mover);
  Step();  // destruction happens at the end of this frame
  EXPECT_EQ(log->Take(), (Lines{"Stay:Mover", "Exit:Mover"}));
  Step(3);
  EXPECT_TRUE(log->Take().empty());
  EXPECT_EQ(world.GetStats().touchingPairs, 0u);
}

// A listener that destroys things while the world is still delivering this step's messages.
class Wrecker : public Behaviour {
 public:
  Behaviour* victim = nullptr;
  GameObject* victimObject = nullptr;
  bool destroySelf = false;
  int* calls = nullptr;
  void OnTriggerStay(Collider*) override {
    if (calls) ++*calls;
    if (victim) Object::DestroyImmediate(victim);
    victim = nullptr;
    if (victimObject) Object::DestroyImmediate(victimObject);
    victimObject = nullptr;
    if (destroySelf) Object::Destroy(this);
  }
};

TEST_F(Contacts, DestroyingListenersInsideATriggerIsSafe) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* first = zone->AddComponent<Wrecker>();
  Lines heard;
  auto* second = zone->AddComponent<ContactLog>();
  second->also = &heard;
  auto* mover = Mover("Mover", 0.0f, 0.0f);
  int selfCalls = 0;
  auto* self = mover->AddComponent<Wrecker>();
  self->destroySelf = true;
  self->calls = &selfCalls;
  Ref<Wrecker> selfRef(self);
  auto* other = Mover("Other", 0.2f, 0.0f);
  Step(2);
  EXPECT_EQ(heard, (Lines{"Enter:Mover", "Enter:Other", "Stay:Mover", "Stay:Other"}));
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(selfRef.Get(), nullptr) << "the mover's listener destroyed itself at the end of that frame";
  // The first listener removes the second at once, in its first stay of the step: the second
  // hears nothing more, not even the stays still queued for it.
  heard.clear();
  first->victim = second;
  Step(3);
  EXPECT_TRUE(heard.empty()) << testing::PrintToString(heard);
  EXPECT_EQ(selfCalls, 1);
  // An object removed outright by a handler while messages for it are still queued.
  first->victimObject = other;
  Step(3);
  EXPECT_EQ(world.GetStats().touchingPairs, 1u);
}

TEST_F(Contacts, CollisionMessagesCarryTheImpact) {
  Ground();
  auto* ball = Solid<SphereCollider>("Ball", {0, 1.5f, 0}, 2.0f);
  auto* log = ball->AddComponent<ContactLog>();
  Step(60);
  Lines runs = Runs(log->Take());
  ASSERT_GE(runs.size(), 2u) << testing::PrintToString(runs);
  EXPECT_EQ(runs[0], "CEnter:Ground");
  EXPECT_TRUE(runs[1].rfind("CStay:Ground", 0) == 0);
  ASSERT_EQ(log->collisions.size(), 1u);
  const Collision& c = log->collisions[0];
  EXPECT_EQ(c.collider.Get()->gameObject()->name, "Ground");
  EXPECT_EQ(c.rigidbody.Get(), nullptr) << "the ground has no body";
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f) << "from the ground toward the ball";
  EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.1f) << "the first step of contact sinks in a little";
  // Falling 1 m: about 4.4 m/s at impact; the ground moves up relative to the ball.
  EXPECT_NEAR(c.relativeVelocity.y, 4.4f, 0.3f);
  EXPECT_GT(c.impulse.y, 0.0f);
  ball->transform()->set_position({0, 5, 0});
  Step();
  EXPECT_EQ(log->Take(), (Lines{"CExit:Ground"}));
}

TEST_F(Contacts, CollisionBetweenTwoBodiesReachesBoth) {
  auto* a = Solid("A", {-1, 1, 0}, 1.0f);
  auto* b = Solid("B", {1, 1, 0}, 1.0f);
  for (auto* go : {a, b}) go->GetComponent<Rigidbody>()->set_useGravity(false);
  a->GetComponent<Rigidbody>()->set_velocity({2, 0, 0});
  auto* la = a->AddComponent<ContactLog>();
  auto* lb = b->AddComponent<ContactLog>();
  Step(30);
  ASSERT_EQ(la->collisions.size(), 1u);
  ASSERT_EQ(lb->collisions.size(), 1u);
  EXPECT_EQ(la->collisions[0].rigidbody.Get(), b->GetComponent<Rigidbody>());
  EXPECT_NEAR(la->collisions[0].GetContact(0).normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(lb->collisions[0].GetContact(0).normal.x, 1.0f, 1e-3f);
  EXPECT_NEAR(la->collisions[0].relativeVelocity.x, -2.0f, 0.05f);
  EXPECT_NEAR(lb->collisions[0].relativeVelocity.x, 2.0f, 0.05f);
}

TEST_F(Contacts, TriggerOnABodyMeetsStaticSolidsAndOtherTriggers) {
  auto* hurdle = Solid("Hurdle", {0, 1, 0});
  auto* sensor = new GameObject("Sensor");
  sensor->transform()->set_position({0, 1, 1.2f});
  auto* box = sensor->AddComponent<BoxCollider>();
  box->set_size({1, 1, 2});
  box->set_isTrigger(true);
  sensor->AddComponent<Rigidbody>()->set_isKinematic(true);
  auto* log = sensor->AddComponent<ContactLog>();
  // A second kinematic trigger overlapping the first.
  auto* hook = new GameObject("Hook");
  hook->transform()->set_position({0, 1, 2.5f});
  auto* hookBox = hook->AddComponent<SphereCollider>();
  hookBox->set_isTrigger(true);
  hook->AddComponent<Rigidbody>()->set_isKinematic(true);
  auto* hookLog = hook->AddComponent<ContactLog>();
  Step();
  Lines l = log->Take();
  std::sort(l.begin(), l.end());
  EXPECT_EQ(l, (Lines{"Enter:Hook", "Enter:Hurdle"}));
  EXPECT_EQ(hookLog->Take(), (Lines{"Enter:Sensor"}));
  EXPECT_TRUE(hurdle->GetComponent<BoxCollider>()->attachedRigidbody() == nullptr);
  // Moved away by code: both end.
  sensor->transform()->set_position({10, 1, 0});
  Step();
  l = log->Take();
  std::sort(l.begin(), l.end());
  EXPECT_EQ(l, (Lines{"Exit:Hook", "Exit:Hurdle"}));
}

TEST_F(Contacts, StaticTriggerMovedByCodeIsFollowed) {
  auto* resting = Mover("Crate", 0.0f, 0.0f);
  auto* log = resting->AddComponent<ContactLog>();
  auto* zone = Trigger("Zone", {10, 1, 0}, {2, 2, 2});
  Step(2);
  EXPECT_TRUE(log->Take().empty());
  zone->transform()->set_position({0, 1, 0});
  Physics::SyncTransforms();
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Enter:Zone"}));
  // Moved back without asking: noticed by the world's own checks within a few steps.
  zone->transform()->set_position({10, 1, 0});
  Step(3);
  Lines l = log->Take();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "Exit:Zone");
}

TEST_F(Contacts, IgnoredLayersReportNoTrigger) {
  auto* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  zone->layer = 12;
  auto* log = zone->AddComponent<ContactLog>();
  auto* mover = Mover("Mover", 0.0f, 0.0f);
  mover->layer = 13;
  Physics::IgnoreLayerCollision(12, 13);
  Step(2);
  EXPECT_TRUE(log->Take().empty());
}

TEST_F(Contacts, ManyStaticTriggersOnlyNearOnesReport) {
  // A field of 40 x 40 tiles of 1 m; a 1 m box resting on tile (3, 4) touches only it.
  std::vector<GameObject*> tiles;
  for (int x = 0; x < 40; ++x)
    for (int z = 0; z < 40; ++z) {
      std::string name = "Tile " + std::to_string(x) + "," + std::to_string(z);
      tiles.push_back(Trigger(name.c_str(), {x + 0.5f, 0.1f, z + 0.5f}, {0.96f, 0.2f, 0.96f}));
    }
  auto* crate = Mover("Crate", 3.5f, 0.0f);
  crate->transform()->set_position({3.5f, 0.6f, 4.5f});
  auto* log = crate->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Enter:Tile 3,4"}));
  EXPECT_EQ(world.GetStats().staticTriggers, 1600u);
  EXPECT_EQ(world.GetStats().staticColliders, 0u);
}

}  // namespace
