/*
 * Drives the Animator through a running engine: a test sets parameters, advances frames of fixed
 * length and reads the pose of a hitch hanging under a tractor. The tests go from tweened tracks
 * and the parameter store to loops about a rest pose, stored IK goals, and loading and copying
 * from JSON. Expected values follow from frame count times frame length, so changing a duration, a
 * frequency or the default step means working the numbers out again.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/reflect/scene_loader.h"
#include "game/register.h"

using namespace furrow;

namespace {
// Gives each test a fresh engine and a tractor with one child, the hitch. anim stays null until a
// test adds an Animator, through AddLift or with its own settings.
class AnimatorTest : public testing::Test {
 protected:
  // Declared before the objects because members are built in this order: the engine must exist
  // when they are created.
  Engine engine;
  GameObject* root = new GameObject("tractor");
  GameObject* hitch = new GameObject("hitch");
  Animator* anim = nullptr;

  void SetUp() override {
    // Runs again for each test in the process, so registering must bear being repeated.
    RegisterAll();
    hitch->transform()->SetParent(root->transform(), false);
  }
  // A linear lift of the hitch by 40 degrees about x over 1 s, driven by "LiftUp".
  void AddLift() {
    anim = root->AddComponent<Animator>();
    AnimTrack t;
    t.name = "Lift";
    t.target = Ref<Transform>(hitch->transform());
    t.parameter = "LiftUp";
    t.duration = 1.0f;
    t.ease = AnimEase::Linear;
    // Position has to be switched on, while rotation moves without being asked for, as the track
    // in the enabling test shows.
    t.position = true;
    t.from.position = {0, 0.5f, -1};
    t.to.position = {0, 1.0f, -1};
    t.to.rotation = {-40, 0, 0};
    anim->tracks.push_back(t);
    // Takes the pose of the parameter's present value without a tween, so a test can check the
    // start before it runs a frame.
    anim->Snap();
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Brings Euler angles from 0..360 to -180..180, so that a lift by -40, read back as 320,
  // compares as -40.
  float Pitch() const {
    float x = hitch->transform()->localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};
}  // namespace

TEST_F(AnimatorTest, BoolFlipTweensOverTheDurationAndBack) {
  AddLift();
  EXPECT_NEAR(hitch->transform()->localPosition().y, 0.5f, 1e-6) << "starts at the pose of false";
  anim->SetBool("LiftUp", true);
  Frames(25);  // 0.5 s
  // 25 frames of 0.02 s are half of the 1 s duration: y is halfway from 0.5 to 1.0 and the pitch
  // halfway to -40.
  EXPECT_NEAR(anim->TrackProgress("Lift"), 0.5f, 1e-4);
  EXPECT_NEAR(hitch->transform()->localPosition().y, 0.75f, 1e-4);
  EXPECT_NEAR(Pitch(), -20.0f, 0.05f);
  EXPECT_TRUE(anim->IsMoving());
  // 0.6 s more makes 1.1 s in all, past the end, so progress has to stop at 1.
  Frames(30);
  EXPECT_FLOAT_EQ(anim->TrackProgress("Lift"), 1.0f);
  EXPECT_NEAR(Pitch(), -40.0f, 0.05f);
  EXPECT_FALSE(anim->IsMoving());
  // Lowering midway turns back from where it is.
  anim->SetBool("LiftUp", false);
  Frames(10);
  // 0.2 s of lowering takes 1.0 down to 0.8, and the 0.1 s of raising below brings it to 0.9. A
  // tween that restarted at each flip would miss both values.
  EXPECT_NEAR(anim->TrackProgress("Lift"), 0.8f, 1e-4);
  anim->SetBool("LiftUp", true);
  Frames(5);
  EXPECT_NEAR(anim->TrackProgress("Lift"), 0.9f, 1e-4);
}

TEST_F(AnimatorTest, EnablingTakesThePoseOfTheParameterAtOnce) {
  anim = root->AddComponent<Animator>();
  // Off while the lists are filled, so that enabling meets the complete set. No frame runs
  // afterwards: the pose must come from the enabling itself.
  anim->set_enabled(false);
  anim->parameters.push_back({"LiftUp", AnimatorParameterType::Bool, 1.0f});
  AnimTrack t;
  t.name = "Lift";
  t.target = Ref<Transform>(hitch->transform());
  t.parameter = "LiftUp";
  t.to.rotation = {-30, 0, 0};
  anim->tracks.push_back(t);
  anim->set_enabled(true);
  EXPECT_NEAR(Pitch(), -30.0f, 0.05f) << "declared true: no tween from the lowered pose";
}

TEST_F(AnimatorTest, NumericParametersSetTheBlendAndOnlyChosenChannelsMove) {
  AddLift();
  anim->tracks[0].rotation = false;
  anim->parameters.clear();
  // Set to something other than 1, so a track that wrote the scale would show.
  hitch->transform()->set_localScale({2, 2, 2});
  anim->SetFloat("Lift amount", 0.0f);  // undeclared: added with a warning
  anim->tracks[0].parameter = "Lift amount";
  struct Case {
    float value;
    float progress;
  } cases[] = {{0.25f, 0.25f}, {3.0f, 1.0f}, {-1.0f, 0.0f}};
  // Values outside 0..1 are held at the ends: 3 gives 1 and -1 gives 0.
  for (const Case& c : cases) {
    anim->SetFloat("Lift amount", c.value);
    // 1.2 s is longer than the track's 1 s, so even the full way from 1 back to 0 has been covered
    // when progress is read.
    Frames(60);
    EXPECT_NEAR(anim->TrackProgress("Lift"), c.progress, 1e-5) << c.value;
  }
  EXPECT_EQ(hitch->transform()->localScale(), (Vector3{2, 2, 2})) << "scale is not animated";
  EXPECT_NEAR(Pitch(), 0.0f, 1e-3) << "rotation is switched off";
}

TEST_F(AnimatorTest, ParametersReadBackAndRefuseBadValues) {
  anim = root->AddComponent<Animator>();
  anim->parameters.push_back({"Speed", AnimatorParameterType::Float, 2.5f});
  anim->parameters.push_back({"Gear", AnimatorParameterType::Int, 2.0f});
  int warnings = 0;
  // The sink holds a reference to the local counter, so it must be removed before the test
  // returns. The checks in between are EXPECTs, which do not return early.
  int sink = Log::AddSink([&](LogLevel l, const std::string&) { warnings += l == LogLevel::Warning; });
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2.5f);
  EXPECT_EQ(anim->GetInteger("Gear"), 2);
  EXPECT_FALSE(anim->GetBool("Missing"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Missing"), 0.0f);
  EXPECT_FALSE(anim->HasParameter("Missing"));
  EXPECT_EQ(warnings, 0) << "reading an unknown name is quiet";
  // The NaN is refused and the old 2.5 stays.
  anim->SetFloat("Speed", std::nanf(""));
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2.5f);
  anim->SetInteger("Gear", 4);
  EXPECT_EQ(anim->GetInteger("Gear"), 4);
  anim->SetBool("isTask", true);
  EXPECT_TRUE(anim->GetBool("isTask"));
  EXPECT_EQ(warnings, 2) << "one for the NaN, one for the undeclared name";
  Log::RemoveSink(sink);
}

TEST_F(AnimatorTest, LoopsMoveAboutTheRestPoseAndSettleBack) {
  // Moved before the animator exists, so the rest pose has y = 2, not 0.
  hitch->transform()->set_localPosition({0, 2, 0});
  anim = root->AddComponent<Animator>();
  anim->set_enabled(false);
  AnimLoop bob;
  bob.target = Ref<Transform>(hitch->transform());
  bob.kind = AnimLoopKind::Bob;
  bob.amplitude = 0.5f;
  bob.frequency = 1.0f;
  bob.parameter = "IsMoving";
  anim->loops.push_back(bob);
  anim->set_enabled(true);
  // The waiting must not advance the cycle. If these 0.5 s counted, the later check would fall at
  // three quarters of a cycle, at the bottom of the bob (1.5) instead of the top.
  Frames(25);
  EXPECT_FLOAT_EQ(hitch->transform()->localPosition().y, 2.0f) << "waits for its parameter";
  anim->SetBool("IsMoving", true);
  Frames(12);  // a quarter of a second... plus one frame's step from the frame that set it
  // 12 x 0.02 + 0.01 = 0.25 s, a quarter of the 1 Hz cycle, where the offset is the full
  // amplitude: 2 + 0.5.
  Frames(1, 0.01f);
  EXPECT_NEAR(hitch->transform()->localPosition().y, 2.5f, 2e-3) << "top of the bob after a quarter cycle";
  anim->SetBool("IsMoving", false);
  Frames(1);
  EXPECT_FLOAT_EQ(hitch->transform()->localPosition().y, 2.0f);
  anim->SetBool("IsMoving", true);
  // Leaves the hitch off its rest pose, so that disabling has something to undo. No frame follows:
  // the way back has to happen at once.
  Frames(5);
  anim->set_enabled(false);
  EXPECT_FLOAT_EQ(hitch->transform()->localPosition().y, 2.0f) << "disabling restores the rest pose";
}

TEST_F(AnimatorTest, SpinTurnsAtItsRateAndStopsWithGameTime) {
  anim = root->AddComponent<Animator>();
  AnimLoop spin;
  spin.target = Ref<Transform>(hitch->transform());
  spin.kind = AnimLoopKind::Spin;
  spin.frequency = 0.5f;  // 180 degrees a second
  // Unlike the bob above, this loop names no parameter and runs from the start: 0.5 s at 180
  // degrees a second is 90 degrees.
  anim->loops.push_back(spin);
  Frames(25);
  EXPECT_NEAR(hitch->transform()->localEulerAngles().y, 90.0f, 0.05f);
  Time::set_timeScale(0);
  Frames(25);
  EXPECT_NEAR(hitch->transform()->localEulerAngles().y, 90.0f, 0.05f) << "a paused game holds the animator";
  anim->updateMode = AnimatorUpdateMode::UnscaledTime;
  Frames(25);
  EXPECT_NEAR(hitch->transform()->localEulerAngles().y, 180.0f, 0.05f) << "unscaled animators keep going";
  // The time scale is static and not part of the fixture, so it is put back for the tests that
  // follow.
  Time::set_timeScale(1);
}

namespace {
// Counts the IK callbacks and sets a goal from inside them, with a weight of 7 on purpose to show
// the clamp.
class Reacher : public Behaviour {
 public:
  int calls = 0;
  void OnAnimatorIK(int) override {
    ++calls;
    auto* a = GetComponent<Animator>();
    a->SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 7.0f);
  }
};
}  // namespace

TEST_F(AnimatorTest, IKGoalsAreStoredForTheIKPass) {
  anim = root->AddComponent<Animator>();
  auto* reacher = root->AddComponent<Reacher>();
  Frames(2);
  EXPECT_EQ(reacher->calls, 0) << "no IK pass unless asked";
  anim->ikPass = true;
  Frames(2);
  // One callback for each of the two frames since ikPass was set.
  EXPECT_EQ(reacher->calls, 2);
  EXPECT_EQ(anim->GetIKPosition(AvatarIKGoal::RightHand), (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f) << "weights clamp to 1";
  EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.0f);
  anim->SetIKRotation(AvatarIKGoal::LeftFoot, Quaternion::Euler(0, 90, 0));
  // Compares by angle because q and -q are the same rotation.
  EXPECT_NEAR(Quaternion::Angle(anim->GetIKRotation(AvatarIKGoal::LeftFoot), Quaternion::Euler(0, 90, 0)), 0.0f, 1e-3);
}

TEST_F(AnimatorTest, LoadsFromContentAndCopiesRetargetTracks) {
  // The track names its target by the id "h" of a child that comes later in the text, so the
  // reference can be bound only after the child has been built.
  Json j = Json::parse(R"({
    "id": "t", "name": "Tractor",
    "components": [{"type": "Animator",
      "parameters": [{"name": "LiftUp", "type": "Bool"}],
      "tracks": [{"name": "Lift", "target": "h", "parameter": "LiftUp", "duration": 0.5,
                  "ease": "Linear", "to": {"rotation": [-20, 0, 0]}}],
      "loops": [{"target": "h", "kind": "Spin", "frequency": 0, "parameter": "Never"}]}],
    "children": [{"id": "h", "name": "Hitch", "position": [0, 1, -2]}]
  })");
  SceneBuilder b(engine.activeScene(), "Tractor.json");
  GameObject* t = b.Build(j, nullptr);
  b.Finish();
  engine.Wake(t);
  auto* a = t->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->tracks.size(), 1u);
  Transform* h = t->transform()->GetChild(0);
  EXPECT_EQ(a->tracks[0].target.Get(), h);
  GameObject* copy = Instantiate(t, {10, 0, 0}, Quaternion::identity());
  auto* ca = copy->GetComponent<Animator>();
  ca->SetBool("LiftUp", true);
  // 0.6 s, past the track's 0.5 s. The lift of -20 reads back as 340.
  Frames(30);
  float pitch = copy->transform()->GetChild(0)->localEulerAngles().x;
  EXPECT_NEAR(pitch, 340.0f, 0.05f) << "the copy lifts its own hitch";
  EXPECT_NEAR(h->localEulerAngles().x, 0.0f, 1e-3) << "the original's stays down";

  Json bad = Json::parse(R"({"name": "X", "components": [{"type": "Animator",
      "tracks": [{"duration": "long"}]}]})");
  SceneBuilder b2(engine.activeScene(), "Bad.json");
  // Build or Finish may be the one that throws; the message has to name the damaged field by its
  // path.
  try {
    b2.Build(bad, nullptr);
    b2.Finish();
    FAIL() << "a damaged track must not load";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("tracks[0].duration"), std::string::npos) << e.what();
  }
}
