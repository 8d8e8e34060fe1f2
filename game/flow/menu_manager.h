// The menu scene: its panels (main menu, settings, level selection, quit confirmation,
// loading, store), the back key, music and sound toggles, share and more-games pages, and the
// play button; and the level selection with its twenty level buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Image;
class Button;
class RectTransform;
class Scrollbar;
struct Sprite;

class MenuManager : public Behaviour {
 public:
  static inline Ref<MenuManager> instance;

  Ref<GameObject> MenuPanel, LevelSelectionPanel, QuitPanel, LoadingPanel, StorePanel, SettingPanel;
  Ref<Image> Musicbtn, Soundbtn;
  std::vector<std::shared_ptr<Sprite>> MusicSoundOnOff;
  Ref<GameObject> StoreElements;
  // Screens shown over the menu (wheel, daily prizes, energy offer): closed by every panel switch.
  std::vector<Ref<GameObject>> Overlays;
  // Shown instead of loading a level when no energy is left.
  Ref<GameObject> EnergyPanel;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;

  void PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit, bool isLoading, bool isStore);
  void ShowStore(bool isTrue);
  void ShowMenu();
  void ShowLevelSelection();
  void OnClickSetting();
  void OnclickStore();
  void OnclickPlay();
  void LoadGamePlay();
  void ShowQuit();
  void Quit() { ShowQuit(); }
  void OnClickYES();
  void OnClickNO();
  void OnClickMusic();
  void OnClickSound();
  void SetMusicAudioButton(bool isMusic);
  void SetSoundAudioButton(bool isSound);
  void CheckAudioBackup();
  void OnClickShare();
  void OnClickMoreGames();
  void StartLoading();
  void WatchVideo();
  // Opens an overlay screen by name (the wheel, the daily prizes) over the main menu.
  void OpenOverlay(std::string name);
  void CloseOverlays();

 private:
  void Click();
  static bool Showing(const Ref<GameObject>& go);
  void ShowAdOnPhone();
};

class LevelSelection : public Behaviour {
 public:
  std::vector<Ref<Button>> LevelButtons;
  Ref<RectTransform> Selector;
  Ref<Scrollbar> bar;
  Ref<GameObject> GamePlayAvailableButton, GamePlayNotAvailableButton;
  Ref<Component> View;

  void OnEnable() override;
  void onClickLevel(int Level_No);
  void Slider(float value);

 private:
  void MoveSelector(int index);
  bool m_prepared = false;
};

// Registers MenuManager and LevelSelection with reflection.
void RegisterMenuManagerTypes();

}  // namespace furrow
