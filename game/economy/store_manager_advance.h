// The vehicle store: a catalogue of categories and variants (the tractor's paints), bought
// with cash and chosen one per category; the store camera glides to the variant on show, and
// each vehicle wears the variant chosen for its category in the gameplay scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Text;
class Button;
class Image;
struct Sprite;
class Texture;

struct _StoreElementProperties {
  static constexpr bool kIsRecord = true;
  std::string _Name;
  float _Price = 0;
  int Hp = 0;
  int Speed = 0;
  int Weight = 0;
  Ref<GameObject> _Object;  // showcase point the store camera takes
};

struct _StoreElementCatagories {
  static constexpr bool kIsRecord = true;
  std::string _Name;
  std::vector<_StoreElementProperties> Elements;
};

// Glides to the variant on show while the store is open (`activeWith` showing), and back to
// its `home` view otherwise.
class StoreCamera : public Behaviour {
 public:
  Ref<Transform> target;
  float distance = 0;
  Ref<Transform> home;
  Ref<GameObject> activeWith;
  void Update() override;
};

// Shows the stored cash, following every change ("TotalCash").
class CashDisplay : public Behaviour {
 public:
  void Update() override;

 private:
  int m_shown = -1;
};

class StoreManagerAdvance : public Behaviour {
 public:
  static inline Ref<StoreManagerAdvance> Instance;

  float _TotalCash = 0;
  int Index = 0;
  int CatagoryIndex = 0;
  bool isBuy = true;
  Ref<Text> TotalCash;
  Ref<Text> _PriceText;
  Ref<Button> btnBuy;
  Ref<Image> LockImage;
  std::shared_ptr<Sprite> BuyImage, NextImage;
  Ref<GameObject> _DialoguePanel;
  Ref<GameObject> _watchVideo;
  Ref<StoreCamera> cam;
  std::vector<_StoreElementCatagories> StoreElements;
  Ref<GameObject> GamePlayAvailableButton, GamePlayNotAvailableButton, GamePlayAvailableButton1,
      GamePlayNotAvailableButton1;
  // The variant's labels (name, category, figures) and the main button's caption.
  Ref<Text> _NameText, _CatagoryNameText, HpText, SpeedText, WeightText, BuyText;

  void Start() override;
  void Update() override;

  void Next();
  void Previous();
  void Buy();
  void CheckEnergy();
  void BackToMenu();
  void AddCashWatchVideo();
  void RewardForWatchVideo();
  void ShowDialogue(const std::string& msg);
  void ShowStoreElement();
  void HideStoreElement();
  void CheckBuyStatus();

  static std::string LockKey(int c, int e);

 private:
  Routine Dialogue(std::string msg);
  void RefreshCash();
  int m_seenCash = 0;  // "TotalCash" as last read, to follow changes made elsewhere
};

// Paints its vehicle with the colour or texture of the variant chosen for its category.
class StoreColorSwicter : public Behaviour {
 public:
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<Color> colors;
  int CatagoryIndex = 0;
  void Start() override;
};

// Registers the store, its camera, the cash display and the colour switcher with reflection.
void RegisterStoreTypes();

}  // namespace furrow
