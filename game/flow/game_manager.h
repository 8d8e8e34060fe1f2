// The level controller: runs one level of the gameplay scene (start, checkpoints, countdown,
// progress, panels), its outcome (rewards, unlocks, pause, navigation) and the coordination
// of the player's machine with the HUD.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/controls/delegates.h"
#include "game/controls/interfaces.h"

namespace furrow {

class Text;
class Image;
class Button;
class Collider;
class AsyncOperation;
class vx_VehicleCamera;

struct CheckPoint {
  static constexpr bool kIsRecord = true;
  Ref<Transform> Point;
  bool isfinishPointActive = false;
  bool isPick = false;
  int VehicleID = 0;
  // The marker stands on a loading station: the trailer inside passes it once it is full.
  bool isLoad = false;
  // The marker stands on a drop station: the trailer inside passes it once it is empty.
  bool isUnload = false;
};

struct LevelProperty {
  static constexpr bool kIsRecord = true;
  int levelTime = 0;
  Ref<GameObject> levelVelnar;
  Ref<Transform> startPostion;
  // Shared by every copy of the record, so the level table and the running level mark the
  // same checkpoints.
  std::shared_ptr<std::vector<CheckPoint>> CheckPoints = std::make_shared<std::vector<CheckPoint>>();
  std::string LevelDiscription;
  int Player = 0;
  int CountRequire = 0;
};

class GameManager : public Behaviour, public ILevelControls {
 public:
  using CommonDelgate = furrow::CommonDelgate;
  using boolReturnDelatage = furrow::boolReturnDelatage;

  static inline Ref<GameManager> instance;

  // --- scene references
  Ref<GameObject> GamePlayPanel, PausePanel, WatchVideoPanel, levelDescriptionPanel, levelCompletePanel,
      levelFailedPanel, loadingPanel, Notificationpanel, BackGroundPanel;
  std::vector<Ref<GameObject>> Controls;
  Ref<Button> DetachingButton, taskButton;
  Ref<Text> TotalCash;
  Ref<GameObject> progressbar;
  Ref<Component> vehicleCamera;  // the chase camera (vx_VehicleCamera)
  Ref<GameObject> GamePlayAvailableButton, GamePlayNotAvailableButton, GamePlayAvailableButton1,
      GamePlayNotAvailableButton1, GamePlayAvailableButton2, GamePlayNotAvailableButton2;
  Ref<Text> TimerText;
  Ref<GameObject> FinishPoint;
  std::vector<Ref<GameObject>> vehciles;
  std::vector<LevelProperty> levelProperties;
  Ref<Behaviour> fieldManager;  // the level's fields
  float ZeroTime = 0;
  // The failed panel's line that says why the level failed (optional).
  Ref<Text> FailedReasonText;
  // The seed button, shown while a seeder is mounted (optional).
  Ref<Button> seedButton;

  // --- run-time state, in declaration order
  bool isGamePlay = false;
  bool isPause = false;
  bool isLevelDescription = false;
  bool isLevelComplete = false;
  std::shared_ptr<AsyncOperation> ALLOperation;
  // The loading panel's fill bar, fed by the scene load (may be absent).
  Ref<Image> loadingBar;
  CommonDelgate AttachmentDelegate, BackDelegate, AIControllerDelegate, seedChangerDelegate, fuelDelegate,
      hornDelegate, storageAmountDelegate, SaveDataDelegate;
  boolReturnDelatage taskCheckDelegate;
  Ref<Image> _barhandle;
  int switchControlCounter = 0;
  Ref<Component> ActivePlayer;  // IVehicleInput
  Ref<Component> Actions;       // IMachineActions
  bool isTask = false;
  bool isFinish = false;
  bool isFinshPoint = true;
  float levelTime = 0;
  int level = 0;
  LevelProperty leveldata;
  Ref<GameObject> finishPoint;
  Ref<GameObject> extraVehile;
  Ref<Behaviour> kipper;
  int incr = 0;
  int matCounter = 0;
  // The level-failed sequence has run; a level fails once.
  bool isLevelFailed = false;

  // Energy gate of the play buttons; until the energy meter exists, energy is always there.
  static inline std::function<bool()> isEnergyAvailable = [] { return true; };

  IVehicleInput* activePlayer() const { return ComponentAs<IVehicleInput>(ActivePlayer.Get()); }
  IMachineActions* actions() const { return dynamic_cast<IMachineActions*>(Actions.Get()); }

  // --- lifecycle
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;

