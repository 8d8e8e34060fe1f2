/*
 * Runs one level from briefing to outcome. StartLevel reads the level number, builds the player's
 * vehicle and sets up the first checkpoint; NextCheckPoint then moves a single marker along the
 * list and completes the level at its end. A checkpoint is passed by a trailer or vehicle standing
 * in the marker, by a hitching, or by a harvester's unloading. SetActivePanel switches the screens
 * and the flags that the back key goes by. The player's buttons call delegates that the vehicle
 * offers, and the outcome methods pay, unlock and stop time.
 */
#include "game/flow/game_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/finish_point.h"
#include "game/flow/notification.h"
#include "game/flow/stored_progress.h"
#include "game/flow/tutorial.h"
#include "game/platform/analytics.h"
#include "game/platform/audio_controller.h"
#include "game/platform/chronel_handler.h"
#include "game/platform/promova_controller.h"
#include "game/vehicles/fuel_system.h"
#include "game/vehicles/harvester_controller.h"
#include "game/world/arrows.h"
#include "game/world/vehicle_camera.h"

namespace furrow {

namespace {
constexpr int kLastLevel = StoredProgress::kLastLevel;

void SetActive(const Ref<GameObject>& go, bool active) {
  if (GameObject* g = go.Get()) g->SetActive(active);
}

Text* FirstTextInChildren(GameObject* go) { return go ? go->GetComponentInChildren<Text>(true) : nullptr; }

// A collider belongs to a trailer when its object or one of its parents carries one.
ILoadCarrier* TrailerOf(Collider* col) {
  // Walks up from the collider's own object, so the nearest carrier wins and a part deep inside a
  // trailer still leads to it. Null means the collider belongs to none.
  if (!col) return nullptr;
  for (Transform* t = col->transform(); t; t = t->parent())
    if (auto* k = t->gameObject()->GetComponent<ILoadCarrier>()) return k;
  return nullptr;
}
bool BelongsToTrailer(Collider* col) { return TrailerOf(col) != nullptr; }
}  // namespace

// Counts from 1, with 1 for an unset value, while the member level counts from 0 to index the
// table.
int GameManager::CurrentLevel() { return StoredProgress::Read("CurrentLevel", 1); }

// incr is the number of checkpoints set up so far, and the last of them is still open. With three
// checkpoints and incr at 2, the second is active and 1 is reached. Before the first one the -1 is
// raised to 0. On completion incr stays at 3, so that case returns the full count by itself.
int GameManager::CheckpointsReached() const {
  int count = leveldata.CheckPoints ? static_cast<int>(leveldata.CheckPoints->size()) : 0;
  if (isLevelComplete) return count;
  return std::clamp(incr - 1, 0, count);
}

GameObject* GameManager::PlayerObject() const {
  IVehicleInput* v = activePlayer();
  return v ? v->game_Object() : nullptr;
}

void GameManager::PlayClick() { AudioController::instance()->PlayOnButtonClick(); }

// ---------------------------------------------------------------- lifecycle

void GameManager::Awake() {
  // The finder reads instance at each call and not once here, so it follows the manager now in
  // place and gives null when there is none.
  instance = Ref<GameManager>(this);
  ILevelControls::SetFinder([]() -> ILevelControls* { return instance.Get(); });
}

void GameManager::OnEnable() {
  LogSceneEvent("GAME_SCENE_SCREEN_ENTER", "_SCREEN", "ENTER");
}

void GameManager::OnDisable() {
  LogSceneEvent("GAME_SCENE_SCREEN_EXIT", "_SCREEN", "EXIT");
}

void GameManager::OnApplicationQuit() {
  LogSceneEvent("GAME_SCENE_SCREEN_APPLICATION_QUIT", "_SCREEN_APPLICATION_QUIT", "QUIT");
}

// Sends one event for the screen and one for the level. Entering level 3 logs
// GAME_SCENE_LEVEL_3_SCREEN with the parameter ENTER.
void GameManager::LogSceneEvent(const std::string& param, const std::string& levelSuffix, const std::string& levelParam) {
  std::string l = std::to_string(CurrentLevel());
  Analytics::LogEvent("GAME_SCENE_SCREEN", param, 1);
  Analytics::LogEvent("GAME_SCENE_LEVEL_" + l + levelSuffix, levelParam, 1);
}

void GameManager::Start() {
  // The pause and outcome panels leave the time scale at ZeroTime, and a restart from one of them
  // would otherwise begin frozen.
  Time::set_timeScale(1);
  if (levelDescriptionPanel) ShowLevelDescription();
  else showGameplay();
  // Has to come before the two status checks below, since they read the delegates of the vehicle
  // that StartLevel creates.
  StartLevel();
  updateCash();
  checktaskStatus();
  checkDetachingStatus();
  StartCoroutine(DelayedCheckEnergy());
  // The level-end interstitial needs one loaded by then; until a loading screen requests
  // it, the gameplay scene does when no interstitial is on its way yet.
  if (PromovaController* ads = PromovaController::Instance.Get(); ads && Ads::IsPhone() && !ads->interstitialAd)
    ads->RequestAndLoadInterstitialAd();
}

Routine GameManager::DelayedCheckEnergy() {
  co_await WaitForSeconds(1.0f);
  CheckEnergy();
}

// The back key goes to whatever is open: first a registered BackDelegate, then pausing, starting
// from the briefing or resuming. On the outcome and loading panels none of the flags is set, so
// the key does nothing there.
void GameManager::Update() {
  if (!Input::GetKeyDown(KeyCode::Back)) return;
  if (isGamePlay && BackDelegate) {
    // Something open over the driving screen (the full map) closes first.
    BackDelegate.Invoke();
    return;
  }
  if (isGamePlay) {
    ShowPausePanel();
    CheckEnergy();
  } else if (isLevelDescription) {
    // The back key on the briefing starts the level as START does, countdown and all.
    OnClickOK();
  } else if (isPause) {
    showGameplay();
  }
}

// ---------------------------------------------------------------- level play

void GameManager::StartLevel() {
  // Read in a wide type so that a huge stored number is clamped and does not wrap into a valid
  // level. A missing value becomes 0 and takes the path of a level outside the table.
  long long stored = StoredProgress::ReadWhole("CurrentLevel").value_or(0);
  int tableSize = static_cast<int>(levelProperties.size());
  if (stored < 1 || stored > tableSize) {
    // A level outside the table (a hand-edited save, or "next" after the last level) plays
    // the nearest one that exists rather than crashing.
    level = static_cast<int>(std::clamp<long long>(stored, 1, std::max(1, tableSize))) - 1;
    Log::Warning("level " + std::to_string(stored) + " is not in the level table; playing level " +
                 std::to_string(level + 1));
    // Written back so that CurrentLevel, which rewards and events use, agrees with the level
    // played. With a table of 20 and a stored 21, level becomes 19 and the store gets 20.
    Settings().SetInt("CurrentLevel", level + 1);
  } else {
    level = static_cast<int>(stored) - 1;
  }
  if (levelProperties.empty()) {
    Log::Error("the gameplay scene has no level table");
    return;
  }
  // The struct is copied, but CheckPoints is a shared pointer, so a checkpoint changed through
  // leveldata is also changed in the table.
  leveldata = levelProperties[static_cast<size_t>(level)];
  // Later methods use the list without testing for null. An empty list is valid and completes the
  // level at the first NextCheckPoint.
  if (!leveldata.CheckPoints) leveldata.CheckPoints = std::make_shared<std::vector<CheckPoint>>();
  levelTime = static_cast<float>(leveldata.levelTime);

  // The briefing text is expected on the panel's second child. A panel built otherwise keeps its
  // own text.
  if (GameObject* d = levelDescriptionPanel.Get())
    if (Transform* c = d->transform()->GetChild(1))
      if (auto* t = c->GetComponent<Text>()) t->text = leveldata.LevelDiscription;
  if (Text* t = FirstTextInChildren(progressbar.Get())) t->text = leveldata.LevelDiscription;

  int p = leveldata.Player;
  // Vehicle 0 is a valid choice for the player, unlike in a checkpoint, where 0 means that no
  // vehicle is brought.
  GameObject* templ = p >= 0 && p < static_cast<int>(vehciles.size()) ? vehciles[static_cast<size_t>(p)].Get() : nullptr;
  if (!templ) {
    Log::Error("level " + std::to_string(level + 1) + " names vehicle " + std::to_string(p) + ", which does not exist");
    return;
  }
  GameObject* vehicle = Instantiate(templ);
  // The vehicle is found through the IVehicleInput interface but kept as a Component, because a
  // Ref follows an engine object. activePlayer gives null for a vehicle without that interface,
  // hence the plain activation in the other branch.
  ActivePlayer = Ref<Component>(dynamic_cast<Component*>(vehicle->GetComponent<IVehicleInput>()));
  if (IVehicleInput* v = activePlayer()) v->game_Object()->SetActive(true);
  else vehicle->SetActive(true);

  if (auto* cam = dynamic_cast<vx_VehicleCamera*>(vehicleCamera.Get())) cam->changeTarget(vehicle->transform());
  // An empty tank stops the tractor; the player is told how to get going again.
  if (auto* tank = vehicle->GetComponent<FuelSystem>())
    tank->onFuelEnded += [] { Notification::Note("Out of fuel! Press FUEL to fill the tank and drive on."); };
  // A combine that empties its tank into the trolley its checkpoint brought passes that checkpoint.
  if (auto* combine = vehicle->GetComponent<HarvesterController>()) {
    // The combine's callback holds a Ref and not this, so a call after the manager is gone does
    // nothing.
    Ref<GameManager> self(this);
    combine->onUnloaded = [self](GameObject* trolley) {
      if (GameManager* g = self.Get()) g->OnHarvestUnloaded(trolley);
    };
  }
  if (Transform* start = leveldata.startPostion.Get())
    Notification::SetTransformValues(vehicle->transform(), Notification::GetTransformValues(start));

  // This order matters: the vehicle is already in place, so its arrow can be aimed, and
  // NextCheckPoint may create the trailer that ExtraFunctions then loads.
  NextCheckPoint();
  ExtraFunctions(level);
}

// Sets up the checkpoint at index incr and raises incr last, so between calls the active one is at
// incr - 1. Once the last has been passed, incr equals the size of the list and the level is
// complete.
void GameManager::NextCheckPoint() {
  const auto& points = *leveldata.CheckPoints;
  if (incr == static_cast<int>(points.size())) {
    showlevelComplete();
    return;
  }
  if (incr > static_cast<int>(points.size())) return;  // already complete
  // The marker is made once and afterwards only moved. That is why a trailer can already be
  // standing in it when it arrives, and why the later checks compare positions again.
  if (!finishPoint) {
    if (!FinishPoint) {
      Log::Error("the gameplay scene has no finish-marker template");
      return;
    }
    finishPoint = Ref<GameObject>(Instantiate(FinishPoint.Get(), transform()));
  }
  const CheckPoint& cp = points[static_cast<size_t>(incr)];
  GameObject* marker = finishPoint.Get();
  if (Transform* at = cp.Point.Get())
    Notification::SetTransformValues(marker->transform(), Notification::GetTransformValues(at));

  Ref<GameManager> self(this);
  // Turns a member function into a callback that first looks up the manager through the Ref, as
  // the marker may report after the manager is gone.
  auto wire = [self](void (GameManager::*m)(Collider*)) {
    return [self, m](Collider* c) {
      if (GameManager* g = self.Get()) (g->*m)(c);
    };
  };
  Notification::SetEvents(marker->GetComponent<furrow::FinishPoint>(), wire(&GameManager::FinishPointTriggerEnter),
                          wire(&GameManager::FinishPointTriggerStay), wire(&GameManager::FinishPointTriggerExit));

  DirectionalArrow::SetTarget(marker->transform(), true);
  // A checkpoint may hide its marker. It then passes through OnAttachment or OnHarvestUnloaded,
  // while the arrows still point to its place.
  marker->SetActive(cp.isfinishPointActive);
  if (GameObject* player = PlayerObject())
    if (Arrow* arrow = player->GetComponentInChildren<Arrow>(true)) arrow->target = Ref<Transform>(marker->transform());

  if (cp.VehicleID != 0) {
    int id = cp.VehicleID;
    // The test is for an id above 0, so a negative number ends in the warning below and not in a
    // bad index.
    GameObject* templ = id > 0 && id < static_cast<int>(vehciles.size()) ? vehciles[static_cast<size_t>(id)].Get() : nullptr;
    if (templ) {
      GameObject* extra = Instantiate(templ);
      extraVehile = Ref<GameObject>(extra);
      if (Transform* at = cp.Point.Get())
        Notification::SetTransformValues(extra->transform(), Notification::GetTransformValues(at));
      // Takes the first component that can carry a load. kipper then decides who counts at the
      // marker, and a brought vehicle without such a component leaves the earlier trailer in that
      // role.
      for (auto& c : extra->Components())
        if (auto* carrier = dynamic_cast<ILoadCarrier*>(c.get())) {
          kipper = Ref<Behaviour>(dynamic_cast<Behaviour*>(c.get()));
          // The trailer calls this when it loses material, and MaterialCounter decides when the
          // loss is too much.
          carrier->SetLossCounter([self] {
            if (GameManager* g = self.Get()) g->MaterialCounter();
          });
          break;
        }
    } else {
      Log::Warning("checkpoint " + std::to_string(incr + 1) + " names vehicle " + std::to_string(id) + ", which does not exist");
    }
  }
  // A check begun for the old place no longer counts, and the new marker can start its own.
  isFinshPoint = false;
  ++incr;
}

Image* GameManager::barhandle() {
  // Looked up on first use from the progress bar's first child and kept from then on.
  // set_barhandle can replace it.
  if (!_barhandle)
    if (GameObject* bar = progressbar.Get())
      if (Transform* c = bar->transform()->GetChild(0)) _barhandle = Ref<Image>(c->GetComponent<Image>());
  return _barhandle.Get();
}

void GameManager::set_barhandle(Image* image) { _barhandle = Ref<Image>(image); }

void GameManager::UpdateProgressbar(float amount) {
  // A fraction that is not a finite number, such as one from a division by zero, shows an empty
  // bar.
  if (Image* bar = barhandle()) bar->fillAmount = std::isfinite(amount) ? Mathf::Clamp01(amount) : 0.0f;
}

// The countdown starts with this click and not in StartLevel, so reading the briefing costs no
// time.
void GameManager::OnClickOK() {
  PlayClick();
  TimerCocoCall(levelTime);
  // A countdown of nothing has failed the level already: the failed panel stays.
  if (GameObject* failed = levelFailedPanel.Get(); failed && failed->activeSelf()) return;
  showGameplay();
}

void GameManager::TimerCocoCall(float delay) {
  m_countdownStarted = true;
  StartCoroutine(Countdown(delay));
}

Routine GameManager::Countdown(float delay) {
  // A level once complete stops its countdown: passing the last checkpoint with seconds to
  // spare never turns into a failure during the wait before the panel.
  for (int i = 0; static_cast<float>(i) + m_timeTaken < delay; ++i) {
    if (isLevelComplete) co_return;
    m_countdownShown = delay - static_cast<float>(i + 1);
    ShowCountdown();
    co_await WaitForSeconds(1.0f);
  }
  if (isLevelComplete) co_return;
  // Must come before showLevelFailed, which sets the flag that makes SetFailReason ignore further
  // reasons.
  SetFailReason("Out of time! Give it another go.");
  showLevelFailed();
}

void GameManager::TakeTime(float seconds) {
  // Infinite, undefined, zero and negative amounts are dropped, so this can only shorten the time.
  // Seconds taken before the countdown starts are kept and count once it runs.
  if (!Mathf::IsFinite(seconds) || seconds <= 0) return;
  m_timeTaken += seconds;
  if (m_countdownStarted && !isLevelComplete && !isLevelFailed) ShowCountdown();  // the player sees it go at once
}

void GameManager::ShowCountdown() {
  // The stored value leaves penalties out, and they are subtracted here: 89 shown and 10 taken
  // give 79, printed as 01 : 19. Below zero it stays at 00 : 00.
  float remaining = std::max(0.0f, m_countdownShown - m_timeTaken);
  float minutes = std::trunc(remaining / 60.0f);
  float seconds = std::trunc(std::fmod(remaining, 60.0f));
  if (Text* t = TimerText.Get()) t->text = FormatPadded(minutes, 2) + " : " + FormatPadded(seconds, 2);
}

void GameManager::SetFailReason(const std::string& why) {
  // The first reason stands: a countdown that ends after a splash keeps the splash.
  if (isLevelFailed || isLevelComplete) return;
  if (Text* t = FailedReasonText.Get()) t->text = why;
}

void GameManager::CheckEnergy() {
  // Without a callback energy counts as available. The three pairs of buttons sit on different
  // panels and are switched together, one of each pair showing.
  bool available = isEnergyAvailable ? isEnergyAvailable() : true;
  SetActive(GamePlayAvailableButton, available);
  SetActive(GamePlayNotAvailableButton, !available);
  SetActive(GamePlayAvailableButton1, available);
  SetActive(GamePlayNotAvailableButton1, !available);
  SetActive(GamePlayAvailableButton2, available);
  SetActive(GamePlayNotAvailableButton2, !available);
}

void GameManager::updateCash() {
  if (Text* t = TotalCash.Get()) t->text = FormatFixed(StoredProgress::Read("TotalCash", 0), 0);
}

// The screens are switched together, and the callers here turn on exactly one. isGamePlay, isPause
// and isLevelDescription are set in the same place; showing a panel directly would leave the back
// key working by the old screen.
void GameManager::SetActivePanel(bool isgamply, bool ispause, bool islevelDescription, bool islevelcomplete,
                                 bool islevelfailed, bool isloading, bool iswatchvideo) {
  // The pause panel's buttons must be reachable: a notice left up would cover them.
  GameObject* notice = Notificationpanel.Get();
  // Remembers that it was the pause that closed the notice. Returning to the game opens it again;
  // leaving for another panel forgets it.
  if (ispause && notice && notice->activeSelf()) {
    notice->SetActive(false);
    m_noticeUnderPause = true;
  } else if (!ispause && m_noticeUnderPause) {
    if (isgamply && notice) notice->SetActive(true);
    m_noticeUnderPause = false;
  }
  SetActive(GamePlayPanel, isgamply);
  SetActive(PausePanel, ispause);
  SetActive(levelDescriptionPanel, islevelDescription);
  SetActive(levelCompletePanel, islevelcomplete);
  SetActive(levelFailedPanel, islevelfailed);
  SetActive(loadingPanel, isloading);
  SetActive(WatchVideoPanel, iswatchvideo);
  isGamePlay = isgamply;
  isPause = ispause;
  isLevelDescription = islevelDescription;
  // The backdrop stays off while driving and during the briefing, where the scene itself should be
  // seen.
  SetActive(BackGroundPanel, !isgamply && !islevelDescription);
}

// The way back from a stopped panel: the time scale returns to 1 together with the driving screen.
void GameManager::showGameplay() {
  SetActivePanel(true, false, false, false, false, false, false);
  Time::set_timeScale(1);
}

void GameManager::ShowLevelDescription() { SetActivePanel(false, false, true, false, false, false, false); }

void GameManager::TimeScale(float value) { Time::set_timeScale(value); }

void GameManager::LoadLevelAsync(const std::string& LevelName) {
  ALLOperation = SceneManager::LoadSceneAsync(LevelName);
  // Every way out of a level goes through the loading panel, its bar following the load.
  showLoading();
  StartCoroutine(ShowLoadProgress(ALLOperation));
}

Routine GameManager::ShowLoadProgress(std::shared_ptr<AsyncOperation> op) {
  // Goes frame by frame until the load is done or has failed, and a null operation ends it at
  // once. Without the test for failure a broken load would keep it running for good.
  while (op && !op->isDone() && !op->failed()) {
    if (Image* bar = loadingBar.Get()) bar->fillAmount = op->progress();
    co_await NextFrame();
  }
}

// lvl counts from 0, so case 5 is the sixth level, whose field starts ploughed. The case numbers
// are tied to the order of the level table: moving a level there means changing both switches.
void GameManager::ExtraFunctions(int lvl) {
  const char* fieldOp = nullptr;
  switch (lvl) {
    case 0: case 14: fieldOp = "FullyHarvertedField"; break;
    case 5: fieldOp = "FullyPloughField"; break;
    case 9: case 17: fieldOp = "FullySeededField"; break;
    case 10: case 19: fieldOp = "FullyGrownField"; break;
    default: break;
  }
  // The field operations go by name to the level's fields manager.
  if (fieldOp)
    if (Behaviour* fm = fieldManager.Get()) Reflect::CallMethod(fm, fieldOp);
  // The trailer levels start with the trailer of their first checkpoint fully loaded, or
  // empty when a checkpoint has it filled at a loading station.
  int kind = -1, index = 0;
  switch (lvl) {
    case 1: case 4: kind = 0; index = 0; break;
    case 2: case 13: kind = 1; index = 4; break;
    case 3: case 6: case 12: kind = 1; index = 3; break;
    case 7: case 15: kind = 1; index = 0; break;
    case 8: case 18: kind = 1; index = 2; break;
    case 11: case 16: kind = 1; index = 1; break;
    default: break;
  }
  // A single loading checkpoint is enough to start with an empty trailer. Without one the trailer
  // is filled here, as nothing later in the level would do it.
  bool loadsOnTheWay = false;
  for (const CheckPoint& cp : *leveldata.CheckPoints) loadsOnTheWay = loadsOnTheWay || cp.isLoad;
  // Without a trailer from the first checkpoint the cast gives null and the load is skipped.
  if (kind >= 0)
    if (auto* carrier = dynamic_cast<ILoadCarrier*>(kipper.Get())) carrier->PrepareLoad(kind, index, !loadsOnTheWay);
}

// ---------------------------------------------------------------- outcome

void GameManager::showlevelComplete() {
  // Set before anything else, as it stops the countdown and keeps a later splash or loss from
  // failing a level already won.
  isLevelComplete = true;
  if (auto* cam = dynamic_cast<vx_VehicleCamera*>(vehicleCamera.Get())) cam->RotateCam();
  AudioController::instance()->PlayCelebarationClick();
  Ref<GameManager> self(this);
  // The ad is due after one second and the reward panel after two, although they are set up here
  // in the other order.
  ChronelHandler::DoDelay(2.0f, [self] {
    if (GameManager* g = self.Get()) g->CompleteLevelWithAds();
  });
  CheckEnergy();
  ChronelHandler::DoDelay(1.0f, [self] {
    if (GameManager* g = self.Get()) g->ShowAd();
  });
  Analytics::LogEvent("LEVEL_" + std::to_string(CurrentLevel()) + "_COMPLETED", "LEVEL_COMPLETED", 1);
}

void GameManager::CompleteLevelWithAds() { CompleteLevel(); }

void GameManager::CompleteLevel() {
  // The open panel is the sign that this level has been paid, so a second call adds no money.
  if (GameObject* p = levelCompletePanel.Get(); p && p->activeSelf()) return;
  int L = CurrentLevel();
  // Level 7 pays 700. The number is read once, so the payment and the unlocking below use the same
  // level.
  PayReward(100 * L);
  SetActivePanel(false, false, false, true, false, false, false);
  SetActive(Notificationpanel, false);  // a notice left open would cover the reward
  // Unlocking goes by what the store holds, read whatever its type; an unreadable value is
  // left as it is rather than replaced by a guess.
  std::optional<int> unlocked = StoredProgress::Read("UnlockLevel");
  // Only winning the newest open level opens another: level 7 won with 7 unlocked stores 8, while
  // replaying level 3 changes nothing. At the last level the value stays.
  if (unlocked && L == *unlocked && *unlocked != kLastLevel) Settings().SetInt("UnlockLevel", *unlocked + 1);
  Time::set_timeScale(ZeroTime);
}

void GameManager::DoubleReward() {
  // Hidden before the payment, so it takes no further tap. The panel's text is then rewritten with
  // the new amount.
  if (GameObject* b = GameObject::Find("Level2x")) b->SetActive(false);
  PayReward(200 * CurrentLevel());
}

void GameManager::PayReward(int amount) {
  // The amount is written on the panel's first child, and a panel without a Text there is still
  // paid. updateCash comes last because it reads the stored total.
  if (GameObject* p = levelCompletePanel.Get())
    if (Transform* c = p->transform()->GetChild(0))
      if (auto* t = c->GetComponent<Text>()) t->text = "REWARD:   " + std::to_string(amount);
  Notification::SetIncrement("TotalCash", amount);
  updateCash();
}

void GameManager::showLevelFailed() {
  // A level fails once (a vehicle with two body colliders enters the pond twice), and a level
  // once complete cannot fail any more.
  if (isLevelFailed || isLevelComplete) return;
  // Set before the panel opens, so a second contact in the same step finds it set and neither logs
  // nor schedules another ad.
  isLevelFailed = true;
  ShowLevelFaild();
  Ref<GameManager> self(this);
  ChronelHandler::DoDelay(1.0f, [self] {
    if (GameManager* g = self.Get()) g->ShowAd();
  });
  Analytics::LogEvent("LEVEL_" + std::to_string(CurrentLevel()) + "_FAILED", "LEVEL_FAILED", 1);
}

void GameManager::ShowLevelFaild() {
  if (GameObject* p = levelFailedPanel.Get(); p && p->activeSelf() && !isLevelComplete) return;
  SetActivePanel(false, false, false, false, true, false, false);
  SetActive(Notificationpanel, false);  // nor over the reason for the failure
  // ZeroTime is a field set in the scene, not a constant; the pause, video and reward panels use
  // it as well.
  Time::set_timeScale(ZeroTime);
  CheckEnergy();
}

void GameManager::ShowAd() {
  // Elsewhere than on a phone no ad is shown or requested.
  if (!Ads::IsPhone()) return;
  if (PromovaController* ads = PromovaController::Instance.Get()) {
    ads->ShowInterstitialAd();
    // An interstitial is used up once shown, so the next one is requested now for the next
    // outcome.
    ads->RequestAndLoadInterstitialAd();
  }
}

void GameManager::ShowPausePanel() {
  SetActivePanel(false, true, false, false, false, false, false);
  Time::set_timeScale(ZeroTime);
}

// The same pause as the button's, without the click sound.
void GameManager::showPause() {
  ShowPausePanel();
  CheckEnergy();
}

void GameManager::OnClickPause() {
  ShowPausePanel();
  CheckEnergy();
  PlayClick();
}

void GameManager::OnClickResume() {
  showGameplay();
  PlayClick();
}

void GameManager::OnClickHome() {
  PlayClick();
  LoadLevelAsync("Menu");
}

void GameManager::OnClickNext() {
  // Stepped in the store, and the reloaded scene reads it from there. Going past the last level is
  // caught by StartLevel, which plays the nearest existing one.
  Notification::SetIncrement("CurrentLevel", 1);
  LoadLevelAsync("GamePlay");
}

void GameManager::OnClickRestart() {
  PlayClick();
  LoadLevelAsync("GamePlay");
  Analytics::LogEvent("LEVEL_" + std::to_string(CurrentLevel()) + "_RESTARTED", "LEVEL_RESTARTED", 1);
}

void GameManager::watchVideo() {
  SetActivePanel(false, false, false, false, false, false, true);
  Time::set_timeScale(ZeroTime);
}

void GameManager::showLoading() { SetActivePanel(false, false, false, false, false, true, false); }

void GameManager::showPanelsWhithAds(std::function<void()> ads, std::function<void()> afterAds) {
  Time::set_timeScale(ZeroTime);
  showLoading();
  // The panel is up and time stopped before the ad call is scheduled, so the wait is spent on the
  // loading screen.
  ChronelHandler::LoadAdsAysnc(2.0f, std::move(ads), std::move(afterAds));
}

// ---------------------------------------------------------------- machine and task coordination

void GameManager::CheckDelegateValues() {
  GameObject* player = PlayerObject();
  IMachineActions* a = player ? player->GetComponent<IMachineActions>() : nullptr;
  Actions = Ref<Component>(dynamic_cast<Component*>(a));
  if (!a) return;
  AIControllerDelegate = a->AIDelegate();
  AttachmentDelegate = a->Deattaching();
  fuelDelegate = a->FuelDelegate();
  hornDelegate = a->HornDelegate();
  taskCheckDelegate = a->TaskCheckDelegate();
  seedChangerDelegate = a->SeedChangerDelegate();
  storageAmountDelegate = a->StorageAmountDelegate();
}

// Refreshes the copies first, so the detach button shows only while there is something to release.
void GameManager::checkDetachingStatus() {
  CheckDelegateValues();
  if (Button* b = DetachingButton.Get()) b->gameObject()->SetActive(!AttachmentDelegate.empty());
}

void GameManager::checktaskStatus() {
  CheckDelegateValues();
  if (Button* b = taskButton.Get()) b->gameObject()->SetActive(!taskCheckDelegate.empty());
  if (Button* b = seedButton.Get()) b->gameObject()->SetActive(!seedChangerDelegate.empty());
}

void GameManager::AttachmentMachine() {
  // Uses the vehicle's own slot and not the copy, which may be older than the last hitching.
  if (IMachineActions* a = actions(); a && !a->Deattaching().empty()) a->Deattaching()();
  PlayClick();
}

void GameManager::StartStopMachine() {
  if (!taskCheckDelegate.empty()) {
    isTask = !isTask;
    // The first lesson moves on when work starts.
    if (taskCheckDelegate()) {
      if (Tutorial* t = Tutorial::Instance.Get()) t->Step1();
      if (TutorialSystem* t = TutorialSystem::instance.Get()) t->Attachment(2);
    }
  }
  PlayClick();
}

void GameManager::SwitchControl() {
  if (Controls.empty()) return;
  auto n = static_cast<int>(Controls.size());
  // The old control is hidden before the counter moves. With three controls the counter goes 0, 1,
  // 2 and back to 0.
  SetActive(Controls[static_cast<size_t>(switchControlCounter % n)], false);
  ++switchControlCounter;
  if (switchControlCounter >= n) switchControlCounter = 0;
  SetActive(Controls[static_cast<size_t>(switchControlCounter)], true);
  PlayClick();
}

void GameManager::OnAttachment() {
  auto& points = *leveldata.CheckPoints;
  int active = incr - 1;
  // Hitching passes a checkpoint only if it is the active one and asks for a pick-up. The mark is
  // cleared before moving on, so hitching again does not pass it a second time.
  if (active >= 0 && active < static_cast<int>(points.size()) && points[static_cast<size_t>(active)].isPick) {
    points[static_cast<size_t>(active)].isPick = false;
    NextCheckPoint();
  }
  if (Tutorial* t = Tutorial::Instance.Get()) t->OnStep1();
  if (TutorialSystem* t = TutorialSystem::instance.Get()) t->Attachment(1);
}

void GameManager::MaterialCounter() {
  ++matCounter;
  // CountRequire is the loss still allowed: with 10, ten lost pieces are accepted and the eleventh
  // fails the level.
  if (matCounter > leveldata.CountRequire) {
    SetFailReason("Too much of the load was lost on the way.");
    showLevelFailed();
  }
}

void GameManager::WaterTriggerEnter(Collider* col) {
  // Goes by the tag of the collider's own object, so other things falling into the water do no
  // harm.
  if (col && col->gameObject()->CompareTag("Vehicle")) {
    SetFailReason("Splash! The tractor ended up in the pond.");
    showLevelFailed();
  }
}

bool GameManager::OnTrailer(Collider* col) const {
  if (!col) return false;
  // Colliders in the marker report in each physics step, so the walk up the parents is done once
  // and its answer kept. Adding a component or moving an object in the hierarchy can make an
  // answer false; both revision numbers are compared, and a change of either drops the whole list.
  const uint64_t components = GameObject::ComponentsRevision(), hierarchy = Transform::HierarchyRevision();
  if (m_answersComponents != components || m_answersHierarchy != hierarchy) {
    m_trailerAnswers.clear();
    m_answersComponents = components;
    m_answersHierarchy = hierarchy;
  }
  // Keyed by instance id and not by pointer, so the list keeps no hold on a collider.
  for (const TrailerAnswer& a : m_trailerAnswers)
    if (a.collider == col->InstanceId()) return a.onTrailer;
  const bool on = BelongsToTrailer(col);
  m_trailerAnswers.push_back({col->InstanceId(), on});
  return on;
}

bool GameManager::CountsAtMarker(Collider* col) const {
  if (OnTrailer(col)) return true;
  // A level without a trailer (all of them until the carriers arrive) is won by driving the
  // player's vehicle into the marker; otherwise no drive-to-the-marker level could be won.
  if (kipper || !col) return false;
  GameObject* player = PlayerObject();
  for (Transform* t = col->transform(); player && t; t = t->parent())
    if (t->gameObject() == player) return true;
  return false;
}

void GameManager::FinishPointTriggerEnter(Collider* col) {
  if (!CountsAtMarker(col)) return;
  // Tracked before the check starts, since FinishCheck looks at the list and at isFinish.
  TrackTrailerInMarker(col, true);
  StartFinishCheck();
}

// Any collider inside the marker reports each physics step; only a counting collider's report
// (the trailer's, or the player's vehicle's in a level without one) sets the flag, and another
// body's report leaves it as the counting ones inside say.
void GameManager::FinishPointTriggerStay(Collider* col) {
  if (CountsAtMarker(col)) {
    TrackTrailerInMarker(col, true);
    // At a loading station the bar shows how full the trailer is, at a drop station how much
    // of the load is off.
    if (const CheckPoint* cp = ActiveCheckPoint(); cp && (cp->isLoad || cp->isUnload))
      if (auto* carrier = dynamic_cast<ILoadCarrier*>(kipper.Get()))
        UpdateProgressbar(cp->isLoad ? carrier->LoadFill() : 1.0f - carrier->LoadFill());
    StartFinishCheck();  // a trailer already parked inside passes a marker that moved onto it
  } else {
    // Called without a collider this adds nothing; it drops references that have died and brings
    // isFinish up to date.
    TrackTrailerInMarker(nullptr, false);
  }
}

void GameManager::FinishPointTriggerExit(Collider* col) {
  if (CountsAtMarker(col)) TrackTrailerInMarker(col, false);
}

void GameManager::TrackTrailerInMarker(Collider* col, bool inside) {
  auto& v = m_trailersInside;
  // Removes dead references and the collider itself before it is added again, so repeated reports
  // leave one entry. A trailer with two colliders keeps isFinish set when one of them leaves, and
  // it clears when the list is empty.
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<Collider>& r) { return !r || (col && r.Get() == col); }), v.end());
  if (inside && col) v.emplace_back(col);
  isFinish = !v.empty();
}

