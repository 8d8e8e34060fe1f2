// The tipping trailer's loads (fill and empty times, pieces shown at a fill value, the
// stations), a loose piece lost exactly once, and the finish marker with a trailer inside.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "flow_fixture.h"
#include "game/hauling/carriers.h"

using namespace furrow;
using namespace furrow::test;

namespace {

class Kipper : public testing::Test {
 protected:
  Engine engine;
  vx_Kipper* kipper = nullptr;
  GameObject* pieces = nullptr;
  GameObject* heap = nullptr;
  Collider* loadStation = nullptr;
  Collider* dropStation = nullptr;

  void SetUp() override {
    RegisterAll();
    auto* k = new GameObject("Kipper");
    kipper = k->AddComponent<vx_Kipper>();
    pieces = Child(k, "Bales");
    for (int i = 0; i < 4; ++i) Child(pieces, "Bale" + std::to_string(i));
    heap = Child(k, "Heap");
    heap->transform()->set_localScale({2, 0.3f, 3});
    vx_Kipper::CountMaterial count;
    count.name = "Bales";
    count.parentTransfom = Ref<Transform>(pieces->transform());
    kipper->countMaterials.push_back(count);
    vx_Kipper::ScaleMaterial scale;
    scale.name = "Grain";
    scale.parentTransfom = Ref<Transform>(heap->transform());
    kipper->scaleMaterials.push_back(scale);
    auto station = [](const char* tag) {
      auto* g = new GameObject(tag);
      g->tag = tag;
      return static_cast<Collider*>(g->AddComponent<BoxCollider>());
    };
    loadStation = station("LoadStation");
    dropStation = station("DropStation");
  }
  int Shown() const {
    int n = 0;
    for (Transform* c : pieces->transform()->Children()) n += c->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  // Physics time until the trailer reports `full` (or `empty`), in seconds.
  float TimeUntil(bool* flag, float limit = 30) {
    float t = 0;
    while (!*flag && t < limit) {
      engine.Frame(0.02f);
      t += 0.02f;
    }
    return t;
  }
};

TEST_F(Kipper, CountLoadFillsInTenSecondsAtDefaultStorageAndFiveAtHalf) {
  for (float storage : {1000.0f, 500.0f}) {
    SCOPED_TRACE(storage);
    kipper->MaxStorage = storage;
    kipper->IsFull = false;
    kipper->countMaterials[0].value = 0;
    engine.Frame(0.02f);  // the trailer starts: its fill speed follows the storage
    kipper->JointStart();
    ASSERT_TRUE(kipper->SetMaterial(vx_Kipper::typesEnum::Count, 0, false));
    kipper->TriggerEnter(loadStation);
    float t = TimeUntil(&kipper->IsFull);
    EXPECT_NEAR(t, storage / 100.0f, 0.1f);  // 100 ÷ storage of the load per second
    EXPECT_FALSE(kipper->IsEmpty);
    EXPECT_EQ(Shown(), 4);
    kipper->TriggerExit(loadStation);
  }
}

TEST_F(Kipper, PiecesShownAtAFillValue) {
  kipper->SetMaterial(vx_Kipper::typesEnum::Count, 0, false);
  auto& m = kipper->countMaterials[0];
  struct Case { float value; int shown; } cases[] = {{0.0f, 1}, {0.2f, 1}, {0.25f, 2}, {0.5f, 3}, {0.74f, 3}, {0.75f, 4}, {1.0f, 4}};
  for (const Case& c : cases) {
    m.value = c.value;
    m.ShowPieces();
    EXPECT_EQ(Shown(), c.shown) << "value " << c.value;
  }
}

TEST_F(Kipper, FullTrailerStaysFullAndLeavingStopsTheRoutine) {
  engine.Frame(0.02f);
  kipper->SetMaterial(vx_Kipper::typesEnum::Scale, 0, true);
  EXPECT_FLOAT_EQ(heap->transform()->localScale().y, 1.0f);
  EXPECT_FLOAT_EQ(heap->transform()->localScale().x, 2.0f);
  EXPECT_TRUE(kipper->IsEmpty) << "a prepared load stays empty until it has been loaded";
  // A drop station does not empty a trailer that was never loaded.
  kipper->TriggerEnter(dropStation);
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(heap->transform()->localScale().y, 1.0f);
  kipper->TriggerExit(dropStation);
  // Loaded, then emptied: the heap shrinks to nothing and hides.
  kipper->TriggerEnter(loadStation);
  for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(kipper->IsFull);
  kipper->TriggerExit(loadStation);
  kipper->TriggerEnter(dropStation);
  for (int i = 0; i < 250; ++i) engine.Frame(0.02f);
  kipper->TriggerExit(dropStation);
  float halfway = heap->transform()->localScale().y;
  EXPECT_NEAR(halfway, 0.5f, 0.03f);
  for (int i = 0; i < 100; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(heap->transform()->localScale().y, halfway) << "leaving the station stops the routine";
  kipper->TriggerEnter(dropStation);
  for (int i = 0; i < 300; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(kipper->IsEmpty);
  EXPECT_FALSE(heap->activeSelf());
}

// A level that fills the trailer on the way starts it empty: nothing of the load shows until a
// loading station has filled it.
TEST_F(Kipper, AnEmptyTrailerShowsItsLoadOnlyOnceLoaded) {
  engine.Frame(0.02f);
  kipper->JointStart();
  ASSERT_TRUE(kipper->PrepareLoad(1, 0, false));
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(pieces->activeSelf());
  ASSERT_TRUE(kipper->PrepareLoad(0, 0, false));
  EXPECT_FALSE(heap->activeSelf());
  EXPECT_FALSE(kipper->LoadComplete());
  kipper->TriggerEnter(loadStation);
  for (int i = 0; i < 250; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(heap->activeSelf()) << "the heap shows while it grows";
  EXPECT_NEAR(kipper->LoadFill(), 0.5f, 0.03f);
  TimeUntil(&kipper->IsFull);
  EXPECT_TRUE(kipper->LoadComplete());
  EXPECT_FLOAT_EQ(heap->transform()->localScale().x, 2.0f) << "its width is the heap's own";
  EXPECT_FALSE(kipper->PrepareLoad(1, 7, false)) << "a load the trailer does not offer";
}

TEST_F(Kipper, MissingLoadIsRefusedAndUnchosenLoadIsHarmless) {
  EXPECT_FALSE(kipper->SetMaterial(vx_Kipper::typesEnum::Count, 4, true));
  EXPECT_FALSE(kipper->SetMaterial(vx_Kipper::typesEnum::Scale, -1, true));
  EXPECT_EQ(kipper->materialTypes, vx_Kipper::typesEnum::Scale);
  kipper->scaleMaterials.clear();
  kipper->TriggerEnter(loadStation);
  for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
  EXPECT_EQ(kipper->Fill(), 0.0f);
  EXPECT_EQ(kipper->GetMaterialName(), "");
}

TEST(MatTriggerPiece, LostOnceOnTheGroundNeverOnTheBedOrAnotherPiece) {
  Engine engine;
  PhysicsWorld world;
  RegisterAll();
  auto* ground = new GameObject("Ground");
  ground->AddComponent<BoxCollider>()->set_size({40, 1, 40});
  ground->transform()->set_position({0, -0.5f, 0});
  auto* bed = new GameObject("Bed");
  bed->tag = "matCarrier";
  bed->AddComponent<BoxCollider>()->set_size({2, 0.2f, 2});
  bed->transform()->set_position({0, 1, 0});
  auto* trailer = new GameObject("Trailer");
  auto* k = trailer->AddComponent<vx_Kipper>();
  int losses = 0;
  k->CounterAction = [&] { ++losses; };
  auto piece = [&](const char* name, Vector3 at) {
    auto* p = Child(trailer, name);
    p->tag = "material";
    p->transform()->set_position(at);
    p->AddComponent<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
    p->AddComponent<Rigidbody>()->set_mass(20);
    auto* m = p->AddComponent<MatTrigger>();
    m->lossEvent.AddListener([k] { k->MaterialTriggerEvent(); });
    return m;
  };
  MatTrigger* onBed = piece("OnBed", {0, 1.4f, 0});
  MatTrigger* onTop = piece("OnTop", {0, 1.95f, 0});
  MatTrigger* falling = piece("Falling", {4, 1.6f, 0});
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_EQ(losses, 0) << "kinematic for the first two seconds";
  for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
  EXPECT_FALSE(onBed->isTriggered);
  EXPECT_FALSE(onTop->isTriggered);
  EXPECT_TRUE(falling->isTriggered);
  EXPECT_EQ(losses, 1) << "a bounce on the ground is not a second loss";
  EXPECT_EQ(falling->transform()->parent(), nullptr);
  for (int i = 0; i < 260; ++i) engine.Frame(0.02f);
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(trailer->transform()->childCount(), 2) << "the lost piece is gone five seconds later";
}

// The finish marker with a trailer parked in it and the tractor inside as well.
TEST_F(FlowTest, TrailerInsideTheMarkerPassesWhateverElseIsInside) {
  Build({{200, 2}});
  engine.Frame(0.02f);
  gm->OnClickOK();
  ASSERT_EQ(gm->incr, 1);
  auto* trailer = new GameObject("Trailer");
  trailer->SetActive(false);
  trailer->AddComponent<vx_Kipper>();
  Collider* bed = Child(trailer, "Bed")->AddComponent<BoxCollider>();
  Collider* tractor = Child(nullptr, "Tractor")->AddComponent<BoxCollider>();
  // Only the tractor: nothing happens.
  gm->FinishPointTriggerEnter(tractor);
  gm->FinishPointTriggerStay(tractor);
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_EQ(gm->incr, 1);
  // Trailer in, and the tractor reports last on every step before the check.
  gm->FinishPointTriggerEnter(bed);
  gm->FinishPointTriggerStay(bed);
  gm->FinishPointTriggerStay(tractor);
  EXPECT_TRUE(gm->isFinish);
  engine.Frame(0.02f);
  gm->FinishPointTriggerStay(bed);
  gm->FinishPointTriggerStay(tractor);
  engine.Frame(0.02f);
  EXPECT_EQ(gm->incr, 2) << "the trailer inside passes the marker";
  // The trailer leaves; the tractor alone keeps nothing set.
  gm->FinishPointTriggerExit(bed);
  gm->FinishPointTriggerStay(tractor);
  EXPECT_FALSE(gm->isFinish);
  // A trailer already inside when the marker arrives passes it on its next report.
  gm->FinishPointTriggerStay(bed);
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_TRUE(gm->isLevelComplete);
}

// The level's trailer with an empty grain heap and a bed collider (given in `bed`); null when
// the heap cannot be chosen.
vx_Kipper* HeapTrailer(Engine& engine, GameManager* gm, Collider*& bed) {
  auto* trailer = new GameObject("Trailer");
  auto* k = trailer->AddComponent<vx_Kipper>();
  GameObject* heap = Child(trailer, "Heap");
  vx_Kipper::ScaleMaterial grain;
  grain.parentTransfom = Ref<Transform>(heap->transform());
  k->scaleMaterials.push_back(grain);
  bed = Child(trailer, "Bed")->AddComponent<BoxCollider>();
  gm->kipper = Ref<Behaviour>(k);
  engine.Frame(0.02f);
  k->JointStart();
  return k->PrepareLoad(0, 0, false) ? k : nullptr;
}

// The trailer stands in the marker for `seconds`, reporting every physics step.
void Parked(Engine& engine, GameManager* gm, Collider* bed, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
    gm->FinishPointTriggerStay(bed);
    engine.Frame(0.02f);
  }
}

// A level whose first marker stands on a loading (or drop) station, started, with its trailer.
class StationMarkerTest : public FlowTest {
 protected:
  // The trailer (null when the level did not start at its first marker), its bed in `bed`.
  vx_Kipper* Start(int markers, bool loading, Collider*& bed) {
    Build({{200, markers}});
    CheckPoint& first = (*gm->levelProperties[0].CheckPoints)[0];
    (loading ? first.isLoad : first.isUnload) = true;
    engine.Frame(0.02f);
    gm->OnClickOK();
    EXPECT_EQ(gm->incr, 1);
    return gm->incr == 1 ? HeapTrailer(engine, gm, bed) : nullptr;
  }
};

// A marker on a loading station passes only once the trailer inside it is full; the bar shows
// how full it is meanwhile.
TEST_F(StationMarkerTest, ALoadingMarkerWaitsForAFullTrailer) {
  Collider* bed = nullptr;
  vx_Kipper* k = Start(2, true, bed);
  ASSERT_NE(k, nullptr);
  auto* station = new GameObject("Bay");
  station->tag = "LoadStation";
  Collider* bay = station->AddComponent<BoxCollider>();
  gm->FinishPointTriggerEnter(bed);
  k->TriggerEnter(bay);
  auto parked = [&](float seconds) { Parked(engine, gm, bed, seconds); };
  parked(5);
  EXPECT_EQ(gm->incr, 1) << "half full";
  EXPECT_NEAR(gm->barhandle()->fillAmount, 0.5f, 0.03f);
  parked(5.5f);
  EXPECT_TRUE(k->IsFull);
  EXPECT_EQ(gm->incr, 2) << "full: on to the next marker";
  // Any other marker takes the trailer as it comes, full or not.
  k->IsFull = false;
  gm->FinishPointTriggerStay(bed);
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_TRUE(gm->isLevelComplete);
}

// A marker on a drop station passes once the trailer is empty. On the way the trailer may
// stand in two stations at once (they overlap along the road): leaving the first does not stop
// the unloading at the second.
TEST_F(StationMarkerTest, AnUnloadingMarkerWaitsForAnEmptyTrailerThroughOverlappingStations) {
  Collider* bed = nullptr;
  vx_Kipper* k = Start(1, false, bed);
  ASSERT_NE(k, nullptr);
  auto station = [](const char* name) {
    auto* g = new GameObject(name);
    g->tag = "DropStation";
    return g->AddComponent<BoxCollider>();
  };
  Collider* passed = station("PassedOnTheWay");
  Collider* drop = station("Drop");
  k->IsEmpty = false;  // filled at a loading station
  k->scaleMaterials[0].scale.y = 1;
  k->OnTriggerEnter(passed);
  k->OnTriggerEnter(drop);
  k->OnTriggerExit(passed);
  EXPECT_TRUE(k->isDropStation) << "still inside the second station";
  gm->FinishPointTriggerEnter(bed);
  auto parked = [&](float seconds) { Parked(engine, gm, bed, seconds); };
  parked(2);
  EXPECT_EQ(gm->incr, 1) << "still unloading";
  EXPECT_GT(gm->barhandle()->fillAmount, 0.1f) << "the bar shows how much is off";
  parked(10);
  EXPECT_TRUE(k->IsEmpty);
  EXPECT_TRUE(gm->isLevelComplete) << "empty: the delivery is done";
}

}  // namespace
