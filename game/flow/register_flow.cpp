/*
 * Binds the members of the flow types to the string names under which reflection offers them: two
 * records, and the components for menus, scene loading and gameplay. Each line pairs a string with
 * a member pointer, and a lookup has to match the string. Renaming only the C++ member therefore
 * keeps the old exposed name. Nothing here calls the bound methods; the function has to run before
 * these types are looked up by name. Notification's types, QualitySetting and StuckHelp have
 * register functions of their own, which are not called from here.
 */
#include "engine/reflect/registry.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/world/vehicle_camera.h"
#include "game/flow/finish_point.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/menu_manager.h"
#include "game/flow/panel_switch.h"
#include "game/flow/scene_link.h"

namespace furrow {

// Only accessible members can be bound, so private helpers such as MenuManager::Click and
// LevelSelection::MoveSelector stay out. Giving a bound method an overload would make its plain
// &Type::Name ambiguous and call for a cast.
void RegisterFlowTypes() {
  Reflect::Record<CheckPoint>("CheckPoint", [](auto& f) {
    f.Field("Point", &CheckPoint::Point);
    f.Field("isfinishPointActive", &CheckPoint::isfinishPointActive);
    f.Field("isPick", &CheckPoint::isPick);
    f.Field("VehicleID", &CheckPoint::VehicleID);
  });
  // The strings repeat the members' spelling exactly, odd ones such as "startPostion" included.
  // Correcting a string changes the exposed name, so whatever refers to the old one must change
  // with it.
  Reflect::Record<LevelProperty>("LevelProperty", [](auto& f) {
    f.Field("levelTime", &LevelProperty::levelTime);
    f.Field("levelVelnar", &LevelProperty::levelVelnar);
    f.Field("startPostion", &LevelProperty::startPostion);
    f.Field("CheckPoints", &LevelProperty::CheckPoints);
    f.Field("LevelDiscription", &LevelProperty::LevelDiscription);
    f.Field("Player", &LevelProperty::Player);
    f.Field("CountRequire", &LevelProperty::CountRequire);
  });
  // Registers the type by name with no members. Its trigger callbacks are set from code, through
  // Notification::SetEvents.
  Reflect::Component<FinishPoint>("FinishPoint", [](auto&) {});
  // RegisterSceneLinkTypes holds the same list, so a method added to one belongs in the other.
  // Quit here leaves the application at once, unlike MenuManager's.
  Reflect::Component<SceneLink>("SceneLink", [](auto& f) {
    f.Method("Load", &SceneLink::Load);
    f.Method("Quit", &SceneLink::Quit);
  });
  // Toggle flips the object's own active flag, whatever the state of its parents.
  Reflect::Component<PanelSwitch>("PanelSwitch", [](auto& f) {
    f.Method("Show", &PanelSwitch::Show);
    f.Method("Hide", &PanelSwitch::Hide);
    f.Method("Toggle", &PanelSwitch::Toggle);
  });
  // The static instance, the engine callbacks such as Awake and Update, and the helpers
  // PanelActivity, SetMusicAudioButton and SetSoundAudioButton are not exposed; they are reached
  // from C++ only.
  Reflect::Component<MenuManager>("MenuManager", [](auto& f) {
    f.Field("MenuPanel", &MenuManager::MenuPanel);
    f.Field("LevelSelectionPanel", &MenuManager::LevelSelectionPanel);
    f.Field("QuitPanel", &MenuManager::QuitPanel);
    f.Field("LoadingPanel", &MenuManager::LoadingPanel);
    f.Field("StorePanel", &MenuManager::StorePanel);
    f.Field("SettingPanel", &MenuManager::SettingPanel);
    f.Field("Musicbtn", &MenuManager::Musicbtn);
    f.Field("Soundbtn", &MenuManager::Soundbtn);
    // The sprites are held by shared_ptr, so this list shares their ownership.
    f.Field("MusicSoundOnOff", &MenuManager::MusicSoundOnOff);
    f.Field("StoreElements", &MenuManager::StoreElements);
    f.Field("Overlays", &MenuManager::Overlays);
    f.Field("EnergyPanel", &MenuManager::EnergyPanel);
    // Takes a bool, so a caller by name has to supply one; ShowMenu and ShowLevelSelection take
    // nothing.
    f.Method("ShowStore", &MenuManager::ShowStore);
    f.Method("ShowMenu", &MenuManager::ShowMenu);
    f.Method("ShowLevelSelection", &MenuManager::ShowLevelSelection);
    f.Method("OnClickSetting", &MenuManager::OnClickSetting);
    f.Method("OnclickStore", &MenuManager::OnclickStore);
    f.Method("OnclickPlay", &MenuManager::OnclickPlay);
    f.Method("LoadGamePlay", &MenuManager::LoadGamePlay);
    f.Method("ShowQuit", &MenuManager::ShowQuit);
    // Quit only forwards to ShowQuit, so both names lead to the quit confirmation and neither ends
    // the game by itself.
    f.Method("Quit", &MenuManager::Quit);
    f.Method("OnClickYES", &MenuManager::OnClickYES);
    f.Method("OnClickNO", &MenuManager::OnClickNO);
    f.Method("OnClickMusic", &MenuManager::OnClickMusic);
    f.Method("OnClickSound", &MenuManager::OnClickSound);
    f.Method("CheckAudioBackup", &MenuManager::CheckAudioBackup);
    f.Method("OnClickShare", &MenuManager::OnClickShare);
    f.Method("OnClickMoreGames", &MenuManager::OnClickMoreGames);
    f.Method("StartLoading", &MenuManager::StartLoading);
    f.Method("WatchVideo", &MenuManager::WatchVideo);
    // Needs the overlay's name as a string argument, while CloseOverlays takes none.
    f.Method("OpenOverlay", &MenuManager::OpenOverlay);
    f.Method("CloseOverlays", &MenuManager::CloseOverlays);
  });
  // View and the m_prepared flag are not exposed. onClickLevel takes an int and Slider a float, so
  // a caller has to pass the matching type.
  Reflect::Component<LevelSelection>("LevelSelection", [](auto& f) {
    f.Field("LevelButtons", &LevelSelection::LevelButtons);
    f.Field("Selector", &LevelSelection::Selector);
    f.Field("bar", &LevelSelection::bar);
    f.Field("GamePlayAvailableButton", &LevelSelection::GamePlayAvailableButton);
    f.Field("GamePlayNotAvailableButton", &LevelSelection::GamePlayNotAvailableButton);
    f.Method("onClickLevel", &LevelSelection::onClickLevel);
    f.Method("Slider", &LevelSelection::Slider);
  });
  // Loading and LoadScene are separate types that expose the same three names; a change to one
  // list does not reach the other.
  Reflect::Component<Loading>("Loading", [](auto& f) {
    f.Field("LoadSceneName", &Loading::LoadSceneName);
    f.Field("loadingBar", &Loading::loadingBar);
    f.Method("LoadSceneOnClick", &Loading::LoadSceneOnClick);
  });
  Reflect::Component<LoadScene>("LoadScene", [](auto& f) {
    f.Field("LoadSceneName", &LoadScene::LoadSceneName);
    f.Field("loadingBar", &LoadScene::loadingBar);
    f.Method("LoadSceneOnClick", &LoadScene::LoadSceneOnClick);
  });
  // Only the members listed here are offered by name. The run state that StuckHelp reads, such as
  // isGamePlay, isLevelComplete and isLevelFailed, is left out and stays a matter for C++ code.
  Reflect::Component<GameManager>("GameManager", [](auto& f) {
    f.Field("GamePlayPanel", &GameManager::GamePlayPanel);
    f.Field("PausePanel", &GameManager::PausePanel);
    f.Field("WatchVideoPanel", &GameManager::WatchVideoPanel);
    f.Field("levelDescriptionPanel", &GameManager::levelDescriptionPanel);
    f.Field("levelCompletePanel", &GameManager::levelCompletePanel);
    f.Field("levelFailedPanel", &GameManager::levelFailedPanel);
    f.Field("loadingPanel", &GameManager::loadingPanel);
    f.Field("loadingBar", &GameManager::loadingBar);
    // Notification::panel reads this field and ShowMessage walks its children by index; StuckHelp
    // also reads it, to hold its watch while a notice is on screen.
    f.Field("Notificationpanel", &GameManager::Notificationpanel);
    f.Field("BackGroundPanel", &GameManager::BackGroundPanel);
    f.Field("Controls", &GameManager::Controls);
    f.Field("DetachingButton", &GameManager::DetachingButton);
    f.Field("taskButton", &GameManager::taskButton);
    f.Field("TotalCash", &GameManager::TotalCash);
    f.Field("progressbar", &GameManager::progressbar);
    f.Field("vehicleCamera", &GameManager::vehicleCamera);
    // Three pairs of available and not-available buttons follow, the second and third marked 1 and
    // 2. Each is its own field, so setting one pair leaves the others unset.
    f.Field("GamePlayAvailableButton", &GameManager::GamePlayAvailableButton);
    f.Field("GamePlayNotAvailableButton", &GameManager::GamePlayNotAvailableButton);
    f.Field("GamePlayAvailableButton1", &GameManager::GamePlayAvailableButton1);
    f.Field("GamePlayNotAvailableButton1", &GameManager::GamePlayNotAvailableButton1);
    f.Field("GamePlayAvailableButton2", &GameManager::GamePlayAvailableButton2);
    f.Field("GamePlayNotAvailableButton2", &GameManager::GamePlayNotAvailableButton2);
    f.Field("TimerText", &GameManager::TimerText);
    // This is the member FinishPoint, not finishPoint, which StuckHelp uses as the reset target;
    // the two differ only in the first letter.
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
    // ShowPausePanel, showPause and OnClickPause are three separate methods, not aliases, so a
    // caller must use the exact name and letter case.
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
