/*
 * Runs the main menu scene: button handlers and the Back key switch between six panels, and each
 * switch also closes the overlays lying on top. The settings store carries state between the parts
 * and across scenes: the level list writes the chosen level there, and the play path reads the
 * unlocked level from it. Starting a level passes the energy check before the loading panel shows.
 * The audio switches store their state first and then apply the stored value to the sprite's
 * channel.
 */
#include "game/flow/menu_manager.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/url_opener.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "game/economy/energy.h"
#include "game/economy/store_manager_advance.h"
#include "game/platform/ad_service.h"
#include "game/platform/analytics.h"
#include "game/platform/audio_controller.h"
#include "game/platform/promova_controller.h"

namespace furrow {

namespace {
void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}
void SetSprite(const Ref<Image>& img, const std::vector<std::shared_ptr<Sprite>>& sprites, size_t i) {
  // An index past the end of the list keeps the present sprite, so a short or empty list does no
  // harm.
  if (Image* m = img.Get(); m && i < sprites.size()) m->sprite = sprites[i];
}
// The pages Share and More games open: settings, with the game's own entries as defaults.
std::string PageSetting(const char* key, const char* fallback) {
  std::string v = Settings().GetString(key);
  // An entry stored as empty text also gives the fallback.
  return v.empty() ? fallback : v;
}
}  // namespace

void MenuManager::Awake() { instance = Ref<MenuManager>(this); }

void MenuManager::OnEnable() { Analytics::LogEvent("MENU_SCENE_SCREEN", "MENU_SCENE_SCREEN_ENTER", 1); }
void MenuManager::OnDisable() { Analytics::LogEvent("MENU_SCENE_SCREEN", "MENU_SCENE_SCREEN_EXIT", 1); }
void MenuManager::OnApplicationQuit() {
  Analytics::LogEvent("MENU_SCENE_SCREEN", "MENU_SCENE_SCREEN_APPLICATION_QUIT", 1);
}

void MenuManager::Start() {
  // The time scale is static state that outlives a scene's objects, so a value left by another
  // scene is reset before the menu runs.
  Time::set_timeScale(1);
  SettingsStore& s = Settings();
  // A new player has level 1 open, as the level selection would store on its first showing.
  if (!s.HasKey("CurrentLevel")) s.SetInt("CurrentLevel", 1);
  // Written only when missing, so progress is kept; OnclickPlay compares this value with 1.
  if (!s.HasKey("UnlockLevel")) s.SetInt("UnlockLevel", 1);
  if (!s.HasKey("isLevelSelection")) s.SetInt("isLevelSelection", 0);
  // A one-time request: the value 1 opens the level list at this start and is then cleared, so the
  // next start shows the main menu again.
  if (s.GetInt("isLevelSelection") == 1) {
    ShowLevelSelection();
    s.SetInt("isLevelSelection", 0);
  } else {
    PanelActivity(true, false, false, false, false, false);
  }
  CheckAudioBackup();
}

// Tests the object's own active flag, not its parents'; an unset reference counts as not showing.
bool MenuManager::Showing(const Ref<GameObject>& go) {
  GameObject* g = go.Get();
  return g && g->activeSelf();
}

// One press of Back undoes one layer: overlays first, then the panel below. From the main menu it
// opens the quit panel, and a second press returns to the menu. The loading panel has no branch
// here, so Back does not leave it.
void MenuManager::Update() {
  if (!Input::GetKeyDown(KeyCode::Back)) return;
  // An open overlay (wheel, prizes, energy offer) closes first.
  for (auto& o : Overlays)
    if (Showing(o)) {
      // Returning here keeps the panel under the overlay; going on would act on two layers with
      // one press.
      CloseOverlays();
      return;
    }
  StoreManagerAdvance* store = StoreManagerAdvance::Instance.Get();
  GameObject* dialogue = store ? store->_DialoguePanel.Get() : nullptr;
  if (Showing(MenuPanel)) {
    ShowQuit();
  } else if (Showing(QuitPanel) || Showing(SettingPanel)) {
    // This test comes before the store's dialogue, so from the quit or settings panel Back goes to
    // the menu whatever the dialogue's own flag says.
    ShowMenu();
  } else if (dialogue && dialogue->activeSelf()) {
    // Tested before the store panel: the first press closes the dialogue, the next one leaves the
    // store.
    dialogue->SetActive(false);
  } else if (Showing(LevelSelectionPanel) || Showing(StorePanel)) {
    // Back from the level list or the store returns to the main menu, as players expect.
    ShowMenu();
  }
}