// Null before the first checkpoint is set up. The pointer leads into the level's list, so a caller
// should not keep it across a change of that list.
const CheckPoint* GameManager::ActiveCheckPoint() const {
  int active = incr - 1;
  const auto& points = *leveldata.CheckPoints;
  return active >= 0 && active < static_cast<int>(points.size()) ? &points[static_cast<size_t>(active)] : nullptr;
}

void GameManager::StartFinishCheck() {
  const CheckPoint* cp = ActiveCheckPoint();
  bool pick = cp && cp->isPick;
  // isFinshPoint means that a check is pending; without it each physics step would start another
  // routine. A pick-up checkpoint does not pass by the marker, so no check starts for it.
  if (!isFinshPoint && !pick) {
    isFinshPoint = true;
    m_finishRoutine = StartCoroutine(FinishCheck());
  }
}

void GameManager::FinishPointWorkCall() { m_finishRoutine = StartCoroutine(FinishCheck()); }

Routine GameManager::FinishCheck() {
  // Even a wait of zero leaves the trigger callback first, so the marker does not move while
  // contacts are still being reported. The conditions are tested after it because they may have
  // changed.
  co_await WaitForSeconds(0.0f);
  if (isFinish && isFinshPoint && TrailerInMarker() && TrailerLoaded()) NextCheckPoint();
  // Cleared whether or not the checkpoint passed, so the next stay report can try again. That is
  // how a trailer waiting at a loading station passes once it is full.
  isFinshPoint = false;
}

