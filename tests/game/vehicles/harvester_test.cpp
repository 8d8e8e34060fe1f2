// The combine's machine controller: the header task, reaping as it sweeps, the grain tank,
// the pipe and the pour into a trolley alongside, and the autopilot on a ripe field.
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "flow_fixture.h"
#include "game/hauling/carriers.h"
#include "game/vehicles/harvester_controller.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// A vehicle whose forward speed the test sets.
class TestDrive : public Behaviour, public VehicleDemands {
 public:
  // Signed: negative means driving backwards, which the reaping test uses.
  float v = 0;
  GameObject* game_Object() override { return gameObject(); }
  float speed() const override { return v; }
  WheelCollider* wheelCollider() override { return nullptr; }
};

// A tile that counts how often it was reaped.
class TestTile : public Behaviour, public ICropTile {
 public:
  bool ripe = true;
  int reaped = 0;
  ProductNames crop = ProductNames::Corn;
  bool IsRipe() const override { return ripe; }
  // Returns false even when it reaps. The tests still expect the grain in the tank, so the return
  // value must not be read as success or failure; the counter tells whether the tile was cut.
  bool Harvesting() override {
    if (!ripe) return false;
    ripe = false;
    ++reaped;
    return false;
  }
  ProductNames Crop() const override { return crop; }
};

class TestField : public Behaviour, public ICropField {
 public:
  bool ready = true;
  // Answers whether the field is ready for the combine, set directly by the test.
  bool Checkingforhorvestor() const override { return ready; }
};

class TestPilot : public Behaviour, public IAutopilot {
 public:
  // The last area handed over. Together with the start counter it shows whether the combine spoke
  // to the autopilot at all.
  Transform* area = nullptr;
  int starts = 0;
  void SetFieldArea(Transform* a) override { area = a; }
  void StartAI() override { ++starts; }
};

class Combine : public testing::Test {
 protected:
  Engine engine;
  GameObject* root = new GameObject("Harvester");
  TestDrive* drive = nullptr;
  HarvesterController* h = nullptr;
  Animator* anim = nullptr;
  GameObject* chaff = nullptr;
  GameObject* dust = nullptr;
  ParticleSystem* stream = nullptr;

  void SetUp() override {
    RegisterAll();
    // The object stays inactive while it is put together and is switched on after the references
    // are set, so the controller does not wake up with half of them missing.
    root->SetActive(false);
    drive = root->AddComponent<TestDrive>();
    anim = root->AddComponent<Animator>();
    anim->parameters = {{"IsStart", AnimatorParameterType::Bool, 0}, {"IsDrop", AnimatorParameterType::Bool, 0}};
    h = root->AddComponent<HarvesterController>();
    chaff = Child(root, "Chaff");
    dust = Child(root, "HeaderDust");
    stream = Child(root, "GrainStream")->AddComponent<ParticleSystem>();
    // With automatic play off, a playing stream can only mean that the controller started it.
    stream->playOnAwake = false;
    h->SkidEffect = Ref<GameObject>(chaff);
    h->SkidEffect2 = Ref<GameObject>(dust);
    h->GraneEfect = Ref<ParticleSystem>(stream);
    root->SetActive(true);
    // One frame lets the components start, so the slots are filled and the effects are in their
    // resting state before a test looks at them.
    engine.Frame(0.02f);
  }

  // Returns the collider because that is what the combine's receivers take, and hands out the tile
  // itself if asked. The tests pass these colliders in by hand, so where the tile lies does not
  // matter.
  static Collider* Tile(TestTile** tile = nullptr, bool ripe = true) {
    auto* g = new GameObject("Tile");
    g->tag = "FieldPatch";
    auto* t = g->AddComponent<TestTile>();
    t->ripe = ripe;
    if (tile) *tile = t;
    return g->AddComponent<BoxCollider>();
  }
  // A grain trolley and its "Trailler" collider.
  static Collider* TrolleyBed(Trolly** trolley, float capacity = 1000) {
    auto* g = new GameObject("Trolley");
    g->SetActive(false);
    *trolley = g->AddComponent<Trolly>();
    (*trolley)->grainCapacity = capacity;
    // The collider sits on a child while the Trolly component is on its parent, so the combine has
    // to get from the one to the other.
    Collider* bed = Child(g, "Trailler")->AddComponent<BoxCollider>();
    g->SetActive(true);
    return bed;
  }
  // The slot is a toggle, so it is called only when the header is off; a second plain call would
  // switch it off again.
  void HeaderOn() {
    if (!h->isClutivating) h->TaskCheckDelegate()();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
};

}  // namespace