  // --- level play
  void StartLevel();
  void NextCheckPoint();
  void UpdateProgressbar(float amount);
  Image* barhandle();
  void set_barhandle(Image* image);
  void TimerCocoCall(float delay);
  void OnClickOK();
  void CheckEnergy();
  void updateCash();
  void SetActivePanel(bool isgamply, bool ispause, bool islevelDescription, bool islevelcomplete, bool islevelfailed,
                      bool isloading, bool iswatchvideo);
  void showGameplay();
  void ShowLevelDescription();
  void TimeScale(float value);
  void LoadLevelAsync(const std::string& LevelName);
  void ExtraFunctions(int level);

  // --- outcome
  void showlevelComplete();
  void CompleteLevelWithAds();
  void CompleteLevel();
  void DoubleReward();
  void showLevelFailed();
  void ShowLevelFaild();
  void ShowAd();
  void ShowPausePanel();
  void showPause();
  void OnClickPause();
  void OnClickResume();
  void OnClickHome();
  void OnClickNext();
  void OnClickRestart();
  void watchVideo();
  void showLoading();
  void showPanelsWhithAds(std::function<void()> Ads, std::function<void()> afterAds);

  // --- machine and task coordination
  void CheckDelegateValues();
  void checkDetachingStatus();
  void checktaskStatus();
  void AttachmentMachine();
  void StartStopMachine();
  void SwitchControl();
  void OnAttachment();
  void MaterialCounter();
  void WaterTriggerEnter(Collider* col);
  void FinishPointTriggerEnter(Collider* col);
  void FinishPointTriggerStay(Collider* col);
  void FinishPointTriggerExit(Collider* col);
  void FinishPointWorkCall();
  // The combine has emptied its tank into `trolley`: passes a checkpoint (without a marker)
  // that brought that trolley.
  void OnHarvestUnloaded(GameObject* trolley);

  // --- HUD buttons
  void OnClickHorn() override;    // the vehicle's horn slot
  void OnClickFuel() override;    // fills the vehicle's tank
  void OnClickCamera() override;  // the chase camera's next view
  bool IsPlaying() const override { return isGamePlay; }
  CommonDelgate* BackAction() override { return &BackDelegate; }
  void ShowNotice(const std::string& message) override;
  void OnClickSeed();  // the mounted seeder's next crop
  // Writes the mounted seeder's crop on the seed button (the seeder calls it).
  void ShowSeedChoice(const std::string& crop);

  // The player's vehicle object, or null.
  GameObject* PlayerObject() const;
  // Number of the level being played (1-based "CurrentLevel").
  static int CurrentLevel();
  // Checkpoints the player has reached (the active one is not reached yet).
  int CheckpointsReached() const;
  // Whether the countdown has been started (START, or the back key on the briefing).
  bool countdownStarted() const { return m_countdownStarted; }
  // Takes `seconds` off the running countdown (the price of a helping hand).
  void TakeTime(float seconds);

 private:
  Routine Countdown(float delay);
  Routine FinishCheck();
  Routine DelayedCheckEnergy();
  Routine ShowLoadProgress(std::shared_ptr<AsyncOperation> op);
  void PlayClick();
  void SetFailReason(const std::string& why);
  // Whether a collider in the finish marker passes the checkpoint: the level's trailer, or
  // the player's vehicle in a level without one.
  bool CountsAtMarker(Collider* col) const;
  // Whether a collider belongs to a trailer, remembered per collider (a collider in the marker
  // reports every physics step) while no object gains or loses a component or a child.
  bool OnTrailer(Collider* col) const;
  struct TrailerAnswer {
    uint64_t collider;
    bool onTrailer;
  };
  mutable std::vector<TrailerAnswer> m_trailerAnswers;
  mutable uint64_t m_answersComponents = 0, m_answersHierarchy = 0;

  // Shows `amount` as the reward and adds it to the cash.
  void PayReward(int amount);
  void LogSceneEvent(const std::string& suffix, const std::string& levelSuffix, const std::string& levelParam);
  uint64_t m_finishRoutine = 0;
  void TrackTrailerInMarker(Collider* col, bool inside);
  void StartFinishCheck();
  bool TrailerInMarker() const;
  bool TrailerLoaded() const;
  // The checkpoint being played, or null before the first and after the last.
  const CheckPoint* ActiveCheckPoint() const;
  // The trailer colliders inside the finish marker.
  std::vector<Ref<Collider>> m_trailersInside;
  bool m_countdownStarted = false;
  float m_timeTaken = 0;       // seconds taken off the countdown
  float m_countdownShown = 0;  // the countdown's own seconds left at its last tick
  // Writes the seconds left (less those taken) on the timer.
  void ShowCountdown();
  // A notice that was up when the pause panel opened: hidden under the pause, back on resume.
  bool m_noticeUnderPause = false;
};

// Registers GameManager with its level records (CheckPoint, LevelProperty) with reflection.
void RegisterGameManagerTypes();

}  // namespace furrow