// A loading checkpoint waits for a full trailer, an unloading one for an empty trailer; every
// other marker takes it as it comes.
bool GameManager::TrailerLoaded() const {
  const CheckPoint* cp = ActiveCheckPoint();
  if (!cp || !(cp->isLoad || cp->isUnload)) return true;
  auto* carrier = dynamic_cast<ILoadCarrier*>(kipper.Get());
  // A checkpoint about a load cannot pass without a trailer to measure.
  if (!carrier) return false;
  return cp->isLoad ? carrier->LoadComplete() : carrier->LoadEmptied();
}

// Reports of the physics step in which the marker moved on may still name the old place:
// a trailer counts only when it overlaps the marker where it stands now.
bool GameManager::TrailerInMarker() const {
  GameObject* marker = finishPoint.Get();
  Collider* zone = marker ? marker->GetComponent<Collider>() : nullptr;
  // Without a collider on the marker there is nothing to compare, and the tracked contacts are
  // trusted alone. The list below also holds the player's vehicle in levels without a trailer.
  if (!zone) return true;
  Bounds b = zone->bounds();
  for (const Ref<Collider>& c : m_trailersInside) {
    Collider* t = c.Get();
    if (!t) continue;
    Bounds o = t->bounds();
    Vector3 lo = b.Min(), hi = b.Max(), olo = o.Min(), ohi = o.Max();
    // Two boxes overlap when their ranges meet on all three axes, and touching is enough: 0 to 4
    // and 4 to 9 meet at 4. One collider of the trailer suffices.
    if (lo.x <= ohi.x && olo.x <= hi.x && lo.y <= ohi.y && olo.y <= hi.y && lo.z <= ohi.z && olo.z <= hi.z) return true;
  }
  return false;
}

