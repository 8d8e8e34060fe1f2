// The fuel tank and the tractor's own controls (lift, horn, fuel slot).
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "game/platform/sound_bank.h"
#include "engine/ui/image.h"
#include "game/vehicles/fuel_gauge.h"
#include "game/vehicles/fuel_system.h"
#include "game/vehicles/tractor_controller.h"
#include "game/vehicles/vehicle_controller.h"

using namespace furrow;

namespace {
class Tank : public testing::Test {
 protected:
  // Declared first so that the engine exists before the tractor and its components are created
  // below.
  Engine engine;
  GameObject* tractor = new GameObject("tractor");
  VehicleController* vehicle = tractor->AddComponent<VehicleController>();  // no wheels: it rests
  TractorController* machine = tractor->AddComponent<TractorController>();
  FuelSystem* fuel = nullptr;
  int dry = 0;

  // The settings and the listener are in place before the frame that starts the tank. A tank that
  // begins empty therefore reports during this call, and dry is already 1 when AddTank(0) returns.
  FuelSystem* AddTank(float start, float max = 100, float rate = 2) {
    fuel = tractor->AddComponent<FuelSystem>();
    fuel->startFuel = start;
    fuel->maxFuel = max;
    fuel->fuelConsumptionRate = rate;
    fuel->onFuelEnded += [this] { ++dry; };
    engine.Frame(0.02f);  // starts
    return fuel;
  }
};
}  // namespace

TEST_F(Tank, StartTrimsAnOverfullTankAndMarksAnEmptyOne) {
  struct Case {
    float start, max, after;
    bool dry;
  } cases[] = {{150, 100, 100, false}, {0, 100, 0, true}, {-3, 100, 0, true}, {40, 100, 40, false}};
  for (const Case& c : cases) {
    SetUp();
    // The tank stands on an object with no vehicle or tractor controller, so trimming and the
    // empty mark depend on the tank alone.
    auto* t = (new GameObject("t"))->AddComponent<FuelSystem>();
    t->startFuel = c.start;
    t->maxFuel = c.max;
    int ended = 0;
    t->onFuelEnded += [&] { ++ended; };
    engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(t->startFuel, c.after) << c.start;
    EXPECT_EQ(t->IsFuelEnded, c.dry) << c.start;
    EXPECT_EQ(ended, c.dry ? 1 : 0) << "the level hears of an empty tank once";
  }
}

TEST_F(Tank, OvershootingStepLeavesExactlyZeroThenGoesBelowQuietly) {
  AddTank(0.01f, 100, 1);
  // Nothing burns in this frame as the throttle is at rest. It only sets the step length, so the
  // ReduceFuel call below takes 1 x 0.05 from a tank holding 0.01.
  engine.Frame(0.05f);  // a caller whose step is 0.05 s
  fuel->ReduceFuel();
  EXPECT_FLOAT_EQ(fuel->startFuel, 0.0f);
  EXPECT_TRUE(fuel->IsFuelEnded);
  EXPECT_EQ(dry, 1);
  fuel->ReduceFuel();
  // The step that empties the tank is cut off at 0, but later steps are not: the next takes the
  // full 0.05. fuelFraction still answers 0, so a display never gets a negative share.
  EXPECT_FLOAT_EQ(fuel->startFuel, -0.05f);
  EXPECT_TRUE(fuel->IsFuelEnded);
  EXPECT_EQ(dry, 1) << "only the first empty step reports";
  EXPECT_FLOAT_EQ(fuel->fuelFraction(), 0.0f);
}

TEST_F(Tank, TheFuelSlotBurnsOnlyWithTheThrottlePressed) {
  AddTank(50, 100, 2);
  EXPECT_FALSE(machine->FuelDelegate().empty());
  float before = fuel->startFuel;
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(fuel->startFuel, before) << "standing costs nothing";
  // Half throttle still costs the full rate: 50 frames of 0.02 s take 2 units, so the size of the
  // throttle does not scale the burn.
  vehicle->set_throttleInput(-0.5f);  // reversing burns too
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(fuel->startFuel, before - 2.0f, 1e-3) << "2 per second for one second";
}

