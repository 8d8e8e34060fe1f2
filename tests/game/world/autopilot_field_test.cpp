// The autopilot works a whole field of the real gameplay scene on its own: the tractor with
// the cultivator hitched, set down in the field, is offered the autopilot, shows the route it
// will take, and drives it to the end.
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/button.h"
#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/main_tile.h"
#include "game/flow/autopilot_button.h"
#include "game/vehicles/harvester_controller.h"
#include "game/world/autopilot.h"
#include "game/world/autopilot_route.h"
#include "game/world/vehicle_camera.h"
#include "gameplay_scene.h"
#include "tests/render/gl_fixture.h"

using namespace furrow;

namespace {

// Runs the real gameplay scene in simulated frames of 1/60 s and judges the autopilot by what it
// leaves behind: worked tiles, an upright vehicle, and control handed back. SetUp starts scene 1
// and keeps the player's vehicle in `tractor`, which Place and Hitch act on. A test sets the
// vehicle down, lets frames pass until the offer appears, presses the button and steps until
// vehicleStats leaves AI. Tests that need another scene replace `scene` and then fetch gm and the
// vehicle again.
class AutopilotField : public testing::Test {
 protected:
  Engine engine;
  // Replacing the scene makes gm and tractor stale, so both must be fetched again before any
  // helper uses them.
  std::unique_ptr<test::GameplayScene> scene;
  GameManager* gm = nullptr;
  GameObject* tractor = nullptr;