void GameManager::OnClickHorn() {
  // The vehicle's present horn comes first, and the copy from the last status check is the
  // fallback.
  if (IMachineActions* a = actions(); a && !a->HornDelegate().empty()) a->HornDelegate()();
  else if (!hornDelegate.empty()) hornDelegate();
}

void GameManager::OnHarvestUnloaded(GameObject* trolley) {
  const CheckPoint* cp = ActiveCheckPoint();
  if (!cp || !trolley || isLevelComplete) return;
  // This passes only a checkpoint that has no other way of passing: no pick-up and no visible
  // marker, with the trolley being the very vehicle it brought. Unloading into another trolley
  // changes nothing.
  if (cp->isPick || cp->isfinishPointActive || cp->VehicleID == 0 || extraVehile.Get() != trolley) return;
  NextCheckPoint();
}

void GameManager::ShowNotice(const std::string& message) { Notification::Note(message); }

void GameManager::OnClickFuel() {
  PlayClick();
  GameObject* player = PlayerObject();
  if (!player) return;
  Registry& r = Registry::Get();
  // Finds the tank by its registered type name and calls BuyFuel by name, so renaming either in
  // the registry makes the button do nothing. A vehicle without a tank just gives the click.
  for (auto& c : player->Components())
    if (const TypeInfo* info = r.TypeOf(c.get()); info && info->name == "FuelSystem") Reflect::CallMethod(c.get(), "BuyFuel");
}