void MenuManager::Click() { AudioController::instance()->PlayOnButtonClick(); }

void MenuManager::PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit, bool isLoading,
                                bool isStore) {
  SetActive(MenuPanel, isMenu);
  SetActive(LevelSelectionPanel, isLevelSelection);
  SetActive(SettingPanel, isSetting);
  SetActive(QuitPanel, isQuit);
  SetActive(LoadingPanel, isLoading);
  SetActive(StorePanel, isStore);
  // An overlay meant to appear over a new panel must be opened after this call, since every switch
  // closes them all.
  CloseOverlays();
}

void MenuManager::CloseOverlays() {
  for (auto& o : Overlays) SetActive(o, false);
}

void MenuManager::OpenOverlay(std::string name) {
  Click();
  // The name match sets each overlay's state, so opening one closes the others, and a name that
  // fits none closes all.
  for (auto& o : Overlays)
    if (GameObject* g = o.Get()) g->SetActive(g->name == name);
}

void MenuManager::ShowStore(bool isTrue) {
  SetActive(StoreElements, isTrue);
  // Hiding needs no more; the reset below is done on each opening, so a dialogue or video panel
  // left open does not come back with the store.
  if (!isTrue) return;
  // The store manager is looked up on this component's own object; if it sits elsewhere, the reset
  // is skipped.
  if (StoreManagerAdvance* s = gameObject()->GetComponent<StoreManagerAdvance>()) {
    SetActive(s->_DialoguePanel, false);
    SetActive(s->_watchVideo, false);
    s->BackToMenu();
  }
}

void MenuManager::ShowMenu() {
  ShowStore(false);
  PanelActivity(true, false, false, false, false, false);
  Time::set_timeScale(1);
  Click();
}

void MenuManager::ShowLevelSelection() {
  ShowStore(false);
  PanelActivity(false, false, true, false, false, false);
}

void MenuManager::OnClickSetting() {
  PanelActivity(false, true, false, false, false, false);
  Click();
}

void MenuManager::OnclickStore() {
  ShowStore(true);
  PanelActivity(false, false, false, false, false, true);
  Click();
}

void MenuManager::ShowAdOnPhone() {
  if (!Ads::IsPhone()) return;
  if (PromovaController* ads = PromovaController::Instance.Get()) {
    ads->ShowInterstitialAd();
    // Requested right after showing, so that the next ad can load before the following call.
    ads->RequestAndLoadInterstitialAd();
  }
}

void MenuManager::OnclickPlay() {
  // With only the first level unlocked there is nothing to choose, so play goes straight to it.
  // From level 2 on, the store opens first and "CurrentLevel" is left as it was chosen.
  if (Settings().GetInt("UnlockLevel") == 1) {
    Settings().SetInt("CurrentLevel", 1);
    LoadGamePlay();
    return;
  }
  OnclickStore();
  ShowAdOnPhone();
}

void MenuManager::LoadGamePlay() {
  Click();
  // Starting a level costs one unit of energy; without one the energy offer shows instead.
  if (Energy* e = Energy::Instance.Get(); e && !e->ConsumeEnergy()) {
    if (GameObject* p = EnergyPanel.Get()) p->SetActive(true);
    // Leaves before the switch below, which would keep the player from staying on the present
    // panel with the offer shown.
    return;
  }
  ShowStore(false);
  // Only switches the loading panel on; a Loading component begins its scene load in its own
  // Start.
  PanelActivity(false, false, false, false, true, false);
}

void MenuManager::ShowQuit() {
  // A repeated call would play the click and show an ad again.
  if (Showing(QuitPanel)) return;
  PanelActivity(false, false, false, true, false, false);
  Click();
  ShowAdOnPhone();
}