  // A fatal failure here keeps the test body from running, so the bodies can rely on gm and
  // tractor being set.
  void SetUp() override {
    scene = std::make_unique<test::GameplayScene>(1);
    gm = scene->gm();
    ASSERT_NE(gm, nullptr);
    gm->OnClickOK();
    tractor = gm->PlayerObject();
    ASSERT_NE(tractor, nullptr);
    Frames(5);
  }
  void TearDown() override { scene.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Transform and rigidbody get the same pose so the two agree before the next physics step, and
  // both velocities are cleared so that no earlier motion carries over. Yaw is in degrees: 0 faces
  // +z, 90 faces +x.
  void Place(Vector3 at, float yaw) {
    auto* rb = tractor->GetComponent<Rigidbody>();
    Quaternion r = Quaternion::Euler(0, yaw, 0);
    tractor->transform()->SetPositionAndRotation(at, r);
    rb->set_position(at);
    rb->set_rotation(r);
    rb->set_velocity({});
    rb->set_angularVelocity({});
  }
  // Hitches the level's cultivator on the tractor's hook.
  void Hitch() {
    auto* cultivator = FindObjectOfType<vx_Cultivator>();
    ASSERT_NE(cultivator, nullptr);
    Collider* huk = nullptr;
    // Goes through all the tractor's colliders; if several carry the tag, the last one found is
    // used.
    for (Collider* c : tractor->GetComponentsInChildren<Collider>())
      if (c->gameObject()->CompareTag("Huk")) huk = c;
    ASSERT_NE(huk, nullptr);
    // Hands the hook's collider straight to the cultivator instead of driving up to it, then gives
    // it two frames before checking that it took hold.
    cultivator->FixedReciver(huk);
    Frames(2);
    ASSERT_TRUE(cultivator->isAttached);
  }
  // Covers the first active field only, and at(0) throws if there is none. The list is built
  // afresh on each call.
  std::vector<MainTile*> Tiles() const {
    std::vector<MainTile*> out;
    auto* fields = FindObjectOfType<FieldsManager>();
    auto* field = fields->ActiveFields.at(0)->gameObject()->GetComponent<CreateField>();
    for (auto& t : field->allTiles) out.push_back(t->GetComponent<MainTile>());
    return out;
  }
  // A share from 0 to 1: 45 ploughed tiles out of 50 give 0.9. The casts keep the division from
  // being done in integers.
  float Ploughed() const {
    auto tiles = Tiles();
    int n = 0;
    for (MainTile* t : tiles) n += t->isPlough ? 1 : 0;
    return static_cast<float>(n) / static_cast<float>(tiles.size());
  }
};

// Drawn as a player sees it: the tractor on the autopilot in the field, the route ahead of it
// on the ground in the route's colour, the button reading STOP AUTO.
TEST_F(AutopilotField, TheRouteShowsOnTheGroundWhileTheTractorDrivesIt) {
  // SetUp's scene goes first, so that the one drawn here is built once the GL context is open. If
  // the test is skipped, TearDown just resets an empty pointer.
  scene.reset();
  OffscreenGL gl;
  if (!gl.Open(1280, 720)) GTEST_SKIP() << "no GL context here: " << gl.error;
  gl.renderer->Detach();  // drawn only at the end
  scene = std::make_unique<test::GameplayScene>(1, true);
  gm = scene->gm();
  ASSERT_NE(gm, nullptr);
  // The callback looks up `scene` each time it is called, so it has to be removed before the scene
  // is destroyed.
  gl.renderer->SetUiCallback([this]() -> const DrawList2D* { return &scene->events.BuildDrawList(); });
  Canvas::SetScreenSize(1280, 720);
  gm->OnClickOK();
  tractor = gm->PlayerObject();
  ASSERT_NE(tractor, nullptr);
  Frames(5);
  Place({54, 0.3f, 60}, 90);
  Hitch();
  Frames(30);
  auto* button = FindObjectOfType<AutopilotButton>();
  ASSERT_NE(button, nullptr);
  button->OnClickAutopilot();
  // The high view, once the tractor is well into a row.
  auto* cam = FindObjectOfType<vx_VehicleCamera>();
  ASSERT_NE(cam, nullptr);
  while (cam->_viewCounter != 2) gm->OnClickCamera();
  auto* ai = tractor->GetComponent<vx_VehichleAI>();
  Frames(60 * 20);
  // After the first 20 s, waits up to 60 s more for a good moment. Rows start at even waypoints
  // and end at odd ones, so an odd target outside a turn means driving along a row (waypoint 1,
  // the entry point, is odd too). Should the moment not come, the picture is taken wherever the
  // tractor is.
  for (int i = 0; i < 60 * 60; ++i) {
    Frames(1);
    if (ai->currentWayPoint % 2 == 1 && !ai->isTurn &&
        Vector3::Distance(tractor->transform()->position(), ai->target) < 14)
      break;
  }
  // The lesson's notice on hitching is not what this picture is about.
  if (GameObject* notice = GameObject::Find("NotificationPanel")) notice->SetActive(false);
  auto* route = FindObjectOfType<AutopilotRoute>();
  ASSERT_NE(route, nullptr);
  ASSERT_TRUE(route->shown());
  gl.renderer->Attach();
  // The renderer was detached until now, so some frames must run to give ReadFrame a picture.
  Frames(3);
  Texture2D frame;
  ASSERT_TRUE(gl.renderer->ReadFrame(frame));
  // Each channel must lie within 0.12 of the route's colour, so 0.50 accepts about 0.38 to 0.62.
  // The 400 pixels asked for below are some 0.04% of the 1280 x 720 frame.
  int routePixels = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      Color p = frame.GetPixel(x, y);
      if (std::fabs(p.r - route->color.r) < 0.12f && std::fabs(p.g - route->color.g) < 0.12f &&
          std::fabs(p.b - route->color.b) < 0.12f)
        ++routePixels;
    }
  EXPECT_GT(routePixels, 400) << "pixels of the route on screen";
  ASSERT_NE(button->label.Get(), nullptr);
  EXPECT_EQ(button->label->text, "STOP AUTO");
  EXPECT_TRUE(button->button->gameObject()->activeSelf());
  // The process id keeps test processes running side by side from overwriting each other's
  // picture.
  std::string path = ::testing::TempDir() + "furrow_autopilot_" + std::to_string(::getpid()) + ".png";
  EXPECT_TRUE(gl.renderer->Screenshot(path));
  std::printf("autopilot picture: %s\n", path.c_str());
  // The order matters: first the callback that reads the scene, then the scene, while the local GL
  // context still exists. Left to TearDown, the scene would outlive the context.
  gl.renderer->SetUiCallback(nullptr);
  scene.reset();
}

// The combine on level 11: driven into the ripe field it offers the autopilot, which reaps the
// field with the header on and hands the combine back at the end.
TEST_F(AutopilotField, TheCombineReapsTheWholeField) {
  // Assigning the new scene directly would build it before the old one is destroyed; the reset
  // keeps the two from overlapping.
  scene.reset();
  scene = std::make_unique<test::GameplayScene>(11, true);
  gm = scene->gm();
  ASSERT_NE(gm, nullptr);
  gm->OnClickOK();
  GameObject* combine = gm->PlayerObject();
  ASSERT_NE(combine, nullptr);
  auto* harvester = combine->GetComponent<HarvesterController>();
  auto* ai = combine->GetComponent<vx_VehichleAI>();
  ASSERT_NE(harvester, nullptr);
  ASSERT_NE(ai, nullptr);
  Frames(5);
  // Place moves whatever `tractor` points to, so the combine takes that role here.
  tractor = combine;
  Place({54, 0.3f, 60}, 90);
  Frames(30);
  ASSERT_FALSE(harvester->aIDelegate.empty()) << "offered on entering the ripe field";
  auto* button = FindObjectOfType<AutopilotButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->button->gameObject()->activeSelf());
  button->OnClickAutopilot();
  ASSERT_EQ(ai->vehicleStats, AIStatus::AI);
  EXPECT_TRUE(harvester->isClutivating) << "the header goes on";
  // Engine time, not wall time. The loop checks every 6 frames, or 0.1 s, and gives up after 600
  // s; a run cut off that way is still in AI and fails the Player check below.
  double started = engine.time().time;
  while (ai->vehicleStats == AIStatus::AI && engine.time().time - started < 600) Frames(6);
  EXPECT_FALSE(ai->blockedStop) << "nothing held it up for good";
  int reaped = 0;
  auto tiles = Tiles();
  for (MainTile* t : tiles) reaped += t->isHarvested ? 1 : 0;
  float share = static_cast<float>(reaped) / static_cast<float>(tiles.size());
  std::printf("combine: done after %.0f s, %.1f%% of the tiles reaped\n", engine.time().time - started, 100 * share);
  for (MainTile* t : tiles) {
    Vector3 p = t->transform()->position();
    if (!t->isHarvested) std::printf("missed tile at (%.0f, %.0f)\n", p.x, p.z);
  }
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player) << "the route came to its end";
  EXPECT_GE(share, 0.98f);
  EXPECT_FALSE(harvester->isClutivating) << "the header goes off at the end";
  // up().y is the cosine of the tilt, so 0.9 allows a lean of roughly 25 degrees.
  EXPECT_GT(combine->transform()->up().y, 0.9f) << "still on its wheels";
}

