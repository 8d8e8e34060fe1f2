/*
 * Checks the order in which the engine calls behaviours' hooks, and how long objects live. Most
 * tests build objects, run frames of a chosen length and compare the list of recorded hook calls
 * with the exact list expected. The frame length matters: physics steps are 0.02 s each and unused
 * time carries over, so it decides how many FixedUpdate calls appear. Destruction takes effect at
 * the end of a frame, while a scene change clears unkept objects at once. Later tests cover lookup
 * by interface and hooks that throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "recorder.h"

using namespace furrow;
using namespace furrow::test;

namespace {
// The event list is shared by the whole test program, so it is emptied before each test; the
// engine is new each time.
class Lifecycle : public testing::Test {
 protected:
  void SetUp() override { Events().clear(); }
  Engine engine;
};

// Copies the list and then empties it, so each check sees just the calls made since the previous
// Take. Calling it without using the result discards the events of the setup.
std::vector<std::string> Take() {
  auto e = Events();
  Events().clear();
  return e;
}
}  // namespace

TEST_F(Lifecycle, OrderThroughFirstFramesAndDestruction) {
  auto* go = new GameObject("a");
  go->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  // A 0.05 s frame holds two physics steps (0.02 each) before the update.
  engine.Frame(0.05f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  Object::Destroy(go);
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  engine.Frame(0.005f);
  // Marked objects get no more updates, only their farewells.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveParentDeactivatesSubtree) {
  auto* parent = new GameObject("p");
  auto* child = new GameObject("c");
  child->transform()->SetParent(parent->transform());
  // The label is set after AddComponent has already run Awake, so those first events carry the
  // default "r"; the Take below drops them.
  child->AddComponent<Recorder>()->label = "c";
  Take();
  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
  engine.Frame(0.02f);
  EXPECT_TRUE(Take().empty()) << "an inactive object gets no frames";
  parent->SetActive(true);
  engine.Frame(0.02f);
  // Start was still owed, because the object was switched off before its first frame. There is one
  // FixedUpdate, so the frame spent inactive is not made up for.
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentOnInactiveObjectWakesWhenActivated) {
  auto* go = new GameObject("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  // Even Awake waits while the object is inactive.
  EXPECT_TRUE(Take().empty());
  go->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentKeepsStartUntilEnabled) {
  auto* go = new GameObject("a");
  auto* r = go->AddComponent<Recorder>();
  r->set_enabled(false);
  // Drops Awake, OnEnable and the OnDisable caused by switching the component off.
  Take();
  engine.Frame(0.02f);
  EXPECT_TRUE(Take().empty());
  r->set_enabled(true);
  engine.Frame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, OnlyOverridingBehavioursJoinPhaseLists) {
  for (int i = 0; i < 100; ++i) (new GameObject("idle"))->AddComponent<Idle>();
  (new GameObject("busy"))->AddComponent<Recorder>();
  // No frame has run yet: behaviours join the lists on being enabled, and the hundred idle ones
  // take no place in them.
  EXPECT_EQ(engine.PhaseListSize(Phase::FixedUpdate), 1u);
  EXPECT_EQ(engine.PhaseListSize(Phase::Update), 1u);
  EXPECT_EQ(engine.PhaseListSize(Phase::LateUpdate), 1u);
}

namespace {
// Destroys or spawns objects while the update walk is running.
class Spawner : public Behaviour {
 public:
  GameObject* victim = nullptr;
  int spawned = 0;
  void Update() override {
    // The victim is forgotten once marked, so it is destroyed a single time however many updates
    // follow.
    if (victim) {
      Object::Destroy(victim);
      victim = nullptr;
    }
    // At most one object per update and three in total, so the walk cannot feed itself forever.
    if (spawned < 3) {
      ++spawned;
      auto* s = new GameObject("spawn");
      // Inactive while the component is added, so that the label is in place before Awake runs and
      // the event reads "s.Awake" instead of "r.Awake".
      s->SetActive(false);
      s->AddComponent<Recorder>()->label = "s";
      s->SetActive(true);
    }
  }
};
}  // namespace

TEST_F(Lifecycle, DestroyAndSpawnDuringWalk) {
  auto* a = new GameObject("a");
  auto* spawner = a->AddComponent<Spawner>();
  auto* b = new GameObject("b");
  b->AddComponent<Recorder>()->label = "b";
  auto* bChild = new GameObject("b child");
  bChild->transform()->SetParent(b->transform());
  Ref<GameObject> childRef(bChild);
  spawner->victim = b;
  Take();
  // The spawner was made before b and updates first, so b is already marked when its turn comes:
  // it has had its Start but gets no Update. At 0.01 s the frame is too short for a physics step.
  engine.Frame(0.01f);
  auto e = Take();
  ASSERT_EQ(engine.time().fixedStepCount, 0u);
  // Once marked for destruction b gets no more hooks but its farewells; the new object's
  // first update waits for its Start next frame.
  EXPECT_EQ(e, (std::vector<std::string>{"b.Start", "s.Awake", "s.OnEnable", "b.OnDisable", "b.OnDestroy"}));
  EXPECT_FALSE(childRef) << "children go with their parent";
  // The carried 0.01 s plus this one makes one step of 0.02 s. The spawner's update comes before
  // that of the first spawned object, so the second one's Awake and OnEnable fall between
  // s.FixedUpdate and s.Update.
  engine.Frame(0.01f);
  e = Take();
  EXPECT_EQ(e, (std::vector<std::string>{"s.Start", "s.FixedUpdate", "s.Awake", "s.OnEnable", "s.Update", "s.LateUpdate"}));
  EXPECT_EQ(engine.time().fixedStepCount, 1u);
}

TEST_F(Lifecycle, HandlesReadAsNoneOnceGone) {
  auto* go = new GameObject("a");
  auto* r = go->AddComponent<Recorder>();
  Ref<GameObject> g(go);
  Ref<Recorder> rr(r);
  // A handle converted to the base class follows the same object and turns empty along with the
  // others.
  Ref<Behaviour> asBase = rr;
  Object::Destroy(go);
  EXPECT_TRUE(g) << "still there until the frame ends";
  engine.Frame(0.01f);
  EXPECT_FALSE(g);
  EXPECT_FALSE(rr);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(rr.Get(), nullptr);
}

TEST_F(Lifecycle, PersistentObjectsSurviveSceneChange) {
  auto* keep = new GameObject("keep");
  GameObject::DontDestroyOnLoad(keep);
  auto* lose = new GameObject("lose");
  Ref<GameObject> k(keep), l(lose);
  // No frame is run afterwards: the unkept object is gone as soon as this returns.
  engine.NewScene("next");
  EXPECT_TRUE(k);
  EXPECT_FALSE(l);
  EXPECT_EQ(GameObject::Find("keep"), keep);
}

TEST_F(Lifecycle, ChildrenFollowTheirParentsSceneBothWays) {
  // Added to a kept object after it was marked: kept with it.
  auto* keep = new GameObject("keep");
  GameObject::DontDestroyOnLoad(keep);
  auto* label = new GameObject("label");
  label->transform()->SetParent(keep->transform(), false);
  // Taken from a kept object into the scene: unloads with the scene.
  auto* moved = new GameObject("moved");
  moved->transform()->SetParent(keep->transform(), false);
  auto* sceneRoot = new GameObject("root");
  // The latest parent decides: moving under a scene object takes away the protection gained from
  // the kept one.
  moved->transform()->SetParent(sceneRoot->transform(), false);
  Ref<GameObject> l(label), m(moved);
  engine.NewScene("next");
  EXPECT_TRUE(l) << "a child of a kept object is kept";
  EXPECT_EQ(label->transform()->parent(), keep->transform());
  EXPECT_FALSE(m);
  engine.NewScene("after");
  EXPECT_TRUE(l);
}

TEST_F(Lifecycle, TimeScaleRefusesNonsense) {
  Time::set_timeScale(0.5f);
  Time::set_timeScale(-1.0f);
  Time::set_timeScale(std::numeric_limits<float>::quiet_NaN());
  // Zero or a negative scale would differ from 0.5, so this shows that both bad values were
  // ignored, not clamped.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  engine.Frame(std::numeric_limits<float>::quiet_NaN());
  EXPECT_DOUBLE_EQ(engine.time().time, 0.0);
}

namespace {
// The interfaces are unrelated to Component, so finding them on one means a cast across the class
// hierarchy.
struct IFirst {
  virtual ~IFirst() = default;
  virtual int First() const = 0;
};
struct ISecond {
  virtual ~ISecond() = default;
  virtual int Second() const = 0;
};
// The second interface lies past the first one's part, away from the start of the object.
class Both : public Behaviour, public IFirst, public ISecond {
 public:
  int value = 0;
  int First() const override { return value; }
  int Second() const override { return value * 10; }
};
// Holds ISecond at another place than Both does, so what was learned for one class must not be
// applied to the other. The -1 tells the two apart.
class SecondOnly : public Component, public ISecond {
 public:
  int Second() const override { return -1; }
};
}  // namespace

TEST_F(Lifecycle, ComponentsAreFoundByTheInterfacesTheyImplement) {
  // Two objects of each class: the second lookup of a class goes by what the first one learned.
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    auto* go = new GameObject("both");
    // Put on first, so the lookup has to pass over a component without the interface.
    go->AddComponent<Recorder>();
    auto* both = go->AddComponent<Both>();
    both->value = i;
    ASSERT_NE(go->GetComponent<ISecond>(), nullptr);
    // The pointer must be moved to the ISecond part of the object; one to its start would call
    // through the wrong virtual table.
    EXPECT_EQ(go->GetComponent<ISecond>(), dynamic_cast<ISecond*>(both));
    EXPECT_EQ(go->GetComponent<ISecond>()->Second(), 10 * i);
    EXPECT_EQ(go->GetComponent<IFirst>()->First(), i);
    EXPECT_EQ(go->GetComponents<ISecond>().size(), 1u);

    auto* other = new GameObject("other");
    other->AddComponent<SecondOnly>();
    EXPECT_EQ(other->GetComponent<IFirst>(), nullptr);
    ASSERT_NE(other->GetComponent<ISecond>(), nullptr);
    EXPECT_EQ(other->GetComponent<ISecond>()->Second(), -1);
    EXPECT_EQ(other->GetComponent<Both>(), nullptr);
  }
}

namespace {
// Throws from every frame hook: a standard exception from two of them, anything from the third.
class Thrower : public Behaviour {
 public:
  void FixedUpdate() override { throw std::runtime_error("fixed"); }
  void Update() override { throw std::runtime_error("frame"); }
  // An int has no what() text, so the report for this hook ends after "failed".
  void LateUpdate() override { throw 7; }
};
}  // namespace

TEST_F(Lifecycle, ABehaviourThatThrowsIsReportedAndTheOthersStillRun) {
  std::vector<std::string> errors;
  // The sink holds a reference to errors, so it has to be removed before that vector goes out of
  // scope.
  int sink = Log::AddSink([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) errors.push_back(text);
  });
  auto* a = new GameObject("a");
  a->AddComponent<Recorder>()->label = "a";
  (new GameObject("bad"))->AddComponent<Thrower>();
  auto* b = new GameObject("b");
  b->AddComponent<Recorder>()->label = "b";
  engine.Frame(0.02f);
  // The first frame also holds the Start calls; dropping it leaves a plain frame to compare.
  Take();
  engine.Frame(0.02f);
  Log::RemoveSink(sink);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                              "b.LateUpdate"}));
  // ASSERT, because stepping back three from the end below needs at least three entries.
  ASSERT_GE(errors.size(), 3u);
  const std::vector<std::string> last(errors.end() - 3, errors.end());
  EXPECT_EQ(last, (std::vector<std::string>{"FixedUpdate of bad failed: fixed", "Update of bad failed: frame",
                                            "LateUpdate of bad failed"}));
}
