// Rows and scatters of template copies: where the copies stand, what a gate leaves out, and
// that their colliders are in place for the first physics step.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/scene_loader.h"
#include "game/register.h"
#include "game/world/placement.h"
#include "tests/platform/test_support.h"

using namespace furrow;

namespace {

// Each test gets its own engine, physics world and temporary content directory. The content root
// and the templates are reached through static calls, so SetUp and TearDown have to switch them
// for every test.
class Placement : public ::testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  furrow::testing::TempDir dir;

  static void SetUpTestSuite() { RegisterAll(); }
  void SetUp() override {
    // The stream below creates a file but not its directory, so this has to come first.
    std::filesystem::create_directories(dir.Path() / "templates");
    // A post turned 10 degrees and half size, with a box to hit from above.
    std::ofstream(dir.File("templates/Post.json")) << R"({"object": {"id": "Post", "rotation": [0, 10, 0],
      "scale": 0.5, "components": [{"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0]}]}})";
    Content::SetRoot(dir.Path().string());
    Templates::Clear();
  }
  void TearDown() override {
    Templates::Clear();
    // The root outlives the fixture; without this, later tests in the same process would look in
    // the temporary directory.
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
  }
  // Builds every object of a JSON array into one scene, finishes once after the last, then
  // activates it. The tests count children straight after this returns, so the copies must exist
  // before any frame runs.
  void Load(const char* objects) {
    auto scene = std::make_unique<Scene>("Placement");
    SceneBuilder b(scene.get(), "placement.json");
    Json j = Json::parse(objects);
    for (const Json& o : j) b.Build(o, nullptr);
    b.Finish();
    engine.ActivateSceneNow(std::move(scene));
  }
  // The ray covers y from 10 down to -10, so it meets a post's box at any height used here.
  static bool HitsFromAbove(float x, float z) {
    RaycastHit hit;
    return Physics::Raycast({x, 10, z}, {0, -1, 0}, hit, 20);
  }
};

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Placement, RowRunsAlongItsOwnXAndLeavesTheGateOpen) {
  // Turned 90 degrees, the row's x axis points to -z.
  Load(R"([{"id": "Run", "position": [10, 0, 5], "rotation": [0, 90, 0], "components": [
    {"type": "TemplateRow", "piece": {"template": "Post"}, "spacing": 2, "count": 5, "skip": [1, 3]}]}])");
  Transform* run = GameObject::Find("Run")->transform();
  ASSERT_EQ(run->childCount(), 3);
  // Slots lie 2 m apart from z = 5 toward -z: 5, 3, 1, -1, -3. Skipping 1 and 3 leaves their gaps
  // open instead of closing up the row.
  const Vector3 expected[] = {{10, 0, 5}, {10, 0, 1}, {10, 0, -3}};
  for (int i = 0; i < 3; ++i) {
    Transform* post = run->GetChild(i);
    ExpectNear(post->position(), expected[i]);
    // The row's 90 degrees add to the template's own 10.
    EXPECT_NEAR(post->eulerAngles().y, 100, 1e-3f);
    ExpectNear(post->lossyScale(), {0.5f, 0.5f, 0.5f});
  }
  engine.Frame(0.02f);
  EXPECT_TRUE(HitsFromAbove(10, 1));
  EXPECT_FALSE(HitsFromAbove(10, 3)) << "the gate is open";
}

TEST_F(Placement, ScatterPlacesEachPointWithItsTurnAndSize) {
  Load(R"([{"id": "Spots", "position": [0, 0, 20], "components": [
    {"type": "TemplateScatter", "piece": {"template": "Post"}, "points": [
      {"position": [4, 0, 2], "yaw": 30, "scale": 3}, {"position": [-3, 1, 0]}]}]}])");
  Transform* spots = GameObject::Find("Spots")->transform();
  ASSERT_EQ(spots->childCount(), 2);
  Transform* big = spots->GetChild(0);
  ExpectNear(big->position(), {4, 0, 22});
  // The point's yaw of 30 adds to the template's 10, and its scale of 3 multiplies the template's
  // 0.5 to give 1.5.
  EXPECT_NEAR(big->eulerAngles().y, 40, 1e-3f);
  ExpectNear(big->lossyScale(), {1.5f, 1.5f, 1.5f});
  Transform* plain = spots->GetChild(1);
  // A point without yaw or scale keeps the template's own turn.
  ExpectNear(plain->position(), {-3, 1, 20});
  EXPECT_NEAR(plain->eulerAngles().y, 10, 1e-3f);
  engine.Frame(0.02f);
  // The big post's box is 1.5 m wide: 0.7 m off its centre is still on it.
  EXPECT_TRUE(HitsFromAbove(4.7f, 22));
  EXPECT_TRUE(HitsFromAbove(-3, 20));
}

TEST_F(Placement, NothingToPlaceIsAWarningNotACrash) {
  furrow::testing::LogCapture log;
  Load(R"([{"id": "Empty", "components": [{"type": "TemplateRow", "count": 4},
    {"type": "TemplateScatter", "points": [{"position": [0, 0, 0]}]}]}])");
  EXPECT_EQ(GameObject::Find("Empty")->transform()->childCount(), 0);
  auto warnings = log.At(LogLevel::Warning);
  // One warning from each component, as neither names a piece. The assert also guards the index
  // below.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].text.find("Empty: nothing to place"), std::string::npos);
}

}  // namespace