void MenuManager::OnClickYES() {
  Click();
  Application::Quit();
}

void MenuManager::OnClickNO() {
  ShowMenu();
  Click();
}

void MenuManager::SetMusicAudioButton(bool isMusic) {
  Settings().SetFloat("IsMusicAuio", isMusic ? 1.0f : 0.0f);
  // The sprite list has a fixed order: music on, music off, sound on, sound off, at indices 0 to
  // 3.
  SetSprite(Musicbtn, MusicSoundOnOff, isMusic ? 0 : 1);
  // The stored flag doubles as the volume: 1 is on, 0 is silent.
  AudioController::instance()->ChangeVolumeMusic(Settings().GetFloat("IsMusicAuio"));
}

void MenuManager::SetSoundAudioButton(bool isSound) {
  Settings().SetFloat("IsSoundAuio", isSound ? 1.0f : 0.0f);
  SetSprite(Soundbtn, MusicSoundOnOff, isSound ? 2 : 3);
  AudioController::instance()->ChangeVolumeSound(Settings().GetFloat("IsSoundAuio"));
}

void MenuManager::OnClickMusic() {
  // The setter stores just 0 or 1, so testing for 0 flips the switch: 0 becomes 1, and 1 becomes
  // 0.
  SetMusicAudioButton(Settings().GetFloat("IsMusicAuio") == 0.0f);
  Click();
}

void MenuManager::OnClickSound() {
  SetSoundAudioButton(Settings().GetFloat("IsSoundAuio") == 0.0f);
  Click();
}

void MenuManager::CheckAudioBackup() {
  // Applies the stored switches to sprites and volumes at start. The setters write back what they
  // get, so a stored value other than exactly 1, such as 0.5, becomes 0.
  SetMusicAudioButton(Settings().GetFloat("IsMusicAuio") == 1.0f);
  SetSoundAudioButton(Settings().GetFloat("IsSoundAuio") == 1.0f);
}

void MenuManager::OnClickShare() {
  Click();
  UrlOpener::Open(PageSetting("ShareUrl", "https://furrow.example/app"));
}

void MenuManager::OnClickMoreGames() {
  Click();
  UrlOpener::Open(PageSetting("MoreGamesUrl", "https://furrow.example/games"));
}

void MenuManager::StartLoading() { PanelActivity(true, false, false, false, false, false); }

void MenuManager::WatchVideo() { Log::Info("Video"); }

// ---------------------------------------------------------------- level selection

void LevelSelection::OnEnable() {
  // The buttons are prepared once per component; later showings keep the player's choice and do
  // not read "UnlockLevel" again.
  if (m_prepared) return;
  m_prepared = true;
  SettingsStore& s = Settings();
  if (!s.HasKey("CurrentLevel")) s.SetInt("CurrentLevel", 1);
  if (!s.HasKey("UnlockLevel")) s.SetInt("UnlockLevel", 1);
  int unlocked = s.GetInt("UnlockLevel");
  // Level numbers start at 1 and button indices at 0. With 3 levels unlocked, buttons 0, 1 and 2
  // open; the size test stops the loop when more levels are unlocked than there are buttons.
  for (int i = 0; i < unlocked && i < static_cast<int>(LevelButtons.size()); ++i) {
    Button* b = LevelButtons[static_cast<size_t>(i)].Get();
    if (!b) continue;
    b->set_interactable(true);
    Transform* t = b->transform();
    // Relies on the child order in the scene: children 0 and 1 belong to an open level, child 2 to
    // a passed one.
    for (int c = 0; c < 2; ++c)
      if (Transform* ch = t->GetChild(c)) ch->gameObject()->SetActive(true);
    // Opening a level marks the one before it as passed. With 3 unlocked, buttons 0 and 1 get the
    // mark and button 2 does not.
    if (i > 0)
      if (Button* prev = LevelButtons[static_cast<size_t>(i - 1)].Get())
        if (Transform* done = prev->transform()->GetChild(2)) done->gameObject()->SetActive(true);
  }
  s.SetInt("CurrentLevel", 1);
  // Gives the selector a valid place first, because the call below leaves it alone when its level
  // has no button.
  MoveSelector(0);
  // Preselects the newest unlocked level, replacing the 1 stored above; this also plays the click
  // sound.
  onClickLevel(unlocked);
}