void GameManager::OnClickSeed() {
  PlayClick();
  // Uses the copy from the last checktaskStatus, the same one that decided whether the button is
  // shown.
  if (seedChangerDelegate.empty()) return;
  seedChangerDelegate();
}

// Changes the label alone; the chosen crop itself is kept in the seeder, which calls this when
// mounted and after a change.
void GameManager::ShowSeedChoice(const std::string& crop) {
  Button* b = seedButton.Get();
  if (Text* label = b ? b->gameObject()->GetComponentInChildren<Text>(true) : nullptr) label->text = "SEED: " + crop;
}

void GameManager::OnClickCamera() {
  PlayClick();
  if (auto* cam = dynamic_cast<vx_VehicleCamera*>(vehicleCamera.Get())) cam->ChangeCameraView();
}

void RegisterGameManagerTypes() {
  Reflect::Record<CheckPoint>("CheckPoint", [](auto& f) {
    f.Field("Point", &CheckPoint::Point);
    f.Field("isfinishPointActive", &CheckPoint::isfinishPointActive);
    f.Field("isPick", &CheckPoint::isPick);
    f.Field("VehicleID", &CheckPoint::VehicleID);
    f.Field("isLoad", &CheckPoint::isLoad);
    f.Field("isUnload", &CheckPoint::isUnload);
  });
  Reflect::Record<LevelProperty>("LevelProperty", [](auto& f) {
    // The range keeps a level from loading with a time of zero, which would fail as soon as its
    // countdown began.
    f.Field("levelTime", &LevelProperty::levelTime).Range(1, 86400);
    f.Field("levelVelnar", &LevelProperty::levelVelnar);
    f.Field("startPostion", &LevelProperty::startPostion);
    f.Field("CheckPoints", &LevelProperty::CheckPoints);
    f.Field("LevelDiscription", &LevelProperty::LevelDiscription);
    f.Field("Player", &LevelProperty::Player);
    f.Field("CountRequire", &LevelProperty::CountRequire);
    // A level without a checkpoint would be won the moment it starts (code may still build one).
    f.Check([](const LevelProperty& level, LoadContext& ctx) {
      // A level that passes this has a checkpoint to set up; otherwise loading reports the level
      // by its description, under the path of the missing list.
      if (level.CheckPoints && !level.CheckPoints->empty()) return;
      LoadContext::PathScope p(ctx, "CheckPoints");
      ctx.Fail("expected at least one checkpoint in the level \"" + level.LevelDiscription + "\"");
    });
  });
  // The gameplay scene cannot start a level without the level controller.
  SceneBuilder::Require("GamePlay", "the level controller (an object with a GameManager component)",
                        [](const Scene& scene) {
                          // The manager may sit anywhere below a root object, so the children are
                          // searched as well.
                          for (GameObject* root : scene.Roots())
                            if (root->GetComponentInChildren<GameManager>(true)) return true;
                          return false;
                        });
  // Scene data and button events find these members by the strings, misspelled ones included, so
  // the strings must stay when a member is renamed. Running state such as incr, matCounter and the
  // outcome flags is not listed and starts fresh with each load of the scene.
  Reflect::Component<GameManager>("GameManager", [](auto& f) {
    f.Field("GamePlayPanel", &GameManager::GamePlayPanel);
    f.Field("PausePanel", &GameManager::PausePanel);
    f.Field("WatchVideoPanel", &GameManager::WatchVideoPanel);
    f.Field("levelDescriptionPanel", &GameManager::levelDescriptionPanel);
    f.Field("levelCompletePanel", &GameManager::levelCompletePanel);
    f.Field("levelFailedPanel", &GameManager::levelFailedPanel);
    f.Field("loadingPanel", &GameManager::loadingPanel);
    f.Field("loadingBar", &GameManager::loadingBar);
    f.Field("Notificationpanel", &GameManager::Notificationpanel);
    f.Field("BackGroundPanel", &GameManager::BackGroundPanel);
    f.Field("Controls", &GameManager::Controls);
    f.Field("DetachingButton", &GameManager::DetachingButton);
    f.Field("taskButton", &GameManager::taskButton);
    f.Field("TotalCash", &GameManager::TotalCash);
    f.Field("progressbar", &GameManager::progressbar);
    f.Field("vehicleCamera", &GameManager::vehicleCamera);
    f.Field("GamePlayAvailableButton", &GameManager::GamePlayAvailableButton);
    f.Field("GamePlayNotAvailableButton", &GameManager::GamePlayNotAvailableButton);
    f.Field("GamePlayAvailableButton1", &GameManager::GamePlayAvailableButton1);
    f.Field("GamePlayNotAvailableButton1", &GameManager::GamePlayNotAvailableButton1);
    f.Field("GamePlayAvailableButton2", &GameManager::GamePlayAvailableButton2);
    f.Field("GamePlayNotAvailableButton2", &GameManager::GamePlayNotAvailableButton2);
    f.Field("TimerText", &GameManager::TimerText);
    f.Field("FinishPoint", &GameManager::FinishPoint);
    f.Field("vehciles", &GameManager::vehciles);
    f.Field("levelProperties", &GameManager::levelProperties);
    f.Field("fieldManager", &GameManager::fieldManager);
    f.Field("ZeroTime", &GameManager::ZeroTime);
    f.Field("FailedReasonText", &GameManager::FailedReasonText);
    f.Field("seedButton", &GameManager::seedButton);
    f.Method("StartLevel", &GameManager::StartLevel);
    f.Method("NextCheckPoint", &GameManager::NextCheckPoint);
    f.Method("UpdateProgressbar", &GameManager::UpdateProgressbar);
    f.Method("TimerCocoCall", &GameManager::TimerCocoCall);
    f.Method("OnClickOK", &GameManager::OnClickOK);
    f.Method("CheckEnergy", &GameManager::CheckEnergy);
    f.Method("updateCash", &GameManager::updateCash);
    f.Method("showGameplay", &GameManager::showGameplay);
    f.Method("ShowLevelDescription", &GameManager::ShowLevelDescription);
    f.Method("TimeScale", &GameManager::TimeScale);
    f.Method("LoadLevelAsync", &GameManager::LoadLevelAsync);
    f.Method("showlevelComplete", &GameManager::showlevelComplete);
    f.Method("CompleteLevel", &GameManager::CompleteLevel);
    f.Method("DoubleReward", &GameManager::DoubleReward);
    f.Method("showLevelFailed", &GameManager::showLevelFailed);
    f.Method("ShowPausePanel", &GameManager::ShowPausePanel);
    f.Method("showPause", &GameManager::showPause);
    f.Method("OnClickPause", &GameManager::OnClickPause);
    f.Method("OnClickResume", &GameManager::OnClickResume);
    f.Method("OnClickHome", &GameManager::OnClickHome);
    f.Method("OnClickNext", &GameManager::OnClickNext);
    f.Method("OnClickRestart", &GameManager::OnClickRestart);
    f.Method("watchVideo", &GameManager::watchVideo);
    f.Method("showLoading", &GameManager::showLoading);
    f.Method("checkDetachingStatus", &GameManager::checkDetachingStatus);
    f.Method("checktaskStatus", &GameManager::checktaskStatus);
    f.Method("AttachmentMachine", &GameManager::AttachmentMachine);
    f.Method("StartStopMachine", &GameManager::StartStopMachine);
    f.Method("SwitchControl", &GameManager::SwitchControl);
    f.Method("OnAttachment", &GameManager::OnAttachment);
    f.Method("MaterialCounter", &GameManager::MaterialCounter);
    f.Method("WaterTriggerEnter", &GameManager::WaterTriggerEnter);
    f.Method("FinishPointWorkCall", &GameManager::FinishPointWorkCall);
    f.Method("OnClickHorn", &GameManager::OnClickHorn);
    f.Method("OnClickFuel", &GameManager::OnClickFuel);
    f.Method("OnClickCamera", &GameManager::OnClickCamera);
    f.Method("OnClickSeed", &GameManager::OnClickSeed);
  });
}

}  // namespace furrow
