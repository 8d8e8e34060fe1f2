/*
 * Checks an energy meter that is derived from a stored date instead of being counted. LifeSystem
 * divides the time since that date by the refill period, so spending moves the date later and
 * waiting refills the meter. The Energy component saves the date in the settings and shows the
 * count, bars and countdown. The fixture's wall clock stands still while frames run and moves when
 * a test calls Advance, so running frames refreshes the display without earning energy.
 */
#include "economy_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/economy/energy.h"
#include "game/economy/life_system.h"

using namespace furrow;
using namespace furrow::test;

TEST_F(EconomyTest, DatesRoundTripAsLocalTextAndRefuseAnythingElse) {
  std::string text = FormatDateTime(now);
  DateTime back;
  ASSERT_TRUE(ParseDateTime(text, back)) << text;
  // Exact equality works because the fixture's moment is a whole number of seconds, the finest
  // unit the text holds.
  EXPECT_EQ(back, now);
  EXPECT_EQ(text.size(), 19u);
  for (const char* bad : {"", "yesterday", "13/01/2026 10:00:00", "02/31/2026 10:00:00", "01/01/2026 24:00:00",
                          "01/01/2026 10:00:00 extra", "1/1/2026"}) {
    DateTime untouched = now;
    EXPECT_FALSE(ParseDateTime(bad, untouched)) << bad;
    // A refused text must leave the caller's date as it was.
    EXPECT_EQ(untouched, now);
  }
}

TEST_F(EconomyTest, CounterFollowsTheClock) {
  const TimeSpan period = Minutes(30);
  struct Case {
    const char* what;
    double lastUsedMinutesAgo;
    int count;
    double nextInMinutes;
  };
  // 95 minutes are three periods of 30 with 5 left over, so 25 remain. Division truncates toward
  // zero and the remainder keeps its sign: -45 gives -1 and -15, and the wait is 30 + 15 = 45.
  for (const Case& c : {Case{"95 minutes after the count stood at zero", 95, 3, 25},
                        Case{"ten hours: capped at ten, nothing to wait for", 600, 10, 0},
                        Case{"a clock moved back 20 minutes before the last use", -20, 0, 50},
                        Case{"a clock moved back 45 minutes", -45, -1, 45}}) {
    LifeSystem life(10, period, now);
    life.SetLastUsedDate(now - ToClock(Minutes(c.lastUsedMinutesAgo)));
    EXPECT_EQ(life.CurrentRemainingLifes(now), c.count) << c.what;
    EXPECT_NEAR(life.RemainingTime(now).count(), c.nextInMinutes * 60, 1e-3) << c.what;
  }
}

TEST_F(EconomyTest, ConsumingAndGaining) {
  LifeSystem fresh(10, Minutes(30), now);
  EXPECT_EQ(fresh.CurrentRemainingLifes(now), 10);
  EXPECT_EQ(fresh.RemainingTime(now).count(), 0);

  // A full meter whose last use lies long in the past drops the banked time.
  LifeSystem full(10, Minutes(30), now);
  full.SetLastUsedDate(now - ToClock(Minutes(10000)));
  EXPECT_TRUE(full.ConsumeLife(1, now));
  // 10000 minutes would be worth 333 units. Without dropping the surplus, the meter would still
  // read 10 after the spend.
  EXPECT_EQ(full.CurrentRemainingLifes(now), 9);
  EXPECT_NEAR(full.RemainingTime(now).count(), 30 * 60, 1e-3);

  // One left, last use 45 minutes ago: three can still be spent, and the count goes negative.
  LifeSystem low(10, Minutes(30), now);
  low.SetLastUsedDate(now - ToClock(Minutes(45)));
  EXPECT_TRUE(low.ConsumeLife(3, now));
  // Spending three moves the date 90 minutes later, to 45 minutes ahead of now, and -45 / 30
  // truncates to -1.
  EXPECT_EQ(low.CurrentRemainingLifes(now), -1);

  LifeSystem empty(10, Minutes(30), now);
  empty.SetLastUsedDate(now);
  DateTime before = empty.GetLastUseDate();
  // With nothing left the spend is refused, and the stored date must not move, or the refill
  // already earned would be lost.
  EXPECT_FALSE(empty.ConsumeLife(1, now));
  EXPECT_EQ(empty.GetLastUseDate(), before);

  fresh.GainLife(1);
  EXPECT_EQ(fresh.CurrentRemainingLifes(now), 10) << "no more than the maximum shows";
}