void LevelSelection::MoveSelector(int index) {
  RectTransform* sel = Selector.Get();
  // An index outside the list leaves the selector where it is.
  if (!sel || index < 0 || index >= static_cast<int>(LevelButtons.size())) return;
  Button* b = LevelButtons[static_cast<size_t>(index)].Get();
  auto* r = b ? b->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!r) return;
  // Only x changes: a button at x 200 puts the selector at 183, on its own row. The coordinate is
  // copied without conversion, so selector and buttons need the same parent space and anchors.
  sel->anchoredPosition = {r->anchoredPosition.x - 17.0f, sel->anchoredPosition.y};
}

void LevelSelection::onClickLevel(int Level_No) {
  Settings().SetInt("CurrentLevel", Level_No);
  Log::Info("level " + std::to_string(Level_No) + " chosen");
  // Turns the level number into a button index: level 4 moves the selector to index 3.
  MoveSelector(Level_No - 1);
  AudioController::instance()->PlayOnButtonClick();
}

void LevelSelection::Slider(float value) {
  // The argument is a step added to the present position, so a negative value scrolls back.
  if (Scrollbar* s = bar.Get()) s->set_value(s->value() + value);
  AudioController::instance()->PlayOnButtonClick();
}

void RegisterMenuManagerTypes() {
  // The strings are the names reflection knows the members by; when a C++ member is renamed, its
  // string must stay for existing bindings to resolve.
  Reflect::Component<MenuManager>("MenuManager", [](auto& f) {
    f.Field("MenuPanel", &MenuManager::MenuPanel);
    f.Field("LevelSelectionPanel", &MenuManager::LevelSelectionPanel);
    f.Field("QuitPanel", &MenuManager::QuitPanel);
    f.Field("LoadingPanel", &MenuManager::LoadingPanel);
    f.Field("StorePanel", &MenuManager::StorePanel);
    f.Field("SettingPanel", &MenuManager::SettingPanel);
    f.Field("Musicbtn", &MenuManager::Musicbtn);
    f.Field("Soundbtn", &MenuManager::Soundbtn);
    f.Field("MusicSoundOnOff", &MenuManager::MusicSoundOnOff);
    f.Field("StoreElements", &MenuManager::StoreElements);
    f.Field("Overlays", &MenuManager::Overlays);
    f.Field("EnergyPanel", &MenuManager::EnergyPanel);
    f.Method("ShowStore", &MenuManager::ShowStore);
    f.Method("ShowMenu", &MenuManager::ShowMenu);
    f.Method("ShowLevelSelection", &MenuManager::ShowLevelSelection);
    f.Method("OnClickSetting", &MenuManager::OnClickSetting);
    f.Method("OnclickStore", &MenuManager::OnclickStore);
    f.Method("OnclickPlay", &MenuManager::OnclickPlay);
    f.Method("LoadGamePlay", &MenuManager::LoadGamePlay);
    f.Method("ShowQuit", &MenuManager::ShowQuit);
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
    f.Method("OpenOverlay", &MenuManager::OpenOverlay);
    f.Method("CloseOverlays", &MenuManager::CloseOverlays);
  });
  Reflect::Component<LevelSelection>("LevelSelection", [](auto& f) {
    f.Field("LevelButtons", &LevelSelection::LevelButtons);
    f.Field("Selector", &LevelSelection::Selector);
    f.Field("bar", &LevelSelection::bar);
    f.Field("GamePlayAvailableButton", &LevelSelection::GamePlayAvailableButton);
    f.Field("GamePlayNotAvailableButton", &LevelSelection::GamePlayNotAvailableButton);
    f.Method("onClickLevel", &LevelSelection::onClickLevel);
    f.Method("Slider", &LevelSelection::Slider);
  });
}

}  // namespace furrow
