/*
 * Plays levels from briefing to outcome in a scene assembled in code, checking panels, countdown,
 * cash, unlocks, analytics and notices. Build takes a pair of countdown seconds and checkpoint
 * count per level, optionally followed by the current level and the highest unlocked one. The
 * first frame then starts the level on its briefing, OnClickOK starts the countdown, and Run lets
 * game time pass. Settings, the time scale and the ad service outlive a single level, so tests
 * that play several levels or change these put them back themselves.
 */
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "flow_fixture.h"
#include "game/flow/notification.h"
#include "game/platform/ad_service.h"
#include "game/platform/promova_controller.h"

using namespace furrow;
using namespace furrow::test;

TEST_F(FlowTest, StartShowsBriefingSpawnsVehicleAtStartAndPlacesMarker) {
  Build({{125, 2}});
  engine.Frame(0.02f);
  EXPECT_TRUE(gm->levelDescriptionPanel->activeSelf());
  EXPECT_FALSE(gm->GamePlayPanel->activeSelf());
  EXPECT_EQ(description->text, "Task 1");
  GameObject* v = gm->PlayerObject();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->transform()->position(), (Vector3{1, 0, 2}));
  // Counts markers placed, not passed: the first is already out during the briefing, while
  // CheckpointsReached is still 0 at that point.
  EXPECT_EQ(gm->incr, 1);
  ASSERT_TRUE(gm->finishPoint);
  EXPECT_TRUE(gm->finishPoint->activeSelf());
  EXPECT_FALSE(gm->isFinshPoint);
  EXPECT_TRUE(Analytics::Logged("GAME_SCENE_LEVEL_1_SCREEN"));
}

TEST_F(FlowTest, CountdownTextsAndFailure) {
  Build({{125, 1}});
  engine.Frame(0.02f);
  gm->OnClickOK();
  // 125 s is 02 : 05, but the first second is taken off the display as soon as the countdown
  // starts.
  EXPECT_EQ(timer->text, "02 : 04");
  EXPECT_TRUE(gm->GamePlayPanel->activeSelf());
  Run(1.0f);
  EXPECT_EQ(timer->text, "02 : 03");
  // With the second already run, 124 s have passed and the text reaches zero. Failure comes one
  // second after that, when the full 125 s are used up, so the panel must still be hidden here.
  Run(123.0f);
  EXPECT_EQ(timer->text, "00 : 00");
  EXPECT_FALSE(gm->levelFailedPanel->activeSelf());
  Run(1.1f);
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(Analytics::Logged("LEVEL_1_FAILED"));
}

TEST_F(FlowTest, ShortAndZeroCountdowns) {
  Build({{1, 1}});
  engine.Frame(0.02f);
  // Starts the countdown directly, without the briefing. One second shows as 00 : 00 at once, yet
  // the level still lasts the whole second: not failed at 0.9 s, failed by 1.1 s.
  gm->TimerCocoCall(1);
  EXPECT_EQ(timer->text, "00 : 00");
  Run(0.9f);
  EXPECT_FALSE(gm->levelFailedPanel->activeSelf());
  Run(0.2f);
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
  // The failure stopped game time, so the scale, the panel and the flag are all put back before
  // the second countdown.
  Time::set_timeScale(1);
  gm->levelFailedPanel->SetActive(false);
  gm->isLevelFailed = false;  // as a fresh level
  gm->TimerCocoCall(0);
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf()) << "a zero countdown fails as it starts";
}

