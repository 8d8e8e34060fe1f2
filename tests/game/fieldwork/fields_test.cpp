// Field tiles through their crop cycle, the fields manager's counts, bar and checkpoints, the
// whole-field preparations, the painted ground and the implements' tile work.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "flow_fixture.h"
#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/main_tile.h"
#include "game/fieldwork/surface_painting.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// A plant template: a visual whose one child carries a sprite, at height scale 1.
GameObject* PlantTemplate(const char* name) {
  auto* t = new GameObject(name);
  Child(t, "Sprite")->AddComponent<SpriteRenderer>()->color = Color(0.2f, 0.8f, 0.2f);
  t->SetActive(false);
  return t;
}

// Builds a level, a manager and its fields of tiles. A tile reports to the manager by ParentID,
// the index of its field, and the manager counts per field in `incrs` (ploughing), `incrs2`
// (seeding), `incrs3` (harvest) and `incrs4` (spraying). When a ploughing or seeding count reaches
// the number of tiles in the field, `gm->incr` moves on by one and the count returns to 0.
class Fields : public FlowTest {
 protected:
  FieldsManager* fm = nullptr;
  std::vector<std::vector<MainTile*>> tiles;
  GameObject* plant = nullptr;
  GameObject* stubble = nullptr;

  // `sizes`: tiles per field. The level has `checkpoints` checkpoints after its first.
  void Make(std::vector<int> sizes, int checkpoints = 3) {
    Build({{900, checkpoints}});
    Run(0.02f);
    gm->OnClickOK();
    plant = PlantTemplate("Plant");
    stubble = PlantTemplate("Stubble");
    fm = (new GameObject("Fields"))->AddComponent<FieldsManager>();
    for (size_t f = 0; f < sizes.size(); ++f) {
      auto* field = new GameObject("Field" + std::to_string(f));
      auto* cf = field->AddComponent<CreateField>();
      tiles.emplace_back();
      for (int i = 0; i < sizes[f]; ++i) {
        GameObject* go = Child(field, "Tile");
        auto* t = go->AddComponent<MainTile>();
        t->Manager = Ref<FieldsManager>(fm);
        t->ParentID = static_cast<int>(f);
        // The same template fills the three crop slots, so a tile has something to show whichever
        // crop is sown.
        for (int k = 0; k < 3; ++k) {
          t->PlantsType.emplace_back(plant);
          t->thrashObjects.emplace_back(stubble);
        }
        cf->allTiles.emplace_back(go);
        tiles.back().push_back(t);
      }
      fm->ActiveFields.emplace_back(field->transform());
    }
    fm->Awake();  // as in a scene, where the fields are listed before the manager wakes
  }
  float Bar() { return gm->barhandle()->fillAmount; }
  // Takes the second text of the panel, found even while the panel is hidden.
  std::string Notice() { return gm->Notificationpanel->GetComponentsInChildren<Text>(true)[1]->text; }
};

TEST_F(Fields, PloughingBarRisesPerTileAndTheLastTileAdvancesTheCheckpoint) {
  Make({10});
  int before = gm->incr;
  // The bar divides by one less than the field's size: with ten tiles the first shows 1/9 and the
  // ninth already fills it, although the stage waits for the tenth. Ploughing() returns true for
  // the tile that completes the stage, not for having ploughed.
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(tiles[0][static_cast<size_t>(i)]->Ploughing());
    EXPECT_FLOAT_EQ(Bar(), std::min(1.0f, static_cast<float>(i + 1) / 9.0f)) << "tile " << i + 1;
  }
  EXPECT_EQ(gm->incr, before) << "nine of ten tiles do not finish the stage";
  EXPECT_TRUE(tiles[0][9]->Ploughing());
  EXPECT_EQ(gm->incr, before + 1);
  EXPECT_EQ(fm->incrs[0], 0) << "the counter starts again";
}

