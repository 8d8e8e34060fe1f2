// A small gameplay scene built in code: the level controller with its panels, a notice panel
// laid out as the game expects, a finish-marker template and a stand-in vehicle.
#pragma once

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/finish_point.h"
#include "game/flow/game_manager.h"
#include "game/platform/analytics.h"
#include "game/register.h"
#include "settings_fixture.h"

namespace furrow::test {

// Drives like nothing; offers every machine slot.
class StandInVehicle : public Behaviour, public VehicleDemands, public IMachineActions {
 public:
  // speed() returns this value unchanged and nothing here updates it, so a test that needs a
  // moving vehicle writes it directly.
  float v = 0;
  CommonDelgate deattaching, aiDelegate, seed, fuel, storage, horn;
  boolReturnDelatage task;
  GameObject* game_Object() override { return gameObject(); }
  float speed() const override { return v; }
  WheelCollider* wheelCollider() override { return nullptr; }
  CommonDelgate& Deattaching() override { return deattaching; }
  CommonDelgate& AIDelegate() override { return aiDelegate; }
  CommonDelgate& SeedChangerDelegate() override { return seed; }
  CommonDelgate& FuelDelegate() override { return fuel; }
  CommonDelgate& StorageAmountDelegate() override { return storage; }
  CommonDelgate& HornDelegate() override { return horn; }
  boolReturnDelatage& TaskCheckDelegate() override { return task; }
};

// Registers the stand-in once per process, whichever fixture asks first.
inline void RegisterStandInVehicle() {
  // The comma expression runs the registration and then yields true for the static to hold. The
  // language initialises a local static once, so later calls skip the registration.
  static const bool registered = (Reflect::Component<StandInVehicle>("StandInVehicle", [](auto&) {}), true);
  (void)registered;
}

// A null parent leaves the object at the top level of the scene. With a parent, the false argument
// keeps the child's local placement instead of preserving its world position.
inline GameObject* Child(GameObject* parent, const std::string& name) {
  auto* g = new GameObject(name);
  if (parent) g->transform()->SetParent(parent->transform(), false);
  return g;
}

inline Text* TextChild(GameObject* parent, const std::string& name) {
  return Child(parent, name)->AddComponent<Text>();
}

// SetUp prepares only the vehicle template. The other pointers stay null until a test calls Build,
// which lets the test store settings first. Nothing moves until Run or engine.Frame is called.
class FlowTest : public SettingsTest {
 protected:
  GameManager* gm = nullptr;
  GameObject* vehicleTemplate = nullptr;
  Text* timer = nullptr;
  Text* description = nullptr;
  Text* reward = nullptr;
  Text* cash = nullptr;
  Button* noticeAction = nullptr;

  void SetUp() override {
    SettingsTest::SetUp();
    RegisterStandInVehicle();
    // Templates from an earlier test are dropped before this test's vehicle is created.
    Templates::Clear();
    vehicleTemplate = new GameObject("Vehicle", engine.templateScene());
    vehicleTemplate->tag = "Vehicle";
    vehicleTemplate->AddComponent<StandInVehicle>();
  }

  // Builds the scene around the level controller; `levels` are (time, checkpoint count).
  void Build(std::vector<std::pair<int, int>> levels, int currentLevel = 1, int unlocked = 1) {
    // Both values are stored before the controller is activated at the end of Build, so it finds
    // them when it starts.
    settings.SetInt("CurrentLevel", currentLevel);
    settings.SetInt("UnlockLevel", unlocked);
    auto* root = new GameObject("GameController");
    root->tag = "GameController";
    // The controller stays inactive while its panels, controls and levels are assigned. Activated
    // earlier, it would start with empty references.
    root->SetActive(false);
    gm = root->AddComponent<GameManager>();
    auto panel = [&](const char* n) { return Ref<GameObject>(Child(nullptr, n)); };
    gm->GamePlayPanel = panel("GamePlayPanel");
    gm->PausePanel = panel("PausePanel");
    gm->WatchVideoPanel = panel("WatchVideoPanel");
    gm->levelDescriptionPanel = panel("LevelDescriptionPanel");
    TextChild(gm->levelDescriptionPanel.Get(), "Title");
    description = TextChild(gm->levelDescriptionPanel.Get(), "Task");
    gm->levelCompletePanel = panel("LevelCompletePanel");
    reward = TextChild(gm->levelCompletePanel.Get(), "Reward");
    Child(gm->levelCompletePanel.Get(), "Level2x");
    gm->levelFailedPanel = panel("LevelFailedPanel");
    gm->loadingPanel = panel("LoadingPanel");
    gm->BackGroundPanel = panel("BackGroundPanel");
    // The nesting and the order of creation both matter here. Title comes before Message, so a
    // search through the panel's texts finds the message at index 1, and the action button is the
    // third child of Buttons, after Spacer and Plain.
    GameObject* notice = Child(nullptr, "Notice");
    GameObject* dialog = Child(notice, "Dialog");
    TextChild(dialog, "Title");
    TextChild(dialog, "Message");
    GameObject* buttons = Child(dialog, "Buttons");
    Child(buttons, "Spacer");
    Child(buttons, "Plain")->AddComponent<Button>();
    noticeAction = Child(buttons, "Action")->AddComponent<Button>();
    notice->SetActive(false);
    gm->Notificationpanel = Ref<GameObject>(notice);
    GameObject* bar = Child(nullptr, "ProgressBar");
    Child(bar, "Fill")->AddComponent<Image>();
    TextChild(bar, "Task");
    gm->progressbar = Ref<GameObject>(bar);
    timer = TextChild(nullptr, "Timer");
    gm->TimerText = Ref<Text>(timer);
    cash = TextChild(nullptr, "Cash");
    gm->TotalCash = Ref<Text>(cash);
    // Three control layouts are made and only the first is left active, so a switch of layout can
    // be seen.
    for (int i = 0; i < 3; ++i) gm->Controls.emplace_back(Child(nullptr, "Layout" + std::to_string(i)));
    gm->Controls[1]->SetActive(false);
    gm->Controls[2]->SetActive(false);
    // The marker lives in the template scene like the vehicle, so it serves as a pattern to copy
    // and is not itself an object in the level.
    auto* marker = new GameObject("FinishPoint", engine.templateScene());
    marker->AddComponent<furrow::FinishPoint>();
    gm->FinishPoint = Ref<GameObject>(marker);
    gm->vehciles.emplace_back(vehicleTemplate);
    // Each level gets its own start and its own points. A pair such as {200, 2} gives a level time
    // of 200 and two checkpoints, both with the finish marker enabled.
    for (size_t i = 0; i < levels.size(); ++i) {
      LevelProperty lp;
      lp.levelTime = levels[i].first;
      lp.startPostion = Ref<Transform>(Child(nullptr, "Start")->transform());
      lp.startPostion->set_position({1, 0, 2});
      for (int k = 0; k < levels[i].second; ++k) {
        CheckPoint cp;
        cp.Point = Ref<Transform>(Child(nullptr, "Point")->transform());
        cp.isfinishPointActive = true;
        lp.CheckPoints->push_back(cp);
      }
      // Descriptions count from one, so the first level reads "Task 1".
      lp.LevelDiscription = "Task " + std::to_string(i + 1);
      gm->levelProperties.push_back(lp);
    }
    root->SetActive(true);
  }

  void Run(float seconds) {
    // Adding a half rounds to the nearest whole frame, where plain truncation could lose one to
    // float error. At 50 frames a second, 0.9 s gives 45 frames and 0.02 s gives one.
    int frames = static_cast<int>(seconds * 50.0f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
  }
};

}  // namespace furrow::test
