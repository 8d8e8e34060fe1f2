// The minimap: which place each destination request names, where a marker sits on the map
// (pinned to an edge or a corner while its place is off the map) and which way it points.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/register.h"
#include "game/world/minimap.h"

using namespace furrow;

namespace {

class MiniMapTest : public ::testing::Test {
 protected:
  Engine engine;
  static void SetUpTestSuite() { RegisterAll(); }
  Ref<Transform> Place(const std::string& name, Vector3 at = {}) {
    auto* go = new GameObject(name);
    go->transform()->set_position(at);
    return Ref<Transform>(go->transform());
  }
};

TEST_F(MiniMapTest, DestinationRequestsPickTheirPlaceAndUnknownNamesChangeNothing) {
  auto home = Place("Home"), homePump = Place("HomePump"), cityPump = Place("CityPump"), shop = Place("Shop");
  auto dairy = Place("Dairy"), inn = Place("Inn"), start = Place("Start");
  auto* go = new GameObject("Map");
  MiniMap* map = go->AddComponent<MiniMap>();
  map->AllTargets = MiniMap::BuildTargets({home, homePump, cityPump, shop}, {{"DairyForm", dairy}, {"Inn", inn}});

  struct Case {
    const char* request;
    Transform* expected;  // null: the destination stays where it was
  };
  const Case cases[] = {
      {"Silo", home.Get()},       {"HomePump", homePump.Get()}, {"Pump", cityPump.Get()},
      {"Shop", shop.Get()},       {"DairyFarm", dairy.Get()},   {"Inn", inn.Get()},
      {"BuyField1", nullptr},     {"BuyField2", nullptr},       {"", nullptr},
      {"Home", nullptr},          {"silo", nullptr},            {"DairyForm", nullptr},
      {"Station", nullptr},       {"WindFactory", nullptr},     {"OilFactory", nullptr},  // no such place here
  };
  for (const Case& c : cases) {
    map->Target2 = start;
    map->SetTarget(c.request);
    EXPECT_EQ(map->Target2.Get(), c.expected ? c.expected : start.Get()) << "request \"" << c.request << "\"";
  }
}

TEST_F(MiniMapTest, TableKeepsTheFirstOfTwoPlacesWithOneNameAndSkipsMissingPlaces) {
  auto home = Place("Home"), shop = Place("Shop"), fake = Place("FakeShop");
  auto table = MiniMap::BuildTargets({home, Ref<Transform>(), Ref<Transform>(), shop}, {{"Home", fake}});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table["Home"].Get(), home.Get());
  EXPECT_EQ(table["Shop"].Get(), shop.Get());
}

TEST(MiniMapPosition, StaysInsideAndPinsToEachEdgeAndCorner) {
  const Vector2 size{200, 100};
  const float b = 0.01f;
  struct Case {
    Vector2 viewport, expected;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, {0, 0}},           {{0.75f, 0.25f}, {50, -25}},       // on the map
      {{0.5f, 3.0f}, {0, 50 - b}},      {{0.5f, -2.0f}, {0, -(50 - b)}},   // top, bottom
      {{-1.0f, 0.5f}, {-(100 - b), 0}}, {{4.0f, 0.5f}, {100 - b, 0}},      // left, right
      {{2.0f, 2.0f}, {100 - b, 50 - b}}, {{-1.0f, -5.0f}, {-(100 - b), -(50 - b)}},  // corners
      {{2.0f, -1.0f}, {100 - b, -(50 - b)}}, {{-3.0f, 9.0f}, {-(100 - b), 50 - b}},
  };
  for (const Case& c : cases) {
    Vector2 p = MiniMap::MapPosition(c.viewport, size, b);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.viewport.x << ", " << c.viewport.y;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.viewport.x << ", " << c.viewport.y;
  }
}

TEST_F(MiniMapTest, FarDestinationSitsOnTheTopEdgePointingUpAndThePlayerMarkerTurnsWithTheVehicle) {
  auto player = Place("Player", {10, 0, 5});
  player->set_eulerAngles({0, 30, 0});
  auto dest = Place("Far", {10, 0, 900});  // far north of the player, off the map
  auto* go = new GameObject("Map");
  auto* area = go->AddComponent<RectTransform>();
  area->sizeDelta = {200, 200};
  auto* markerGo = new GameObject("Marker");
  markerGo->AddComponent<RectTransform>();
  markerGo->transform()->SetParent(go->transform(), false);
  Image* marker = markerGo->AddComponent<Image>();
  auto* playerGo = new GameObject("PlayerMarker");
  playerGo->AddComponent<RectTransform>();
  playerGo->transform()->SetParent(go->transform(), false);
  Image* playerMarker = playerGo->AddComponent<Image>();
  MiniMap* map = go->AddComponent<MiniMap>();
  map->AreaRect = Ref<RectTransform>(area);
  map->DirectionImage = Ref<Image>(marker);
  map->TargetImage = Ref<Image>(playerMarker);
  map->Target = player;
  map->Target2 = dest;
  map->textureSize = 16;
  engine.Frame(0.02f);
  engine.Frame(0.02f);

  Vector2 at = marker->rectTransform()->anchoredPosition;
  EXPECT_NEAR(at.x, 0, 0.5f);
  EXPECT_NEAR(at.y, 100 - map->BorderOffScreen, 1e-3f);
  float z = marker->transform()->localEulerAngles().z;
  EXPECT_NEAR(std::remainder(z, 360.0f), 0, 0.1f);  // points up, toward the destination
  EXPECT_NEAR(std::remainder(playerMarker->transform()->localEulerAngles().z + 30, 360.0f), 0, 0.1f);
  // The camera follows the player over the ground and keeps its height.
  Vector3 cam = map->Cam->transform()->position();
  EXPECT_NEAR(cam.x, 10, 1e-3f);
  EXPECT_NEAR(cam.z, 5, 1e-3f);
  EXPECT_NEAR(cam.y, map->cameraHeight, 1e-3f);
}

}  // namespace