TEST_F(Fields, SeedingBarReadsZeroRightAfterTheStage) {
  Make({4});
  // Three of four tiles give 3 / (4 - 1) = 1, a full bar. The fourth finishes the stage, and its
  // reset counter shows as 0.
  for (int i = 0; i < 3; ++i) tiles[0][static_cast<size_t>(i)]->Seeding(MainTile::PlantsName::Corn);
  EXPECT_FLOAT_EQ(Bar(), 1.0f);
  int before = gm->incr;
  tiles[0][3]->Seeding(MainTile::PlantsName::Corn);
  EXPECT_EQ(gm->incr, before + 1);
  EXPECT_FLOAT_EQ(Bar(), 0.0f);
  // Sowing a sown tile counts nothing; the crop was taken from the seed.
  tiles[0][0]->Seeding(MainTile::PlantsName::Wheat);
  EXPECT_EQ(fm->incrs2[0], 0);
  // Corn has plant index 2; the later Wheat left both the index and the product alone.
  EXPECT_EQ(tiles[0][0]->PlantIndex, 2);
  EXPECT_EQ(tiles[0][0]->ProductNames, ProductNames::Corn);
}

TEST_F(Fields, PloughingAWorkedTileIsRefusedWithTheRightNotice) {
  Make({3});
  MainTile* t = tiles[0][0];
  ASSERT_FALSE(t->Ploughing());
  t->Seeding(MainTile::PlantsName::Wheat);
  EXPECT_FALSE(t->Ploughing());
  EXPECT_EQ(Notice(), "<color=red>Plants are seeded.cuttivating destroying</color>");
  EXPECT_TRUE(t->isSeeded) << "unchanged";
  // Switches the tile by hand from sown to grown, which would otherwise take more than six minutes
  // of frames; the two states are refused with different notices.
  t->isSeeded = false;
  t->isGrow = true;
  EXPECT_FALSE(t->Ploughing());
  EXPECT_EQ(Notice(), "<color=red>destroying already grown feild</color>");
  EXPECT_EQ(fm->incrs[0], 1) << "only the first ploughing counted";
}

TEST_F(Fields, ASownTileShowsItsPlantAfterSixMinutesThenGrowsAndRipens) {
  Make({2});
  MainTile* t = tiles[0][0];
  t->Seeding(MainTile::PlantsName::Wheat);
  // 359.5 s and then 0.6 s put the clock at 360.1 s, so the plant has just appeared and grown for
  // about 0.1 s. At 0.6 units a second that is about 0.06, inside the tolerance of 0.1.
  Run(359.5f);
  EXPECT_FALSE(t->Temp) << "nothing shows before 360 s";
  Run(0.6f);
  ASSERT_TRUE(t->Temp);
  EXPECT_NEAR(t->Temp->transform()->localScale().y, 1.0f, 0.1f) << "the template's height to begin with";
  // Six units of height in GrowthTim (10 s): from 1 to 6.1 takes 8.5 s.
  Run(8.3f);
  // 8.4 s of growth is just short of the 8.5 s that (6.1 - 1) / 0.6 takes, so the tile still
  // counts as sown; half a second later it is grown.
  EXPECT_TRUE(t->isSeeded);
  Run(0.5f);
  EXPECT_FALSE(t->isSeeded);
  EXPECT_TRUE(t->isGrow);
  Run(0.04f);
  EXPECT_TRUE(t->isRiped) << "ripe on its first ripening frame";
  EXPECT_FALSE(t->Harvesting()) << "one of two tiles does not finish the stage";
  EXPECT_TRUE(t->isHarvested);
  EXPECT_EQ(fm->incrs3[0], 1);
  // The harvest removes the crop's object, and `Temp` is then used again for the stubble.
  EXPECT_FALSE(t->Temp);
  Run(1.1f);
  EXPECT_TRUE(t->Temp) << "stubble a second after the harvest";
}

TEST_F(Fields, HarvestingAndSprayingRefusals) {
  Make({3});
  EXPECT_FALSE(tiles[0][0]->Harvesting()) << "not ripe";
  EXPECT_EQ(fm->incrs3[0], 0);
  EXPECT_FALSE(tiles[0][0]->Sprayinging());
  // The return value cannot tell the two calls apart, as one tile of three does not finish the
  // stage either way; the count shows that the second was refused.
  EXPECT_FALSE(tiles[0][0]->Sprayinging());
  EXPECT_EQ(fm->incrs4[0], 1) << "a tile counts toward spraying once";
}