TEST_F(Combine, TaskSlotFlipsTheHeaderItsEffectsAndReturnsTheNewState) {
  EXPECT_FALSE(h->TaskCheckDelegate().empty());
  EXPECT_FALSE(h->StorageAmountDelegate().empty());
  EXPECT_FALSE(h->HornDelegate().empty());
  EXPECT_TRUE(h->Deattaching().empty()) << "a combine has nothing to detach";
  EXPECT_FALSE(chaff->activeSelf());
  EXPECT_FALSE(dust->activeSelf());
  // On, off and on again: the third call shows that nothing is left behind by switching off.
  for (bool expected : {true, false, true}) {
    EXPECT_EQ(h->TaskCheckDelegate()(), expected);
    EXPECT_EQ(h->isClutivating, expected);
    EXPECT_EQ(anim->GetBool("IsStart"), expected);
    EXPECT_EQ(chaff->activeSelf(), expected);
    EXPECT_EQ(dust->activeSelf(), expected);
  }
}

TEST_F(Combine, OnlyAWorkingHeaderMovingForwardReapsARipeTile) {
  struct Case {
    const char* what;
    bool header;
    float speed;
    bool ripe;
    int reaped;
  } cases[] = {
      {"driving forward with the header on", true, 2.0f, true, 1},
      {"standing", true, 0.0f, true, 0},
      {"creeping in place", true, 0.01f, true, 0},
      {"reversing", true, -1.5f, true, 0},
      {"header off", false, 2.0f, true, 0},
      {"a tile that is not ripe", true, 2.0f, false, 0},
  };
  for (const Case& c : cases) {
    // MachineTask flips the state, so it is called only when the case wants the other one.
    if (h->isClutivating != c.header) h->MachineTask();
    drive->v = c.speed;
    // Each case starts with an empty tank, so the amount afterwards is that of one tile or
    // nothing.
    h->AmountStorage = 0;
    TestTile* tile = nullptr;
    h->Receiver(Tile(&tile, c.ripe));
    EXPECT_EQ(tile->reaped, c.reaped) << c.what;
    EXPECT_FLOAT_EQ(h->AmountStorage, c.reaped * h->amountPerTile) << c.what;
    if (c.reaped) {
      EXPECT_EQ(h->ProductName, ProductNames::Corn) << "the tank holds the tile's crop";
    }
  }
  // Something other than a field tile under the header is left alone.
  auto* post = (new GameObject("Post"))->AddComponent<TestTile>();
  // The last case left the header on and the speed at 2, and this tile is ripe, so the missing tag
  // is the only thing that can protect it.
  h->Receiver(post->gameObject()->AddComponent<BoxCollider>());
  EXPECT_EQ(post->reaped, 0) << "only colliders tagged FieldPatch are reaped";
}

TEST_F(Combine, AFullTankSwingsThePipeOutAndLeavesTheCropStanding) {
  HeaderOn();
  drive->v = 2;
  h->MaxUnitStorage = 7;
  h->amountPerTile = 3;
  TestTile* tiles[4];
  // Binding to the array element by reference lets Tile store each new tile there for the checks
  // below. The tank goes 3, 6, 7: the third tile is cut although only 1 of its 3 units fits, and
  // the fourth is refused because the tank is full.
  for (TestTile*& t : tiles) h->Receiver(Tile(&t));
  EXPECT_FLOAT_EQ(h->AmountStorage, 7.0f) << "the last tile tops the tank up to its size";
  EXPECT_TRUE(h->isFilled);
  EXPECT_TRUE(anim->GetBool("IsDrop")) << "a full tank shows the pipe";
  EXPECT_EQ(tiles[2]->reaped, 1);
  EXPECT_EQ(tiles[3]->reaped, 0) << "there is no room for its grain";
  EXPECT_TRUE(tiles[3]->ripe);
}

TEST_F(Combine, TrailerAlongsideSetsAndClearsIsDrop) {
  Trolly* trolley = nullptr;
  Collider* bed = TrolleyBed(&trolley);
  auto* stranger = (new GameObject("Barrel"))->AddComponent<BoxCollider>();
  // A foreign collider is tried on entering and again on leaving: it must neither swing the pipe
  // out nor, later, end the link to the real trolley.
  h->ReceiverEnterSide(stranger);
  EXPECT_FALSE(anim->GetBool("IsDrop")) << "only an object named Trailler";
  h->ReceiverEnterSide(bed);
  EXPECT_TRUE(anim->GetBool("IsDrop"));
  EXPECT_TRUE(h->isTrailer);
  // The collider belongs to a child, so this shows that the combine found the component on the
  // parent object.
  EXPECT_EQ(h->trolley(), trolley);
  h->ReceiverExitSide(stranger);
  EXPECT_TRUE(anim->GetBool("IsDrop"));
  h->ReceiverExitSide(bed);
  EXPECT_FALSE(anim->GetBool("IsDrop"));
  EXPECT_FALSE(h->isTrailer) << "a trolley that drove off is not poured into";
  // The header side only notes the trolley it sees.
  h->Receiver(bed);
  EXPECT_TRUE(h->isTrailer);
  EXPECT_FALSE(anim->GetBool("IsDrop"));
}