TEST_F(Tank, BuyingFillsAndTheVehicleDrivesAgain) {
  AddTank(0);
  // The vehicle keeps its own flag besides the tank's. It is set by hand here so that the test can
  // see BuyFuel clear both.
  vehicle->set_isFuelEnded(true);
  fuel->BuyFuel();
  EXPECT_FLOAT_EQ(fuel->startFuel, 100);
  EXPECT_FALSE(fuel->IsFuelEnded);
  EXPECT_FALSE(vehicle->isFuelEnded());
  // A step burns 2 x 0.02 = 0.04, more than the 0.01 left. The first report came when the tank
  // started empty, so this one makes two.
  fuel->startFuel = 0.01f;
  fuel->ReduceFuel();
  EXPECT_EQ(dry, 2) << "a second run-out reports again";
}

TEST_F(Tank, SlotsStartEmptyExceptTheHornWhichSoundsIt) {
  SoundBank::Register();
  GameObject* hornObj = new GameObject("Horn");
  hornObj->transform()->SetParent(tractor->transform(), false);
  auto* horn = hornObj->AddComponent<AudioSourceComponent>();
  horn->clip = "Horn";
  // The horn is assigned before the controller's first frame, so its slot can be filled when the
  // controller starts.
  machine->Horn = Ref<AudioSourceComponent>(horn);
  engine.Frame(0.02f);
  EXPECT_TRUE(machine->Deattaching().empty());
  EXPECT_TRUE(machine->AIDelegate().empty());
  EXPECT_TRUE(machine->SeedChangerDelegate().empty());
  EXPECT_TRUE(machine->FuelDelegate().empty()) << "no tank on this tractor";
  EXPECT_TRUE(machine->StorageAmountDelegate().empty());
  EXPECT_TRUE(machine->TaskCheckDelegate().empty());
  ASSERT_FALSE(machine->HornDelegate().empty());
  machine->HornDelegate()();
  EXPECT_TRUE(horn->isPlaying());
  EXPECT_EQ(machine->vehicle(), vehicle);
}

TEST_F(Tank, LiftButtonTogglesTheHitch) {
  auto* anim = tractor->AddComponent<Animator>();
  engine.Frame(0.02f);
  // Each call flips isLift and passes the new state to the animator's LiftUp, so the two must
  // agree after every press.
  machine->LiftingCultivator();
  EXPECT_TRUE(machine->isLift);
  EXPECT_TRUE(anim->GetBool("LiftUp"));
  machine->LiftingCultivator();
  EXPECT_FALSE(machine->isLift);
  EXPECT_FALSE(anim->GetBool("LiftUp")) << "two presses put it back down";
}

TEST_F(Tank, TheGaugeShowsHowFullTheTankIsAndTurnsRedWhenLow) {
  AddTank(100);
  auto* bar = (new GameObject("gauge fill"))->AddComponent<Image>();
  auto* gauge = (new GameObject("gauge"))->AddComponent<FuelGauge>();
  gauge->fill = Ref<Image>(bar);
  struct Case {
    float fuel;
    bool red;
  } cases[] = {{100, false}, {50, false}, {20, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    // The level is written straight into the tank and the throttle is at rest, so the frame
    // changes only the gauge.
    fuel->startFuel = c.fuel;
    engine.Frame(0.02f);
    EXPECT_NEAR(bar->fillAmount, c.fuel / 100, 0.01f);
    // The colour for an empty tank serves as the reference for red, so the palette can change
    // without touching the test. A fifth of a tank already counts as low, half a tank does not.
    EXPECT_EQ(bar->color == FuelGauge::ColourFor(0, gauge->lowFraction), c.red);
  }
}