TEST_F(Fields, WholeFieldPreparationsTouchFieldZeroOnly) {
  // The second field is the control: FullyGrownField() takes no argument and must leave it as it
  // was.
  Make({3, 3});
  fm->FullyGrownField();
  for (MainTile* t : tiles[0]) {
    EXPECT_TRUE(t->isRiped);
    ASSERT_TRUE(t->Temp);
    // Child 0 is the template's sprite, green there and given the ripe colour on the tile's plant.
    EXPECT_EQ(t->Temp->transform()->GetChild(0)->gameObject()->GetComponent<SpriteRenderer>()->color,
              Color(1.0f, 0.92f, 0.016f, 1.0f));
  }
  for (MainTile* t : tiles[1]) EXPECT_FALSE(t->isRiped || t->Temp);
  EXPECT_TRUE(fm->ActiveFields[0]->GetComponent<CreateField>()->Checkingforhorvestor());
  EXPECT_FALSE(fm->ActiveFields[1]->GetComponent<CreateField>()->Checkingforhorvestor());
}

TEST_F(Fields, AFieldLaysItsTilesFromRowsAndColumns) {
  Build({{100, 1}});
  auto* tile = new GameObject("TileTemplate");
  tile->AddComponent<MainTile>()->Tile_ID = "F";
  tile->SetActive(false);
  auto* field = new GameObject("Field");
  field->SetActive(false);
  auto* cf = field->AddComponent<CreateField>();
  cf->mainTile = Ref<GameObject>(tile);
  cf->row = 3;
  cf->column = 4;
  cf->tileSize = 2;
  field->transform()->set_position({10, 0, 20});
  // Activation lays the tiles, so the template and sizes are set first. Four columns of 2 m
  // centred on x = 10 give 7, 9, 11 and 13; three rows centred on z = 20 give 18, 20 and 22. Tiles
  // are stored row by row: index 5 is 1 * 4 + 1, hence F_1_1.
  field->SetActive(true);
  ASSERT_EQ(cf->allTiles.size(), 12u);
  EXPECT_TRUE(cf->allTiles[0]->activeSelf());
  EXPECT_EQ(cf->allTiles[0]->transform()->position(), Vector3(7, 0, 18));
  EXPECT_EQ(cf->allTiles[11]->transform()->position(), Vector3(13, 0, 22));
  EXPECT_EQ(cf->allTiles[5]->GetComponent<MainTile>()->Tile_ID, "F_1_1");
}

// ---------------------------------------------------------------- painted ground

class Ground : public testing::Test {
 protected:
  Engine engine;
  PhysicsWorld world;
  vx_Surface* surface = nullptr;
  void SetUp() override {
    RegisterAll();
    Physics::queriesHitTriggers = false;
    // A 4 x 4 m plane with a vertex every metre, on a collider the painters' rays hit.
    auto* g = new GameObject("Surface");
    g->AddComponent<MeshFilter>()->set_mesh(MeshGen::Plane(4, 4, 5, 5));
    auto plane = std::make_shared<PhysicsMesh>();
    plane->positions = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
    plane->indices = {0, 1, 2, 0, 2, 3};
    g->AddComponent<MeshCollider>()->set_sharedMesh(plane);
    surface = g->AddComponent<vx_Surface>();
  }
  // Looks up a vertex within a millimetre of the point. A position between vertices fails the test
  // instead of passing with a default colour.
  Color At(float x, float z) {
    for (size_t i = 0; i < surface->vertices.size(); ++i)
      if (Vector3::Distance(surface->vertices[i], {x, 0, z}) < 1e-3f) return surface->colors[i];
    ADD_FAILURE() << "no vertex at " << x << ", " << z;
    return {};
  }
};

TEST_F(Ground, PaintingIsStrictAboutItsRadiusAndAWholeRepaintReplacesIt) {
  surface->ChangeWholeColor({0, 0, 0, 0});
  // A point 0.5 m from two vertices: a radius of 0.5 (squared 0.25) reaches neither.
  surface->ColorModification({0.5f, 0, 0}, 0.25f, {1, 0, 0, 0});
  EXPECT_EQ(At(0, 0), Color(0, 0, 0, 0));
  EXPECT_EQ(At(1, 0), Color(0, 0, 0, 0));
  // The second argument is the squared radius. 0.2501 just exceeds the 0.25 to the two near
  // vertices and reaches them, while (-1, 0) is 1.5 m away, 2.25 squared, and stays bare.
  surface->ColorModification({0.5f, 0, 0}, 0.2501f, {1, 0, 0, 0});
  EXPECT_EQ(At(0, 0), Color(1, 0, 0, 0));
  EXPECT_EQ(At(1, 0), Color(1, 0, 0, 0));
  EXPECT_EQ(At(-1, 0), Color(0, 0, 0, 0));
  EXPECT_EQ(surface->mesh->colors, surface->colors) << "the mesh shows the painted colours";
  surface->ChangeWholeColor({0, 1, 0, 0});
  EXPECT_EQ(At(0, 0), Color(0, 1, 0, 0));
}