TEST_F(Combine, UnloadingPoursTheTankIntoTheTrolleyAndEmptiesAFullOne) {
  HeaderOn();
  drive->v = 2;
  // Two tiles of 60 fill the tank exactly, and at 60 per second it takes two seconds to empty.
  h->MaxUnitStorage = 120;
  h->amountPerTile = 60;
  h->unloadRate = 60;
  h->Receiver(Tile());
  h->Receiver(Tile());
  ASSERT_TRUE(h->isFilled);
  GameObject* told = nullptr;
  int unloaded = 0;
  // Set before the trolley comes alongside, so that no report can be missed.
  h->onUnloaded = [&](GameObject* t) {
    told = t;
    ++unloaded;
  };
  Trolly* trolley = nullptr;
  Collider* bed = TrolleyBed(&trolley);
  h->ReceiverEnterSide(bed);
  // 80 frames are 1.6 s. After 1.2 s for the pipe some 0.4 s of pouring remain, about 24 units, so
  // the tank is caught partly emptied.
  Steps(80);  // the pipe swings out first (1.2 s), then pours
  EXPECT_GT(h->AmountStorage, 0.0f);
  EXPECT_LT(h->AmountStorage, 120.0f);
  EXPECT_FALSE(h->isFilled) << "unloading makes room: the tank is no longer full";
  EXPECT_TRUE(h->isPouring());
  EXPECT_TRUE(stream->isPlaying()) << "the grain stream shows while it pours";
  // The sum is checked in the middle of the pour, where a unit taken from one side but not given
  // to the other would show.
  EXPECT_NEAR(trolley->grainAmount + h->AmountStorage, 120.0f, 1e-3) << "no grain is lost or made";
  EXPECT_EQ(trolley->grainProduct, ProductNames::Corn);
  // Another 3 s, more than the roughly 1.6 s that the remaining grain needs.
  Steps(150);
  EXPECT_FLOAT_EQ(h->AmountStorage, 0.0f);
  EXPECT_NEAR(trolley->grainAmount, 120.0f, 1e-3);
  EXPECT_FALSE(stream->isPlaying());
  EXPECT_EQ(unloaded, 1) << "told once, when the tank ran empty";
  EXPECT_EQ(told, trolley->gameObject());
  // Harvesting goes on into the emptied tank.
  h->Receiver(Tile());
  EXPECT_FLOAT_EQ(h->AmountStorage, 60.0f);
}

TEST_F(Combine, PouringStopsWhenTheTrolleyIsFullOrLeaves) {
  HeaderOn();
  drive->v = 2;
  h->amountPerTile = 100;
  h->Receiver(Tile());
  Trolly* trolley = nullptr;
  // The trolley holds 40 against the 100 in the tank, so its room and not the supply ends the
  // pour.
  Collider* bed = TrolleyBed(&trolley, 40);
  h->ReceiverEnterSide(bed);
  Steps(200);
  EXPECT_FLOAT_EQ(trolley->grainAmount, 40.0f);
  EXPECT_NEAR(h->AmountStorage, 60.0f, 1e-3) << "the rest stays in the tank";
  EXPECT_FALSE(h->isPouring());
  // Emptying the trolley gives it room again, so only its departure can keep the grain in the
  // tank. No frame runs between this and the exit, so nothing can pour in between.
  trolley->UnloadGrain(40);
  h->ReceiverExitSide(bed);
  Steps(200);
  EXPECT_FLOAT_EQ(trolley->grainAmount, 0.0f) << "nothing pours with no trolley under the pipe";
  EXPECT_NEAR(h->AmountStorage, 60.0f, 1e-3);
}

TEST_F(Combine, AReadyFieldFillsTheAutopilotSlotUnlessTheAutopilotDrives) {
  auto* pilot = root->AddComponent<TestPilot>();
  auto* fieldObject = new GameObject("Field");
  fieldObject->tag = "FieldTag";
  auto* field = fieldObject->AddComponent<TestField>();
  Collider* area = fieldObject->AddComponent<BoxCollider>();

  field->ready = false;
  // The trigger is called directly, so the test controls exactly when the field is entered.
  h->OnTriggerEnter(area);
  EXPECT_TRUE(h->AIDelegate().empty()) << "nothing is ripe yet";

  field->ready = true;
  h->OnTriggerEnter(area);
  ASSERT_FALSE(h->AIDelegate().empty());
  EXPECT_EQ(pilot->area, fieldObject->transform());
  h->AIDelegate()();
  EXPECT_EQ(pilot->starts, 1) << "the slot starts the autopilot";

  // The autopilot drives and has put its own stop into the slot: a field entered now keeps it.
  int stops = 0;
  // Stands in for the stop action. It counts its calls, so the test can tell whether this action
  // or a fresh start is in the slot.
  h->AIDelegate() = CommonDelgate(CommonDelgate::Fn([&] { ++stops; }));
  drive->set_IsAIActive(true);
  // Cleared so that a second hand-over of the same field would be noticed.
  pilot->area = nullptr;
  h->OnTriggerEnter(area);
  h->AIDelegate()();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(pilot->starts, 1);
  EXPECT_EQ(pilot->area, nullptr);
}