struct Start {
  const char* what;
  Vector3 at;
  float yaw;
  AITurns turn;
};

// Keeps the parameter apart from the base fixture, so the picture and combine tests run once and
// not once per start.
class AutopilotFieldFrom : public AutopilotField, public testing::WithParamInterface<Start> {};

TEST_P(AutopilotFieldFrom, TheTractorWithTheCultivatorWorksTheWholeField) {
  const Start& start = GetParam();
  IMachineActions* board = tractor->GetComponent<IMachineActions>();
  auto* ai = tractor->GetComponent<vx_VehichleAI>();
  ASSERT_NE(ai, nullptr);
  ai->aITurn = start.turn;
  // Half a second in the field without the cultivator comes first, to show that standing there is
  // not enough for an offer.
  Place(start.at, start.yaw);
  Frames(30);
  EXPECT_TRUE(board->AIDelegate().empty()) << "nothing to offer without an implement";
  Hitch();
  Frames(30);
  ASSERT_FALSE(board->AIDelegate().empty()) << "offered inside the field with the cultivator on";
  auto* button = FindObjectOfType<AutopilotButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->button->gameObject()->activeSelf());
  auto* route = FindObjectOfType<AutopilotRoute>();
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(route->shown()) << "the route is drawn before it starts";
  EXPECT_GE(route->points().size(), 8u);

  button->OnClickAutopilot();
  ASSERT_EQ(ai->vehicleStats, AIStatus::AI);
  double started = engine.time().time;
  while (ai->vehicleStats == AIStatus::AI && engine.time().time - started < 600) {
    Frames(6);
  }
  float seconds = static_cast<float>(engine.time().time - started);
  RecordProperty("seconds", std::to_string(seconds));
  std::printf("%s: done after %.0f s, %.1f%% of the tiles worked\n", start.what, seconds, 100 * Ploughed());
  for (MainTile* t : Tiles()) {
    Vector3 p = t->transform()->position();
    if (!t->isPlough) std::printf("missed tile at (%.0f, %.0f)\n", p.x, p.z);
  }
  EXPECT_EQ(ai->vehicleStats, AIStatus::Player) << "the route came to its end";
  EXPECT_GE(Ploughed(), 0.98f);
  // A quarter of a second for the offer to be withdrawn after the tractor is handed back.
  Frames(15);
  EXPECT_TRUE(board->AIDelegate().empty()) << "nothing left to offer on a finished field";
  EXPECT_GT(tractor->transform()->up().y, 0.9f) << "still on its wheels";
}

// The starts vary place and heading, and all use the same turn. Test names come from the index,
// Start0 to Start3, because gtest allows no spaces or commas in them; the description appears in
// the printed result line instead.
INSTANTIATE_TEST_SUITE_P(
    Starts, AutopilotFieldFrom,
    testing::Values(Start{"from the west gate, rows across, three-point turns", {54, 0.3f, 60}, 90, AITurns::One},
                    Start{"facing north, rows along, three-point turns", {60, 0.3f, 50}, 0, AITurns::One},
                    Start{"in the middle facing south-west", {63, 0.3f, 63}, 225, AITurns::One},
                    Start{"facing east near the north edge", {56, 0.3f, 74}, 90, AITurns::One}),
    [](const testing::TestParamInfo<Start>& i) { return "Start" + std::to_string(i.index); });

}  // namespace