TEST_F(Ground, APainterColoursTheGroundBelowItWithinTwoMetres) {
  struct Case {
    const char* what;
    float height;
    bool paints;
  } cases[] = {{"a painter a metre up paints", 1.0f, true}, {"a painter 2.5 m up paints nothing", 2.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surface->ChangeWholeColor({0, 0, 0, 0});
    auto* p = new GameObject("Painter");
    p->transform()->set_position({1, c.height, 1});
    auto* painter = p->AddComponent<vx_Painter2>();
    painter->color = vx_Painter2::ColorSelection::Green;
    // The vertices are a metre apart, so 0.6 reaches (1, 1) below the painter but not (0, 0),
    // which is 1.41 m away.
    painter->Radius = 0.6f;
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_EQ(At(1, 1) == Color(0, 1, 0, 0), c.paints);
    EXPECT_EQ(At(0, 0), Color(0, 0, 0, 0));
    // Destroyed at once, since a first painter still standing over (1, 1) would colour the ground
    // in the second case and make it fail.
    Object::DestroyImmediate(p);
  }
}

// ---------------------------------------------------------------- implements

TEST_F(Fields, AWorkToggleFlipsAndShowsItsMarkers) {
  Make({3});
  auto* go = new GameObject("Cultivator");
  GameObject* m1 = Child(go, "Marker1");
  GameObject* m2 = Child(go, "Marker2");
  auto* c = go->AddComponent<vx_Cultivator>();
  c->skider = Ref<GameObject>(m1);
  c->skider2 = Ref<GameObject>(m2);
  Run(0.1f);
  EXPECT_FALSE(m1->activeSelf()) << "markers hidden at start";
  // TaskDelegate() returns the state it has just switched to, so the first call gives true and the
  // second false.
  EXPECT_TRUE(c->TaskDelegate());
  EXPECT_TRUE(m1->activeSelf() && m2->activeSelf());
  EXPECT_FALSE(c->TaskDelegate());
  EXPECT_FALSE(m1->activeSelf() || m2->activeSelf());
}

TEST_F(Fields, ImplementsWorkOnlyTilesThatNeedIt) {
  Make({4});
  auto* go = new GameObject("Tools");
  auto* cultivator = go->AddComponent<vx_Cultivator>();
  auto* seeder = go->AddComponent<vx_Seeder>();
  Run(0.1f);
  Collider* col = tiles[0][0]->gameObject()->AddComponent<BoxCollider>();
  tiles[0][0]->gameObject()->tag = "FieldPatch";
  cultivator->OnTriggerEnter(col);
  EXPECT_FALSE(tiles[0][0]->isPlough) << "switched off: nothing happens";
  cultivator->Task();
  cultivator->OnTriggerEnter(col);
  EXPECT_TRUE(tiles[0][0]->isPlough);
  // Hidden first, so that a notice raised by the next contact would show.
  gm->Notificationpanel->SetActive(false);
  cultivator->OnTriggerEnter(col);
  EXPECT_FALSE(gm->Notificationpanel->activeSelf()) << "a ploughed tile is passed over without a notice";
  EXPECT_EQ(fm->incrs[0], 1);
  seeder->MashineTask();
  seeder->OnTriggerEnter(col);
  seeder->OnTriggerEnter(col);
  EXPECT_TRUE(tiles[0][0]->isSeeded);
  EXPECT_EQ(fm->incrs2[0], 1) << "a sown tile is not sown again";
}

TEST_F(Fields, TheSeedChoiceCyclesCornRiceWheat) {
  Make({1});
  auto* seeder = (new GameObject("Seeder"))->AddComponent<vx_Seeder>();
  Run(0.1f);
  std::vector<MainTile::PlantsName> seen;
  // Four presses for three crops: the first gives Corn, and the fourth shows that the cycle wraps
  // back to it.
  for (int i = 0; i < 4; ++i) {
    seeder->SeedChangerDelegate();
    seen.push_back(seeder->SeedingProducts);
  }
  using P = MainTile::PlantsName;
  EXPECT_EQ(seen, (std::vector<P>{P::Corn, P::Rice, P::Wheat, P::Corn}));
}

}  // namespace