TEST(GrainTrolley, CarriesOneProductWithinItsCapacityAndShowsItsHeap) {
  Engine engine;
  auto* g = new GameObject("Trolley");
  // Kept inactive until the heap and the capacity are set, so the trolley starts with both known.
  g->SetActive(false);
  auto* t = g->AddComponent<Trolly>();
  GameObject* heap = Child(g, "Grain");
  t->trollyMaterials = {{"Grain", Ref<Transform>(heap->transform())}};
  t->grainCapacity = 100;
  g->SetActive(true);
  engine.Frame(0.02f);
  EXPECT_FALSE(heap->activeSelf()) << "an empty trolley shows no heap";
  // The null product is refused even though the trolley is empty and has room.
  EXPECT_FLOAT_EQ(t->LoadGrain(ProductNames::Null, 10), 0.0f);
  EXPECT_FLOAT_EQ(t->LoadGrain(ProductNames::Wheat, 60), 60.0f);
  EXPECT_TRUE(heap->activeSelf());
  // The heap's height is the filled share: 60 of 100 gives 0.6.
  EXPECT_FLOAT_EQ(heap->transform()->localScale().y, 0.6f);
  EXPECT_FLOAT_EQ(t->LoadGrain(ProductNames::Corn, 10), 0.0f) << "no mixing";
  // Returns what was really taken, here 40 of the 60 offered. A caller has to subtract this result
  // and not the amount it offered, or grain would vanish.
  EXPECT_FLOAT_EQ(t->LoadGrain(ProductNames::Wheat, 60), 40.0f) << "only its room";
  EXPECT_FLOAT_EQ(t->GrainRoom(), 0.0f);
  EXPECT_FLOAT_EQ(t->UnloadGrain(30), 30.0f);
  // Asking for more than there is hands out the remaining 70 and empties the trolley, which also
  // frees it from its product.
  EXPECT_FLOAT_EQ(t->UnloadGrain(1000), 70.0f);
  EXPECT_EQ(t->GrainProduct(), ProductNames::Null) << "an emptied trolley takes any crop again";
  EXPECT_FALSE(heap->activeSelf());
  // The trolley is empty and open to any crop by now, so only the NaN amount can be the reason for
  // taking nothing.
  EXPECT_FLOAT_EQ(t->LoadGrain(ProductNames::Corn, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// Emptying the tank passes only a checkpoint without a marker that brought the very trolley
// the grain went into; in the middle of a field it changes nothing.
TEST_F(FlowTest, UnloadingIntoTheCheckpointsTrolleyPassesIt) {
  // Created in the template scene, apart from the running level, as the pattern from which the
  // level makes its own trolley.
  auto* trolleyTemplate = new GameObject("Trolley", engine.templateScene());
  Build({{300, 2}});
  gm->vehciles.emplace_back(trolleyTemplate);
  auto& points = *gm->levelProperties[0].CheckPoints;
  points[0].isfinishPointActive = false;  // the field
  points[1].isfinishPointActive = false;  // the trolley
  // Ties the second checkpoint to the trolley template added above.
  points[1].VehicleID = 1;
  Run(0.1f);
  gm->OnClickOK();
  auto* elsewhere = new GameObject("SomeTrolley");
  gm->OnHarvestUnloaded(elsewhere);
  EXPECT_EQ(gm->CheckpointsReached(), 0) << "the field checkpoint is passed by the field only";
  gm->NextCheckPoint();  // the field is done: the trolley arrives
  // The trolley must have arrived, otherwise the two calls below would prove nothing about telling
  // trolleys apart.
  ASSERT_NE(gm->extraVehile.Get(), nullptr);
  gm->OnHarvestUnloaded(elsewhere);
  gm->OnHarvestUnloaded(nullptr);
  // The single checkpoint counted is the field, passed by NextCheckPoint. Neither the stranger nor
  // null added to it.
  EXPECT_EQ(gm->CheckpointsReached(), 1);
  EXPECT_FALSE(gm->isLevelComplete);
  // The same call now passes because the object is the one the checkpoint brought, and as this is
  // the last of the two checkpoints the level ends.
  gm->OnHarvestUnloaded(gm->extraVehile.Get());
  EXPECT_TRUE(gm->isLevelComplete);
}