namespace {
struct EnergyRig {
  Energy* energy = nullptr;
  Text* count = nullptr;
  Text* countdown = nullptr;
  std::vector<GameObject*> bars;
};
EnergyRig MakeEnergy() {
  EnergyRig r;
  auto* root = new GameObject("EnergyBar");
  // Kept inactive while the references are filled in, so that the component's hooks first run with
  // all of them set.
  root->SetActive(false);
  r.energy = root->AddComponent<Energy>();
  r.count = (new GameObject("Count"))->AddComponent<Text>();
  r.countdown = (new GameObject("Countdown"))->AddComponent<Text>();
  r.energy->energyText = Ref<Text>(r.count);
  r.energy->energyRemainingText = Ref<Text>(r.countdown);
  r.energy->useEnergy = Ref<Button>((new GameObject("Use"))->AddComponent<Button>());
  for (int i = 0; i < 10; ++i) {
    r.bars.push_back(new GameObject("Bar"));
    r.energy->Bars.emplace_back(r.bars.back());
  }
  root->SetActive(true);
  return r;
}
int BarsShown(const EnergyRig& r) {
  int n = 0;
  // Reads each bar's own flag; the bars have no parent that could hide them.
  for (GameObject* b : r.bars) n += b->activeSelf() ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(EconomyTest, FreshInstallIsFullAndAvailable) {
  EnergyRig r = MakeEnergy();
  // No date has been stored yet, which must read as a full meter with no countdown.
  Run(0.6f);
  EXPECT_EQ(r.count->text, "10");
  EXPECT_EQ(BarsShown(r), 10);
  EXPECT_FALSE(r.countdown->gameObject()->activeSelf());
  EXPECT_TRUE(r.energy->isEnergyAvailable);
}

TEST_F(EconomyTest, EnergyComesFromTheStoredDateAcrossAClosedGame) {
  // The game was closed 95 minutes after the meter stood at zero.
  settings.SetString("date", FormatDateTime(now - ToClock(Minutes(95))));
  EnergyRig r = MakeEnergy();
  Run(0.6f);
  EXPECT_EQ(r.count->text, "3");
  EXPECT_EQ(BarsShown(r), 3);
  EXPECT_TRUE(r.countdown->gameObject()->activeSelf());
  EXPECT_EQ(r.countdown->text, "25 : 00");
  // 12 minutes 55 seconds off the 25:00 wait leaves 12:05.
  Advance(12 + 55.0 / 60);
  Run(0.6f);
  EXPECT_EQ(r.countdown->text, "12 : 05");
  // A clock moved back before the stored moment: no energy while the menu is open.
  Advance(-(12 + 55.0 / 60) - 185);
  Run(0.6f);
  EXPECT_FALSE(r.energy->isEnergyAvailable);
  EXPECT_EQ(r.count->text, "-3");
  EXPECT_EQ(BarsShown(r), 0);
  EXPECT_EQ(r.countdown->text, "30 : 00");
}

TEST_F(EconomyTest, StartingALevelSpendsOneUnitAndStoresIt) {
  EnergyRig r = MakeEnergy();
  Run(0.1f);
  ASSERT_TRUE(r.energy->ConsumeEnergy());
  EXPECT_EQ(r.energy->Count(), 9);
  DateTime stored;
  ASSERT_TRUE(ParseDateTime(settings.GetString("date"), stored)) << "stored at once, not only on pause";
  EXPECT_EQ(r.count->text, "9");
  // One unit went above, so these nine empty the meter of ten.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(r.energy->ConsumeEnergy());
  EXPECT_FALSE(r.energy->ConsumeEnergy()) << "no unit left: nothing spent";
  // The availability flag is read after some frames have run, not straight after the refused
  // spend.
  Run(1.1f);
  EXPECT_FALSE(r.energy->isEnergyAvailable);
  r.energy->GainEnergy();
  Run(0.6f);
  EXPECT_TRUE(r.energy->isEnergyAvailable);
  EXPECT_EQ(r.count->text, "1");
}
