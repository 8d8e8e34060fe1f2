// The real menu scene, loaded from content and driven through its controller.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/date_time_extension.h"
#include "game/economy/energy.h"
#include "game/flow/menu_manager.h"
#include "game/platform/privacy_policy.h"
#include "game/register.h"
#include "settings_fixture.h"

using namespace furrow;

namespace {
// Stored settings shape what the menu shows once it is loaded, so a test that needs saved values
// writes them before it calls Open(). From then on it calls the controller's handlers directly and
// checks both the panels and what was written back to the settings.
class MenuScene : public test::SettingsTest {
 protected:
  PhysicsWorld world;
  MenuManager* menu = nullptr;

  void SetUp() override {
    SettingsTest::SetUp();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    Content::LoadProjectSettings();
    Templates::Clear();
  }
  void TearDown() override {
    // The templates go before the base fixture is torn down, the reverse of the order in SetUp().
    Templates::Clear();
    SettingsTest::TearDown();
  }
  void Open() {
    engine.ActivateSceneNow(BuildSceneFromFile("Menu"));
    Frames(3);
    menu = MenuManager::instance.Get();
    ASSERT_NE(menu, nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }
  // A name that is not found and an object that is inactive both give false, so a false result
  // does not show that the object exists.
  static bool Shows(const char* name) {
    GameObject* g = GameObject::Find(name);
    return g && g->activeInHierarchy();
  }
  void PressBack() {
    Input::SetKey(KeyCode::Back, true);
    Frames(1);
    // Frames() runs only the engine, so the next input frame is begun by hand before the key goes
    // up. The release then gets a frame of its own, and two calls in a row count as two separate
    // presses.
    Input::BeginFrame();
    Input::SetKey(KeyCode::Back, false);
    Frames(1);
  }
};
}  // namespace

TEST_F(MenuScene, AFreshInstallAcceptsThePrivacyNoticeAndPlaysLevelOneAtOnce) {
  Open();
  EXPECT_TRUE(Shows("PrivacyPanel"));
  EXPECT_TRUE(Shows("MainMenuPanel"));
  GameObject::Find("PrivacyPanel")->GetComponent<PrivacyPolicy>()->OnClickAccept();
  EXPECT_FALSE(Shows("PrivacyPanel"));
  EXPECT_EQ(settings.GetInt("Privacy"), 1);
  menu->OnclickPlay();
  EXPECT_TRUE(Shows("MenuLoadingPanel")) << "level 1 straight away, through the loading screen";
  EXPECT_FALSE(Shows("StorePanel"));
  EXPECT_EQ(settings.GetInt("CurrentLevel"), 1);
  // Nine units left after one was spent means that a fresh install begins with ten.
  EXPECT_EQ(Energy::Instance->Count(), 9) << "starting a level costs one unit";
}

TEST_F(MenuScene, LaterPlayOpensTheStoreAndTheLevelListShowsProgress) {
  settings.SetInt("Privacy", 1);
  settings.SetInt("UnlockLevel", 3);
  Open();
  EXPECT_FALSE(Shows("PrivacyPanel")) << "accepted once, never again";
  menu->OnclickPlay();
  EXPECT_TRUE(Shows("StorePanel"));
  EXPECT_TRUE(Shows("Showcase"));
  menu->ShowLevelSelection();
  Frames(1);
  auto* list = GameObject::Find("LevelSelectionPanel")->GetComponent<LevelSelection>();
  ASSERT_EQ(list->LevelButtons.size(), 20u);
  // With level 3 unlocked, levels 1 and 2 carry the completed mark and level 3 is open without
  // one. Buttons 4 and 5 cover the locked side of the boundary.
  for (int i = 0; i < 5; ++i) {
    Button* b = list->LevelButtons[static_cast<size_t>(i)].Get();
    EXPECT_EQ(b->interactable(), i < 3) << "level " << i + 1;
    EXPECT_EQ(b->transform()->GetChild(0)->gameObject()->activeSelf(), i < 3) << "level " << i + 1;
    EXPECT_EQ(b->transform()->GetChild(2)->gameObject()->activeSelf(), i < 2) << "completed mark, level " << i + 1;
  }
  EXPECT_EQ(settings.GetInt("CurrentLevel"), 3) << "the highest unlocked level is the chosen one";
  auto* third = list->LevelButtons[2]->gameObject()->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(list->Selector->anchoredPosition.x, third->anchoredPosition.x - 17);
}

TEST_F(MenuScene, BackKeyQuitConfirmationAndStoredSoundValues) {
  settings.SetInt("Privacy", 1);
  // Opening the menu rewrites this half value as 0, and that is the state OnClickMusic() later
  // flips to 1.
  settings.SetFloat("IsMusicAuio", 0.5f);
  settings.SetFloat("IsSoundAuio", 1.0f);
  Open();
  EXPECT_EQ(settings.GetFloat("IsMusicAuio"), 0.0f) << "anything but 1 means off";
  EXPECT_EQ(settings.GetFloat("IsSoundAuio"), 1.0f);
  PressBack();
  EXPECT_TRUE(Shows("QuitPanel"));
  PressBack();
  EXPECT_TRUE(Shows("MainMenuPanel"));
  EXPECT_FALSE(Shows("QuitPanel"));
  menu->OnClickSetting();
  menu->OnClickMusic();
  EXPECT_EQ(settings.GetFloat("IsMusicAuio"), 1.0f);
  PressBack();
  EXPECT_TRUE(Shows("MainMenuPanel"));
}

TEST_F(MenuScene, WithoutEnergyTheLevelWaitsAndTheOfferShows) {
  settings.SetInt("Privacy", 1);
  // The meter stood at zero a minute ago: no unit yet.
  settings.SetString("date", FormatDateTime(WallClock::Now() - std::chrono::minutes(1)));
  Open();
  Frames(70);
  EXPECT_FALSE(Energy::Instance->isEnergyAvailable);
  EXPECT_TRUE(Shows("PlayNoEnergy")) << "the play button says there is no energy";
  EXPECT_FALSE(Shows("PlayButton"));
  // The play button is hidden by now, so the handler is called directly. It has to check the
  // energy itself: the count stays at 0 and no loading begins.
  menu->LoadGamePlay();
  EXPECT_TRUE(Shows("EnergyPanel"));
  EXPECT_FALSE(Shows("MenuLoadingPanel"));
  EXPECT_EQ(Energy::Instance->Count(), 0);
}
