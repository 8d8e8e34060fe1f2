// The minimap: which place each destination request names, where a marker sits on the map
// (pinned to an edge or a corner while its place is off the map) and which way it points.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/ui/text.h"
#include "game/controls/interfaces.h"
#include "game/fieldwork/fields_manager.h"
#include "game/hauling/stock_manager.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/register.h"
#include "gameplay_scene.h"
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

namespace {

// Something that hangs on a hitch, hitched or not as the test says.
class Hitch : public Behaviour, public IHitchable {
 public:
  bool on = false;
  bool IsHitched() const override { return on; }
};

// A map on its own: the small map's holder with the map area (its picture, an icon template
// and the two markers) and a full-screen panel whose first child's first child takes the area.
class MapRig : public ::testing::Test {
 protected:
  Engine engine;
  MiniMap* map = nullptr;
  GameObject* small = nullptr;
  GameObject* bigHolder = nullptr;
  GameObject* panel = nullptr;
  RectTransform* area = nullptr;
  Image* playerMarker = nullptr;
  Image* destination = nullptr;
  Transform* player = nullptr;

  static void SetUpTestSuite() { RegisterAll(); }
  static GameObject* Ui(const std::string& name, GameObject* parent, Vector2 size) {
    auto* go = new GameObject(name);
    auto* r = go->AddComponent<RectTransform>();
    r->sizeDelta = size;
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  void SetUp() override {
    RenderSettings::Current().fog = true;
    Time::set_timeScale(1);
    auto* mapGo = Ui("Map", nullptr, {300, 300});
    small = Ui("Holder", mapGo, {284, 284});
    GameObject* areaGo = Ui("Area", small, {284, 284});
    area = areaGo->GetComponent<RectTransform>();
    auto* view = Ui("View", areaGo, {284, 284})->AddComponent<RawImage>();
    Image* icon = Ui("Icon", areaGo, {20, 20})->AddComponent<Image>();
    icon->gameObject()->SetActive(false);
    destination = Ui("Destination", areaGo, {20, 20})->AddComponent<Image>();
    playerMarker = Ui("Player", areaGo, {30, 30})->AddComponent<Image>();
    panel = Ui("Full", nullptr, {1300, 700});
    bigHolder = Ui("Holder", Ui("Frame", panel, {1240, 640}), {1200, 600});
    panel->SetActive(false);

    map = mapGo->AddComponent<MiniMap>();
    map->AreaRect = Ref<RectTransform>(area);
    map->mapView = Ref<RawImage>(view);
    map->icons = {Ref<Image>(icon)};
    map->DirectionImage = Ref<Image>(destination);
    map->TargetImage = Ref<Image>(playerMarker);
    map->ZoomOutPanel = Ref<GameObject>(small);
    map->ZoomPanel = Ref<GameObject>(panel);
    map->textureSize = 64;
    map->zoomTextureSize = 256;
    auto* p = new GameObject("Tractor");
    p->transform()->set_position({30, 0, -20});
    player = p->transform();
    map->Target = Ref<Transform>(player);
  }
  void TearDown() override {
    RenderSettings::Current().fog = true;
    Time::set_timeScale(1);
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) engine.Frame(0.02f);
  }
  Camera* cam() const { return map->Cam.Get(); }
};

TEST_F(MapRig, FullMapOpensOverTheFarmHoldsGameTimeAndClosesBackToTheDrivingScreen) {
  Run(0.1f);
  map->ZoomCamera();
  EXPECT_TRUE(map->isZoom);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(cam()->transform()->position(), Vector3(0, 430, 0));
  EXPECT_EQ(cam()->farClipPlane, 450);
  EXPECT_FALSE(RenderSettings::Current().fog);
  EXPECT_EQ(Time::timeScale(), 0) << "game time holds while the whole farm shows";
  EXPECT_EQ(area->transform()->parent(), bigHolder->transform());
  Run(0.2f);  // real time: the area takes the full map's shape while game time holds
  EXPECT_EQ(area->sizeDelta, Vector2(1200, 600));
  EXPECT_EQ(area->anchoredPosition, Vector2(0, 0));
  EXPECT_EQ(cam()->targetTexture->width(), 256);
  EXPECT_EQ(cam()->targetTexture->height(), 128);
  EXPECT_EQ(cam()->orthographicSize, map->zoomHalfSize);
  // The camera stays over the farm's centre; the player marker shows where the player is.
  player->set_position({-40, 0, 17});
  Run(0.1f);
  EXPECT_EQ(cam()->transform()->position(), Vector3(0, 430, 0));
  const float unitsPerMetre = 600 / (2 * map->zoomHalfSize);
  EXPECT_NEAR(playerMarker->rectTransform()->anchoredPosition.x, -40 * unitsPerMetre, 0.01f);
  EXPECT_NEAR(playerMarker->rectTransform()->anchoredPosition.y, 17 * unitsPerMetre, 0.01f);

  map->ZoomCamera();  // already open: nothing changes, not even what closing restores
  map->ZoomOut();
  EXPECT_FALSE(map->isZoom);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(RenderSettings::Current().fog);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(cam()->farClipPlane, 150);
  EXPECT_NEAR(cam()->transform()->position().y, 60, 1e-3f);
  EXPECT_EQ(area->transform()->parent(), small->transform());
  map->ZoomOut();  // already closed: the camera does not drop again
  EXPECT_NEAR(cam()->transform()->position().y, 60, 1e-3f);
  Run(0.2f);
  EXPECT_EQ(area->sizeDelta, Vector2(284, 284));
  EXPECT_EQ(cam()->targetTexture->width(), 64);
  EXPECT_EQ(cam()->targetTexture->height(), 64);
  EXPECT_EQ(cam()->orthographicSize, map->viewHalfSize);
  // Back on the driving screen the camera follows the player again, the marker at the centre.
  EXPECT_NEAR(cam()->transform()->position().x, -40, 1e-3f);
  EXPECT_EQ(playerMarker->rectTransform()->anchoredPosition, Vector2(0, 0));
}

TEST_F(MapRig, TheMapCameraDrawsOnlyWhileTheMapShows) {
  Run(0.02f);
  ASSERT_TRUE(cam()->enabled());
  map->gameObject()->SetActive(false);  // the driving screen hidden behind the pause panel
  EXPECT_FALSE(cam()->enabled());
  map->gameObject()->SetActive(true);
  EXPECT_TRUE(cam()->enabled());
  // The small map draws at most every other frame here, and only once the player has moved
  // a texel of it (its camera moving only then), or now and then while they stand still.
  map->drawEvery = 2;
  const float texel = 2 * map->viewHalfSize / 64;
  ASSERT_GT(texel, 1.0f);
  ASSERT_LT(texel, 2.0f);
  int drawn = 0;
  for (int i = 0; i < 6; ++i) {
    player->set_position({30.0f + static_cast<float>(i), 0, -20});  // a metre a frame
    engine.Frame(0.02f);
    if (cam()->enabled()) {
      ++drawn;
      EXPECT_NEAR(cam()->transform()->position().x, player->position().x, 1e-4f);
    }
  }
  EXPECT_EQ(drawn, 3);
  drawn = 0;
  for (int i = 0; i < 2 * map->refreshEvery; ++i) {
    engine.Frame(0.02f);
    drawn += cam()->enabled() ? 1 : 0;
  }
  EXPECT_EQ(drawn, 2) << "standing still";
  map->ZoomCamera();
  for (int i = 0; i < 4; ++i) {
    engine.Frame(0.02f);
    EXPECT_TRUE(cam()->enabled());
  }
}

TEST_F(MapRig, ClosingKeepsFogOffAndASlowedTimeAsTheyWereBeforeOpening) {
  RenderSettings::Current().fog = false;
  Time::set_timeScale(0.5f);
  Run(0.02f);
  map->ZoomCamera();
  ASSERT_TRUE(map->isZoom);
  map->ZoomOut();
  EXPECT_FALSE(RenderSettings::Current().fog);
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(MapRig, IconsShowUnderTheMarkersAndOnlyForThingsWaitingOnTheSmallMapButAllOnTheFullOne) {
  auto* nearGo = new GameObject("Cart");
  nearGo->transform()->set_position({40, 0, -20});  // 10 m east of the player
  auto* farGo = new GameObject("Barn");
  farGo->transform()->set_position({30, 0, 60});  // 80 m north: off the small map
  MiniMapItem* nearItem = nearGo->AddComponent<MiniMapItem>();
  MiniMapItem* farItem = farGo->AddComponent<MiniMapItem>();
  Run(0.1f);
  ASSERT_NE(nearItem->ItemTranform.Get(), nullptr);
  ASSERT_NE(farItem->ItemTranform.Get(), nullptr);
  RectTransform* nearIcon = nearItem->ItemTranform.Get();
  EXPECT_LT(nearIcon->transform()->GetSiblingIndex(), destination->transform()->GetSiblingIndex());
  EXPECT_NEAR(nearIcon->anchoredPosition.x, 10 * 284 / (2 * map->viewHalfSize), 0.01f);
  EXPECT_NEAR(nearIcon->anchoredPosition.y, 0, 0.01f);
  EXPECT_TRUE(nearIcon->gameObject()->activeSelf());
  EXPECT_FALSE(farItem->ItemTranform->gameObject()->activeSelf());
  // On a hitch the implement rides under the player's marker: its icon is left out.
  Hitch* hitch = nearGo->AddComponent<Hitch>();
  hitch->on = true;
  Run(0.05f);
  EXPECT_FALSE(nearIcon->gameObject()->activeSelf());
  hitch->on = false;
  Run(0.05f);
  EXPECT_TRUE(nearIcon->gameObject()->activeSelf());
  map->ZoomCamera();
  Run(0.2f);
  EXPECT_TRUE(farItem->ItemTranform->gameObject()->activeSelf());
  EXPECT_GT(farItem->ItemTranform->anchoredPosition.y, 0);
}

TEST_F(MapRig, ItemsThatStartBeforeTheMapWakesAreTakenInOrder) {
  auto* mapGo = new GameObject("LateMap");
  mapGo->SetActive(false);  // as on the driving screen behind the briefing
  MiniMap* late = mapGo->AddComponent<MiniMap>();
  MiniMap::instance = Ref<MiniMap>();
  std::vector<MiniMapItem*> items;
  for (const char* name : {"Station", "Cart", "Tractor"}) items.push_back((new GameObject(name))->AddComponent<MiniMapItem>());
  engine.Frame(0.02f);  // the items start; there is no map yet
  mapGo->SetActive(true);
  ASSERT_EQ(late->AllItems.size(), 3u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(late->AllItems[i].Get(), items[i]);
  EXPECT_TRUE(MiniMapItem::Waiting().empty());
}

// Two fields with their tiles and a fields manager counting them, and the map's overlay
// template (an image with a text).
class CoverageRig : public MapRig {
 protected:
  FieldsManager* fields = nullptr;
  Transform* AddField(Vector3 at, int rows, int columns) {
    auto* go = new GameObject("Field");
    go->transform()->set_position(at);
    auto* f = go->AddComponent<CreateField>();
    f->row = rows;
    f->column = columns;
    f->tileSize = 2;
    for (int i = 0; i < rows * columns; ++i) f->allTiles.emplace_back(new GameObject("Tile"));
    return go->transform();
  }
  void SetUp() override {
    MapRig::SetUp();
    auto* fm = new GameObject("FieldsManager");
    fm->SetActive(false);
    fields = fm->AddComponent<FieldsManager>();
    fields->ActiveFields = {Ref<Transform>(AddField({20, 0, -10}, 2, 4)), Ref<Transform>(AddField({-50, 0, 40}, 5, 4))};
    fm->SetActive(true);
    GameObject* overlay = Ui("Coverage", area->gameObject(), {60, 60});
    overlay->AddComponent<Image>();
    Ui("CoverageText", overlay, {200, 80})->AddComponent<Text>();
    overlay->SetActive(false);
    map->coverageTemplate = Ref<GameObject>(overlay);
    map->fieldsManager = Ref<Component>(fields);
  }
};

TEST_F(CoverageRig, WorkedShareIsTheTaskUnderWayOverTheFieldsTiles) {
  struct Case {
    const char* what;
    std::vector<int> FieldsManager::*counter;
    int field, count;
    float expected;
  };
  const Case cases[] = {
      {"ploughed", &FieldsManager::incrs, 0, 2, 0.25f},     {"seeded", &FieldsManager::incrs2, 1, 5, 0.25f},
      {"harvested", &FieldsManager::incrs3, 0, 7, 0.875f},  {"sprayed", &FieldsManager::incrs4, 1, 19, 0.95f},
      {"nothing yet", &FieldsManager::incrs, 0, 0, 0.0f},   {"past the tiles", &FieldsManager::incrs, 0, 9, 1.0f},
      {"no such field", &FieldsManager::incrs, 2, 3, 0.0f}, {"before the fields", &FieldsManager::incrs, -1, 3, 0.0f},
  };
  for (const Case& c : cases) {
    fields->Awake();  // every counter back to zero, one per field
    if (c.field >= 0 && c.field < 2) (fields->*c.counter)[static_cast<size_t>(c.field)] = c.count;
    EXPECT_FLOAT_EQ(fields->WorkedShare(c.field), c.expected) << c.what;
  }
  fields->incrs.clear();  // counters not made yet read as nothing worked
  EXPECT_EQ(fields->WorkedShare(0), 0.0f);
}

TEST_F(CoverageRig, FullMapLaysEachFieldsShareOverItsTilesAndFollowsTheCounts) {
  fields->incrs[0] = 2;  // a quarter of field 1
  Run(0.02f);
  map->ZoomCamera();
  Run(0.2f);
  std::vector<GameObject*> overlays;
  for (Transform* t : area->transform()->Children())
    if (t->gameObject()->name.rfind("FieldCoverage", 0) == 0) overlays.push_back(t->gameObject());
  ASSERT_EQ(overlays.size(), 2u);
  const float k = 600 / (2 * map->zoomHalfSize);  // map units per metre
  auto* r = overlays[0]->GetComponent<RectTransform>();
  EXPECT_NEAR(r->anchoredPosition.x, 20 * k, 0.01f);
  EXPECT_NEAR(r->anchoredPosition.y, -10 * k, 0.01f);
  EXPECT_NEAR(r->sizeDelta.x, 8 * k, 0.01f);  // four columns of 2 m
  EXPECT_NEAR(r->sizeDelta.y, 4 * k, 0.01f);  // two rows
  EXPECT_EQ(overlays[0]->GetComponentInChildren<Text>()->text, "FIELD 1  25%");
  EXPECT_EQ(overlays[1]->GetComponentInChildren<Text>()->text, "FIELD 2  0%");
  Color quarter = overlays[0]->GetComponent<Image>()->color, none = overlays[1]->GetComponent<Image>()->color;
  EXPECT_GT(quarter.g, none.g) << "more worked ground reads greener";

  fields->incrs2[1] = 19;  // 95% of field 2: floored, 100% only once every tile is worked
  Run(0.05f);
  EXPECT_EQ(overlays[1]->GetComponentInChildren<Text>()->text, "FIELD 2  95%");
  // Under the icons and markers, and only on the full map.
  EXPECT_LT(overlays[1]->transform()->GetSiblingIndex(), destination->transform()->GetSiblingIndex());
  map->ZoomOut();
  EXPECT_FALSE(overlays[0]->activeSelf());
  EXPECT_FALSE(overlays[1]->activeSelf());
}

// The real gameplay scene at level 1: what the map tracks, and the full map over the
// driving screen.
class MapInGameplay : public ::testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<test::GameplayScene> scene;
  GameManager* gm = nullptr;
  MiniMap* map = nullptr;
  void SetUp() override {
    scene = std::make_unique<test::GameplayScene>(1);
    gm = scene->gm();
    ASSERT_NE(gm, nullptr);
    gm->OnClickOK();
    Frames(3);
    map = MiniMap::instance.Get();
    ASSERT_NE(map, nullptr);
  }
  void TearDown() override {
    Input::SetKey(KeyCode::Back, false);
    scene.reset();
    Time::set_timeScale(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      engine.Frame(1.0f / 60);
    }
  }
  void PressBack() {
    Input::SetKey(KeyCode::Back, true);
    engine.Frame(1.0f / 60);
    Input::BeginFrame();
    Input::SetKey(KeyCode::Back, false);
  }
};

TEST_F(MapInGameplay, TracksThePlayersTractorTheWaitingCultivatorTheStationsMarketsAndSilo) {
  GameObject* tractor = gm->PlayerObject();
  ASSERT_NE(tractor, nullptr);
  EXPECT_EQ(map->Target.Get(), tractor->transform());
  int implements = 0, stations = 0, markets = 0, silos = 0, players = 0;
  for (const Ref<MiniMapItem>& ref : map->AllItems) {
    MiniMapItem* item = ref.Get();
    ASSERT_NE(item, nullptr);
    if (item->isPlayer) {
      ++players;
      EXPECT_EQ(item->ItemTranform.Get(), nullptr) << "the player has the marker, not an icon";
      continue;
    }
    ASSERT_NE(item->ItemTranform.Get(), nullptr) << item->gameObject()->name;
    EXPECT_EQ(item->ItemTranform->transform()->parent(), map->AreaRect->transform());
    EXPECT_EQ(item->ItemTranform->GetComponent<Image>()->sprite, map->icons[item->icon]->sprite);
    implements += item->icon == 1;
    stations += item->icon == 3;
    markets += item->icon == 4;
    silos += item->icon == 5;
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(implements, 1) << "level 1's cultivator";
  EXPECT_EQ(stations, 4) << "the three drop stations and the loading bay";
  EXPECT_EQ(markets, 5) << "the five market places";
  EXPECT_EQ(silos, 1);
  // The market places are destinations: "DairyFarm" leads to the dairy's market.
  map->SetTarget("DairyFarm");
  ASSERT_NE(map->Target2.Get(), nullptr);
  auto* market = map->Target2->gameObject()->GetComponent<MarketPlace>();
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->PlaceName, "DairyForm");
  // The cultivator waits behind the tractor: its icon shows, at its place on the map.
  GameObject* cultivator = gm->extraVehile.Get();
  ASSERT_NE(cultivator, nullptr);
  auto* item = cultivator->GetComponent<MiniMapItem>();
  ASSERT_NE(item, nullptr);
  Frames(30);
  RectTransform* icon = item->ItemTranform.Get();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->gameObject()->activeSelf());
  Vector3 v = map->Cam->WorldToViewportPoint(cultivator->transform()->position());
  Vector2 size = map->AreaRect->size();
  EXPECT_NEAR(icon->anchoredPosition.x, v.x * size.x - size.x / 2, 0.5f);
  EXPECT_NEAR(icon->anchoredPosition.y, v.y * size.y - size.y / 2, 0.5f);
  EXPECT_NEAR(icon->sizeDelta.x, 40, 1) << "grown to its full size";
}

TEST_F(MapInGameplay, TheMapButtonOpensTheFullMapAndTheBackKeyClosesItBeforeItPauses) {
  auto* button = GameObject::Find("MiniMapButton")->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  button->Press();
  EXPECT_TRUE(map->isZoom);
  EXPECT_TRUE(map->ZoomPanel->activeSelf());
  EXPECT_FALSE(gm->BackDelegate.empty());
  EXPECT_EQ(Time::timeScale(), 0);
  std::string before = gm->TimerText->text;
  for (int i = 0; i < 3; ++i) Frames(60);
  EXPECT_EQ(gm->TimerText->text, before) << "the countdown waits while the map is open";
  PressBack();
  EXPECT_FALSE(map->isZoom);
  EXPECT_FALSE(gm->PausePanel->activeSelf()) << "back closes the map first";
  EXPECT_TRUE(gm->BackDelegate.empty());
  EXPECT_EQ(Time::timeScale(), 1);
  PressBack();
  EXPECT_TRUE(gm->PausePanel->activeSelf()) << "and pauses once the map is closed";
}

}  // namespace
