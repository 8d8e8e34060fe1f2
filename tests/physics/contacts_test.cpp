#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "engine/physics/geometry.h"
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
  // A field tile of 1 m, 0.2 m tall, centred at (x, z).
  GameObject* Tile(const char* name, float x, float z) { return Trigger(name, {x, 0.1f, z}, {0.96f, 0.2f, 0.96f}); }
  // A crate half a metre across standing still on the ground at (x, z).
  GameObject* Crate(float x, float z) {
    auto* crate = Mover("Crate", x, 0.0f);
    crate->transform()->set_position({x, 0.6f, z});
    crate->transform()->set_localScale({0.5f, 1.0f, 0.5f});
    return crate;
  }
  // Tiles A at x 0.5 and B at x 1.5, and a crate settled on A that nobody hears yet.
  struct TwoTiles {
    GameObject* a;
    GameObject* b;
    GameObject* crate;
  };
  TwoTiles CrateOnTileA() {
    TwoTiles t{Tile("Tile A", 0.5f, 0.5f), Tile("Tile B", 1.5f, 0.5f), Crate(0.5f, 0.5f)};
    Step(5);
    return t;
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

TEST_F(Contacts, StaticsAmongThousandsMovedByCodeAreFollowedAtTheNextStep) {
  // A field of 40 x 40 tiles, and beside it a listening crate for each case. A far tile (or
  // the object holding it) is moved under that crate by code, without asking the world to look.
  enum Move { OneTile, ItsHolder, TileThenDestroyed, TileTwice };
  std::vector<GameObject*> holders, far;
  for (int i = 0; i < 4; ++i) holders.push_back(new GameObject("Holder"));
  for (int x = 0; x < 40; ++x)
    for (int z = 0; z < 40; ++z) {
      std::string name = "Tile " + std::to_string(x) + "," + std::to_string(z);
      auto* t = Tile(name.c_str(), x + 0.5f, z + 0.5f);
      if (z == 35 && x >= 30 && x < 34) {
        far.push_back(t);
        t->transform()->SetParent(holders[static_cast<size_t>(x - 30)]->transform());
      }
    }
  Step(3);
  for (Move move : {OneTile, ItsHolder, TileThenDestroyed, TileTwice}) {
    SCOPED_TRACE(static_cast<int>(move));
    auto i = static_cast<size_t>(move);
    Vector3 spot{-5.0f, 0.1f, 5.0f + 10.0f * static_cast<float>(i)};
    auto* crate = Mover("Crate", spot.x, 0.0f);
    crate->transform()->set_position(spot + Vector3{0, 0.5f, 0});
    auto* log = crate->AddComponent<ContactLog>();
    Step(2);
    ASSERT_TRUE(log->Take().empty());
    std::string name = far[i]->name;
    Vector3 home = far[i]->transform()->position();
    if (move == ItsHolder) holders[i]->transform()->set_position(spot - home);
    else far[i]->transform()->set_position(spot);
    if (move == TileThenDestroyed) Object::DestroyImmediate(far[i]);
    Step();
    EXPECT_EQ(log->Take(), move == TileThenDestroyed ? Lines{} : Lines{"Enter:" + name});
    if (move != TileTwice) continue;
    far[i]->transform()->set_position(home);
    Step();
    EXPECT_EQ(log->Take(), (Lines{"Exit:" + name}));
  }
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

// A body wandering over a field of static triggers (turning, sliding, now and then jumping)
// hears of exactly the triggers its shape overlaps, step by step, whichever side listens.
TEST_F(Contacts, WanderingBodyHearsExactlyTheTriggersItOverlaps) {
  using physics_detail::Overlap;
  using physics_detail::WorldShape;
  struct Case {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule
    bool bodyListens;
  } cases[] = {{"box, the body listens", 0, true},
               {"box, the tiles listen", 0, false},
               {"sphere", 1, true},
               {"capsule", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Tiles of a few sizes and heights, every third turned about the vertical.
    std::vector<GameObject*> tiles;
    std::vector<WorldShape> tileShapes;
    std::set<std::string> heard;
    std::vector<ContactLog*> tileLogs;
    for (int x = 0; x < 12; ++x)
      for (int z = 0; z < 12; ++z) {
        std::string name = "Tile " + std::to_string(x) + "," + std::to_string(z);
        Vector3 size{0.6f + 0.5f * unit(rng), 0.1f + 0.4f * unit(rng), 0.6f + 0.5f * unit(rng)};
        auto* t = Trigger(name.c_str(), {x * 1.0f, size.y * 0.5f, z * 1.0f}, size);
        Quaternion turn = (x + z) % 3 == 0 ? Quaternion::Euler({0, 30.0f * unit(rng), 0}) : Quaternion::identity();
        t->transform()->set_rotation(turn);
        tiles.push_back(t);
        tileShapes.push_back(WorldShape::MakeBox({t->transform()->position(), turn}, size * 0.5f));
        if (!c.bodyListens) tileLogs.push_back(t->AddComponent<ContactLog>());
      }
    auto* body = new GameObject("Body");
    Vector3 half{0.9f, 0.3f, 0.5f};
    float radius = 0.45f, height = 1.6f;
    if (c.shape == 0) body->AddComponent<BoxCollider>()->set_size(half * 2.0f);
    if (c.shape == 1) body->AddComponent<SphereCollider>()->set_radius(radius);
    if (c.shape == 2) {
      auto* cap = body->AddComponent<CapsuleCollider>();
      cap->set_radius(0.3f);
      cap->set_height(height);
      cap->set_direction(0);
      radius = 0.3f;
    }
    body->AddComponent<Rigidbody>()->set_isKinematic(true);
    ContactLog* bodyLog = c.bodyListens ? body->AddComponent<ContactLog>() : nullptr;
    // The shape grown or shrunk by `pad`, at the body's placement.
    auto shapeAt = [&](const Vector3& p, const Quaternion& q, float pad) {
      if (c.shape == 0) return WorldShape::MakeBox({p, q}, half + Vector3{pad, pad, pad});
      if (c.shape == 1) return WorldShape::MakeSphere(p, radius + pad);
      Vector3 axis = q * Vector3{height * 0.5f - radius, 0, 0};
      return WorldShape::MakeCapsule(p - axis, p + axis, radius + pad);
    };
    Vector3 pos{5.5f, 0.8f, 5.5f}, vel{0.15f, 0.0f, 0.05f};
    float yaw = 0.0f, roll = 0.0f;
    int checked = 0, touching = 0;
    for (int step = 0; step < 600; ++step) {
      // Wander: turn a little, bob up and down, bounce off the field's edges, sometimes jump.
      yaw += 4.0f * (unit(rng) - 0.3f);
      roll = 12.0f * std::sin(step * 0.05f);
      vel = Quaternion::Euler({0, 3.0f * (unit(rng) - 0.5f), 0}) * vel;
      pos += vel;
      pos.y = 0.55f + 0.35f * std::sin(step * 0.13f);
      if (pos.x < 0.5f || pos.x > 10.5f) vel.x = -vel.x;
      if (pos.z < 0.5f || pos.z > 10.5f) vel.z = -vel.z;
      if (step % 97 == 96) pos = {1.0f + 9.0f * unit(rng), pos.y, 1.0f + 9.0f * unit(rng)};
      Quaternion rot = Quaternion::Euler({0, yaw, roll});
      body->transform()->set_position(pos);
      body->transform()->set_rotation(rot);
      Step();
      // The messages so far give the set of triggers touched now.
      auto follow = [&](ContactLog* log, const std::string& who) {
        for (const std::string& line : log->Take()) {
          std::string other = who.empty() ? line.substr(line.find(':') + 1) : who;
          if (line.rfind("Enter:", 0) == 0) {
            EXPECT_TRUE(heard.insert(other).second) << "entered twice: " << other;
          } else if (line.rfind("Exit:", 0) == 0) {
            EXPECT_EQ(heard.erase(other), 1u) << "left without entering: " << other;
          } else {
            EXPECT_EQ(heard.count(other), 1u) << "stays unentered: " << other;
          }
        }
      };
      if (bodyLog) follow(bodyLog, "");
      for (size_t i = 0; i < tileLogs.size(); ++i) follow(tileLogs[i], tiles[i]->name);
      // Tiles clearly in or clearly out (a millimetre either way) must agree.
      for (size_t i = 0; i < tiles.size(); ++i) {
        bool inGrown = Overlap(tileShapes[i], shapeAt(pos, rot, 1e-3f));
        bool inShrunk = Overlap(tileShapes[i], shapeAt(pos, rot, -1e-3f));
        if (inGrown != inShrunk) continue;
        ++checked;
        touching += inGrown ? 1 : 0;
        ASSERT_EQ(heard.count(tiles[i]->name) == 1, inGrown) << tiles[i]->name << " at step " << step;
      }
    }
    EXPECT_GT(touching, 600) << "the walk keeps touching tiles";
    EXPECT_GT(checked, 80000);
    for (GameObject* t : tiles) Object::DestroyImmediate(t);
    Object::DestroyImmediate(body);
    Step();
  }
}

// Whether anyone listens may change while a body rests on static triggers: a listener that
// comes later hears stays and the exit, as it would had the pair been kept all along; new
// touches after it came are entered.
TEST_F(Contacts, ListenerComingLaterToTilesHearsStaysThenTheExit) {
  auto* crate = CrateOnTileA().crate;
  auto* log = crate->AddComponent<ContactLog>();
  Step(2);
  EXPECT_EQ(Runs(log->Take()), (Lines{"Stay:Tile A x2"}));
  crate->transform()->set_position({1.5f, 0.6f, 0.5f});
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Exit:Tile A", "Enter:Tile B"}));
  // And the listener going and coming back while the crate stays on tile B.
  Object::DestroyImmediate(log);
  Step(3);
  auto* again = crate->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(again->Take(), (Lines{"Stay:Tile B"}));
}

TEST_F(Contacts, ListenerComingLaterToATileHearsStaysThenTheExit) {
  // The crate is heard by nobody, so at first it keeps no pair with the tiles at all.
  auto [a, b, crate] = CrateOnTileA();
  auto* log = a->AddComponent<ContactLog>();
  Step(2);
  EXPECT_EQ(Runs(log->Take()), (Lines{"Stay:Crate x2"}));
  crate->transform()->set_position({1.5f, 0.6f, 0.5f});
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Exit:Crate"}));
  // A listener on the other tile, then the crate back on the first.
  auto* other = b->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(other->Take(), (Lines{"Stay:Crate"}));
  crate->transform()->set_position({0.5f, 0.6f, 0.5f});
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Enter:Crate"}));
  EXPECT_EQ(other->Take(), (Lines{"Exit:Crate"}));
}

TEST_F(Contacts, ListeningTileMovedUnderACrateNobodyHearsHearsIt) {
  // The crate rests beside a tile nobody listens to; a listening tile is moved under it.
  Tile("Tile", 0.5f, 1.5f);
  auto* mat = Tile("Mat", 20.5f, 0.5f);
  auto* log = mat->AddComponent<ContactLog>();
  Crate(0.5f, 0.5f);
  Step(3);
  EXPECT_TRUE(log->Take().empty());
  mat->transform()->set_position({0.5f, 0.1f, 0.5f});
  Step();
  EXPECT_EQ(log->Take(), (Lines{"Enter:Crate"}));
}

}  // namespace