TEST_F(FlowTest, PauseHoldsTheCountdownAndBackKeyResumes) {
  Build({{10, 1}});
  engine.Frame(0.02f);
  gm->OnClickOK();
  gm->OnClickPause();
  EXPECT_TRUE(gm->PausePanel->activeSelf());
  EXPECT_TRUE(gm->BackGroundPanel->activeSelf());
  // Three times the length of the countdown, so a text still at 00 : 09 shows that pausing really
  // stopped it.
  Run(30.0f);
  EXPECT_EQ(timer->text, "00 : 09");
  // The key is down for one frame and released before the next, so a single press is handled once.
  Input::SetKey(KeyCode::Back, true);
  engine.Frame(0.02f);
  Input::BeginFrame();
  Input::SetKey(KeyCode::Back, false);
  EXPECT_TRUE(gm->GamePlayPanel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(FlowTest, BackKeyOnBriefingStartsTheLevelAsStartDoes) {
  Build({{10, 1}});
  engine.Frame(0.02f);
  Input::SetKey(KeyCode::Back, true);
  engine.Frame(0.02f);
  Input::BeginFrame();
  Input::SetKey(KeyCode::Back, false);
  EXPECT_TRUE(gm->isGamePlay);
  EXPECT_TRUE(gm->countdownStarted());
  EXPECT_EQ(timer->text, "00 : 09");
  // Longer than the 10 s countdown, so a level started by the back key must have failed by now.
  Run(12.0f);
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf()) << "the countdown runs and ends the level";
}

// Each way a level can end, and what must not happen after it.
TEST_F(FlowTest, OutcomesAreFinal) {
  struct Case {
    const char* name;
    float passAt;       // seconds into a 3 s countdown when the last checkpoint is passed; < 0: never
    int splashes;       // pond entries after that moment (two colliders of one vehicle: 2)
    bool completed;
  } cases[] = {
      {"passed with 1.5 s left, countdown ends during the wait", 1.5f, 0, true},
      {"passed, then driven into the pond during the wait", 1.0f, 2, true},
      {"pond entry by two body colliders fails once", -1.0f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the cash and unlocks of the previous case; otherwise its reward of 100 would show up
    // in this one's total.
    settings.DeleteAll();
    Build({{3, 1}});
    engine.Frame(0.02f);
    gm->OnClickOK();
    auto* car = Child(nullptr, "Car");
    car->tag = "Vehicle";
    auto* body = car->AddComponent<BoxCollider>();
    auto* cab = Child(car, "Cab")->AddComponent<BoxCollider>();
    cab->gameObject()->tag = "Vehicle";
    // Taken after the level has started, so the screen event logged at scene start is not counted
    // as an outcome.
    int before = Analytics::EventCount();
    if (c.passAt >= 0) {
      Run(c.passAt);
      // The level has a single checkpoint, so this one call wins it. The reward panel follows two
      // seconds later, and in that gap a late failure could still interfere.
      gm->NextCheckPoint();
    }
    if (c.splashes > 0) gm->WaterTriggerEnter(body);
    if (c.splashes > 1) gm->WaterTriggerEnter(cab);
    // Covers both the rest of the 3 s countdown and the two-second wait for the reward, so a
    // second outcome would have had time to appear.
    Run(6.0f);
    EXPECT_EQ(gm->levelCompletePanel->activeSelf(), c.completed);
    EXPECT_EQ(gm->levelFailedPanel->activeSelf(), !c.completed);
    EXPECT_EQ(gm->isLevelFailed, !c.completed);
    EXPECT_EQ(settings.GetInt("TotalCash"), c.completed ? 100 : 0);
    EXPECT_EQ(Analytics::EventCount() - before, 1) << "one outcome event: " << Analytics::LastEvent();
    EXPECT_EQ(Analytics::LastEvent(), c.completed ? "LEVEL_1_COMPLETED" : "LEVEL_1_FAILED");
    // The frame that follows carries out the destruction, so the next Build does not share the
    // scene with this controller.
    Object::Destroy(gm->gameObject());
    engine.Frame(0.02f);
    // The time scale is global and a failed level leaves it at zero, which would freeze the next
    // case.
    Time::set_timeScale(1);
  }
}

TEST_F(FlowTest, CashShowsTheStoreAtStartAndCheckpointsCountWhenReached) {
  settings.SetInt("TotalCash", 750);
  Build({{100, 2}});
  engine.Frame(0.02f);
  EXPECT_EQ(cash->text, "750");
  EXPECT_EQ(gm->CheckpointsReached(), 0) << "on the briefing nothing is reached yet";
  gm->NextCheckPoint();
  EXPECT_EQ(gm->CheckpointsReached(), 1);
  gm->NextCheckPoint();
  EXPECT_EQ(gm->CheckpointsReached(), 2);
}

TEST_F(FlowTest, PanelSwitchTable) {
  Build({{10, 1}});
  // The flags follow the argument order of SetActivePanel, which is also the order of the checks
  // below. The background shows behind every panel except gameplay and the briefing; the last row
  // turns on both of those and still expects none.
  struct Case {
    bool flags[7];
    bool background;
  } cases[] = {
      {{true, false, false, false, false, false, false}, false},
      {{false, true, false, false, false, false, false}, true},
      {{false, false, true, false, false, false, false}, false},
      {{false, false, false, true, false, false, false}, true},
      {{false, false, false, false, true, false, false}, true},
      {{false, false, false, false, false, true, false}, true},
      {{false, false, false, false, false, false, true}, true},
      {{true, false, true, false, false, false, false}, false},
  };
  for (const Case& c : cases) {
    const bool* f = c.flags;
    gm->SetActivePanel(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    EXPECT_EQ(gm->GamePlayPanel->activeSelf(), f[0]);
    EXPECT_EQ(gm->PausePanel->activeSelf(), f[1]);
    EXPECT_EQ(gm->levelDescriptionPanel->activeSelf(), f[2]);
    EXPECT_EQ(gm->levelCompletePanel->activeSelf(), f[3]);
    EXPECT_EQ(gm->levelFailedPanel->activeSelf(), f[4]);
    EXPECT_EQ(gm->loadingPanel->activeSelf(), f[5]);
    EXPECT_EQ(gm->WatchVideoPanel->activeSelf(), f[6]);
    EXPECT_EQ(gm->BackGroundPanel->activeSelf(), c.background);
    EXPECT_EQ(gm->isGamePlay, f[0]);
    EXPECT_EQ(gm->isPause, f[1]);
    EXPECT_EQ(gm->isLevelDescription, f[2]);
  }
}

TEST_F(FlowTest, LevelWithoutCheckpointsCompletesWithRewardAfterTwoSeconds) {
  Build({{100, 0}});
  engine.Frame(0.02f);
  EXPECT_TRUE(gm->isLevelComplete);
  EXPECT_TRUE(Analytics::Logged("LEVEL_1_COMPLETED"));
  // The level was won in its very first frame, so the panel is due at 2 s: hidden after 1.9 s,
  // shown by 2.1 s.
  Run(1.9f);
  EXPECT_FALSE(gm->levelCompletePanel->activeSelf());
  Run(0.2f);
  EXPECT_TRUE(gm->levelCompletePanel->activeSelf());
  EXPECT_EQ(reward->text, "REWARD:   100");
  EXPECT_EQ(settings.GetInt("TotalCash"), 100);
  EXPECT_EQ(settings.GetInt("UnlockLevel"), 2);
  EXPECT_EQ(cash->text, "100");
  gm->CompleteLevel();
  EXPECT_EQ(settings.GetInt("TotalCash"), 100) << "a second call while the panel shows pays nothing";
  // Pays twice the reward on top of what was already paid: 100 + 200 = 300, while the text shows
  // only the 200.
  gm->DoubleReward();
  EXPECT_EQ(reward->text, "REWARD:   200");
  EXPECT_EQ(settings.GetInt("TotalCash"), 300);
  EXPECT_FALSE(gm->levelCompletePanel->transform()->GetChild(1)->gameObject()->activeSelf()) << "Level2x hides";
}

TEST_F(FlowTest, RewardsAndUnlocksAcrossLevels) {
  struct Case {
    int level, unlocked;
    int cash, unlockedAfter;
  } cases[] = {{1, 1, 100, 2}, {19, 19, 1900, 20}, {20, 20, 2000, 20}, {3, 7, 300, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    settings.DeleteAll();
    std::vector<std::pair<int, int>> levels(20, {100, 1});
    Build(levels, c.level, c.unlocked);
    engine.Frame(0.02f);
    gm->CompleteLevel();
    EXPECT_EQ(settings.GetInt("TotalCash"), c.cash);
    EXPECT_EQ(settings.GetInt("UnlockLevel"), c.unlockedAfter);
    Object::Destroy(gm->gameObject());
    engine.Frame(0.02f);
    Time::set_timeScale(1);
  }
}

TEST_F(FlowTest, NextRaisesLevelAndLevelOutsideTableIsClamped) {
  Build({{100, 1}, {100, 1}});
  engine.Frame(0.02f);
  gm->OnClickNext();
  EXPECT_EQ(settings.GetInt("CurrentLevel"), 2);
  // Far beyond the two records built above.
  settings.SetInt("CurrentLevel", 21);
  // The first start already moved the marker count on, so it is reset before the level is started
  // again.
  gm->incr = 0;
  gm->StartLevel();
  // The level field counts from 0 and the saved setting from 1, so the last of two records is 1
  // here and 2 in the settings.
  EXPECT_EQ(gm->level, 1) << "past the last record plays the last one";
  EXPECT_EQ(settings.GetInt("CurrentLevel"), 2);
}

TEST_F(FlowTest, LoadLossFailsAfterToleratedCount) {
  Build({{100, 1}});
  engine.Frame(0.02f);
  // With no losses tolerated, the very first call must fail the level.
  gm->leveldata.CountRequire = 0;
  gm->MaterialCounter();
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
}

TEST_F(FlowTest, ControlLayoutsWrapAndMachineButtonsFollowSlots) {
  Build({{100, 1}});
  auto* detach = Child(nullptr, "Detach")->AddComponent<Button>();
  auto* task = Child(nullptr, "Task")->AddComponent<Button>();
  // Assigned before the first frame, because starting the level is what hides them while the
  // vehicle's slots are empty.
  gm->DetachingButton = Ref<Button>(detach);
  gm->taskButton = Ref<Button>(task);
  engine.Frame(0.02f);
  EXPECT_FALSE(detach->gameObject()->activeSelf());
  EXPECT_FALSE(task->gameObject()->activeSelf());
  auto* v = gm->PlayerObject()->GetComponent<StandInVehicle>();
  int worked = 0;
  v->task += [&] {
    ++worked;
    return true;
  };
  gm->checktaskStatus();
  EXPECT_TRUE(task->gameObject()->activeSelf());
  // Calls the vehicle's task once and ends with isTask true, matching what the handler returned.
  gm->StartStopMachine();
  EXPECT_EQ(worked, 1);
  EXPECT_TRUE(gm->isTask);
  // Three layouts, so three switches go 0, 1, 2 and back to 0.
  for (int i = 0; i < 3; ++i) gm->SwitchControl();
  EXPECT_EQ(gm->switchControlCounter, 0);
  EXPECT_TRUE(gm->Controls[0]->activeSelf());
  EXPECT_FALSE(gm->Controls[2]->activeSelf());
}

TEST_F(FlowTest, NoticesAndIncrements) {
  Build({{100, 1}});
  engine.Frame(0.02f);
  // The key does not exist yet, so the increment is added to zero; the float form below behaves
  // alike.
  Notification::SetIncrement("Fresh", 5);
  EXPECT_EQ(settings.GetInt("Fresh"), 5);
  Notification::SetIncrement("FreshF", 0.5f);
  EXPECT_FLOAT_EQ(settings.GetFloat("FreshF"), 0.5f);
  EXPECT_EQ(Notification::GetEnumIndex(ProductNames::Null), 5);
  int ran = 0;
  Notification::Note("Go on", Callable<void()>([&] { ++ran; }));
  GameObject* panel = Notification::panel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(panel->transform()->GetChild(0)->GetChild(1)->GetComponent<Text>()->text, "Go on");
  EXPECT_TRUE(noticeAction->gameObject()->activeSelf());
  // A plain note hides the button but keeps the pending action, so the first click below still
  // runs it and the second finds nothing left.
  Notification::Note("Plain now");
  EXPECT_FALSE(noticeAction->gameObject()->activeSelf());
  noticeAction->onClick.Invoke();
  EXPECT_EQ(ran, 1) << "the action survives a plain note";
  noticeAction->onClick.Invoke();
  EXPECT_EQ(ran, 1) << "and runs once";
  auto* a = Child(nullptr, "a");
  auto* b = Child(nullptr, "b");
  b->SetActive(false);
  Notification::SetActiveOther(a, b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  TransfromObj t;
  t.position = {1, 2, 3};
  t.rotation = {0, 90, 0};
  Notification::SetTransformValues(a->transform(), t);
  TransfromObj back = Notification::GetTransformValues(a->transform());
  EXPECT_NEAR(back.position.y, 2, 1e-5);
  EXPECT_NEAR(back.rotation.y, 90, 1e-3);
  // A zero argument gives infinity, so callers have to expect a result that is not finite.
  EXPECT_TRUE(std::isinf(Notification::Rateof(0)));
}

TEST_F(FlowTest, WaterFailsTheLevelOnlyForVehicles) {
  Build({{100, 1}});
  engine.Frame(0.02f);
  auto* cow = Child(nullptr, "Cow");
  cow->tag = "Cow";
  // The trigger is called directly with a collider whose object carries the wrong tag; the car
  // below differs in its tag.
  gm->WaterTriggerEnter(cow->AddComponent<BoxCollider>());
  EXPECT_FALSE(gm->levelFailedPanel->activeSelf());
  auto* car = Child(nullptr, "Car");
  car->tag = "Vehicle";
  auto* why = TextChild(nullptr, "Why");
  gm->FailedReasonText = Ref<Text>(why);
  gm->WaterTriggerEnter(car->AddComponent<BoxCollider>());
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
  EXPECT_EQ(why->text, "Splash! The tractor ended up in the pond.");
}

TEST_F(FlowTest, PhoneShowsTheLevelEndInterstitialRequestedAtSceneStart) {
  Ads::UseSimulatedPhone(0.5f, 1.0f);
  int shown = 0;
  Ads::SetPresenter({[&](const std::string&) { ++shown; }, [] {}});
  // Exists before the level is built, so the request made at scene start has a controller to go
  // to.
  auto* ads = (new GameObject("ads"))->AddComponent<PromovaController>();
  Build({{100, 1}});
  engine.Frame(0.02f);
  EXPECT_NE(ads->interstitialAd, nullptr) << "requested when the gameplay scene starts";
  gm->OnClickOK();
  Run(1.0f);
  gm->NextCheckPoint();
  Run(1.1f);
  EXPECT_EQ(shown, 1) << "one second after the last checkpoint";
  // The presenter holds a reference to the local counter, so it has to be replaced before this
  // test returns.
  Ads::SetPresenter({});
  Ads::UseDesktop();
}

// Until trailers arrive, a drive-to-the-marker level is won by driving the player's vehicle
// into the marker; a level with a trailer still asks for the trailer, and nothing else counts.
TEST_F(FlowTest, ThePlayersVehiclePassesTheMarkerOfALevelWithoutATrailer) {
  struct Case {
    const char* what;
    bool playerCollider, levelHasTrailer, passes;
  } cases[] = {{"the player's vehicle", true, false, true},
               {"a cow", false, false, false},
               {"the vehicle in a trailer level", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.DeleteAll();
    Build({{100, 1}});
    engine.Frame(0.02f);
    gm->OnClickOK();
    if (c.levelHasTrailer) gm->kipper = Ref<Behaviour>(gm);  // any component stands for the trailer
    // The cab is an untagged child of the player's vehicle, so it has to be recognised by whose
    // object it belongs to, not by a tag of its own.
    GameObject* who = c.playerCollider ? Child(gm->PlayerObject(), "Cab") : Child(nullptr, "Cow");
    gm->FinishPointTriggerEnter(who->AddComponent<BoxCollider>());
    Run(0.1f);
    EXPECT_EQ(gm->isLevelComplete, c.passes);
    if (c.passes) {
      // Posted during the two-second wait, so the reward panel has to clear a notice that is
      // already up.
      Notification::Note("A tip from the tutorial");
      Run(2.1f);
      EXPECT_TRUE(gm->levelCompletePanel->activeSelf());
      EXPECT_FALSE(gm->Notificationpanel->activeSelf()) << "no notice over the reward";
    }
    Object::Destroy(gm->gameObject());
    engine.Frame(0.02f);
    Time::set_timeScale(1);
  }
}
