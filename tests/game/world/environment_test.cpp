// The two looks of the farm switched both ways at run time, the stored landscape choice of
// the settings screen, and the two text animations.
#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/render/lighting.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/register.h"
#include "game/world/ambient_text.h"
#include "game/world/environment.h"

using namespace furrow;

namespace {

using EName = vx_EnvirementManager::vx_EName;

// Sets up a farm with one manager, two road materials, the verge, two skies and an object for each
// look. A test picks the look or the stored choice first, then calls Start, then uses ExpectLook
// to compare the whole scene.
class Landscape : public ::testing::Test {
 protected:
  Engine engine;
  SettingsStore settings;
  // The store that was installed before the test. TearDown puts it back, since the installed
  // pointer would otherwise outlive the fixture's own settings member.
  SettingsStore* previous = nullptr;
  vx_EnvirementManager* env = nullptr;
  GameObject *snowFall = nullptr, *snowThings = nullptr, *greenThings = nullptr, *sky = nullptr;
  std::shared_ptr<Material> road = std::make_shared<Material>(), lane = std::make_shared<Material>(),
                            sides = std::make_shared<Material>(), snowSky = std::make_shared<Material>(),
                            greenSky = std::make_shared<Material>();
  // The textures are blank and tiny because the checks compare pointers, not pixels.
  std::shared_ptr<Texture> snow = std::make_shared<Texture2D>(2, 2), snowRoad = std::make_shared<Texture2D>(2, 2),
                           gravel = std::make_shared<Texture2D>(2, 2), grass = std::make_shared<Texture2D>(2, 2);

  static void SetUpTestSuite() { RegisterAll(); }
  void SetUp() override {
    previous = InstallSettings(&settings);
    engine.NewScene("Landscape");
    sky = new GameObject("Sky");
    sky->AddComponent<RenderSettings>();
    snowFall = new GameObject("SnowFall");
    snowThings = new GameObject("Snowman");
    greenThings = new GameObject("Flowers");
    auto* g = new GameObject("Landscape");
    // Kept inactive while its references are filled in, so the manager does not come alive half
    // set up.
    g->SetActive(false);
    env = g->AddComponent<vx_EnvirementManager>();
    env->SnowSkyBox = snowSky;
    env->ForestSkyBox = greenSky;
    env->Road = road;
    env->OtherRoads = {lane};
    env->RoadSides = sides;
    env->SnowTexture = snow;
    env->SnowRoadTexture = snowRoad;
    env->ForestRoadTexture = gravel;
    env->ForestSideTexture = grass;
    env->SnowFall = Ref<GameObject>(snowFall);
    env->SnowEnvirementEelemets = Ref<GameObject>(snowThings);
    env->ForestEnvirementElements = Ref<GameObject>(greenThings);
  }
  void TearDown() override { InstallSettings(previous); }
  // Call it after the test has set EnvirementName or the stored choice: it switches the manager on
  // and runs the one frame in which the first look must appear.
  void Start() {
    env->gameObject()->SetActive(true);
    engine.Frame(0.02f);
  }
  // One flag picks the expected side of every pair, so a switch that changes only part of the
  // scene fails. Both road materials must share a texture and a grey tint, 0.55 for snow and 0.4
  // for green, while the verge is checked for its texture alone.
  void ExpectLook(EName look) {
    const bool s = look == EName::Snow;
    const char* what = s ? "snowy" : "green";
    EXPECT_EQ(snowFall->activeSelf(), s) << what;
    EXPECT_EQ(snowThings->activeSelf(), s) << what;
    EXPECT_EQ(greenThings->activeSelf(), !s) << what;
    for (Material* m : {road.get(), lane.get()}) {
      EXPECT_EQ(m->mainTexture, s ? snowRoad : gravel) << what;
      const float grey = s ? 0.55f : 0.4f;
      EXPECT_EQ(m->color, Color(grey, grey, grey, 1)) << what;
    }
    EXPECT_EQ(sides->mainTexture, s ? snow : grass) << what;
    EXPECT_EQ(RenderSettings::Current().skybox, s ? snowSky : greenSky) << what;
  }
};

TEST_F(Landscape, SwitchesFromSnowToGreenAndBackOnTheNextFrame) {
  env->EnvirementName = EName::Snow;
  Start();
  ExpectLook(EName::Snow);
  // Only the field is written and no method is called, so the manager has to notice the change by
  // itself during the next frame.
  env->EnvirementName = EName::Forest;
  engine.Frame(0.02f);
  ExpectLook(EName::Forest);
  env->EnvirementName = EName::Snow;
  engine.Frame(0.02f);
  ExpectLook(EName::Snow);
}

// The snow objects are created active, so a green start has to switch them off rather than just
// leave them alone.
TEST_F(Landscape, GreenFromTheStartHidesTheSnowfallAndSnowThings) {
  env->EnvirementName = EName::Forest;
  Start();
  ExpectLook(EName::Forest);
}

TEST_F(Landscape, SettingsButtonStoresTheChoiceAndTheFarmFollows) {
  env->useStoredLandscape = true;
  env->EnvirementName = EName::Snow;  // the stored choice wins
  GameObject* button = new GameObject("LandscapeToggle");
  // Inactive until its label is assigned, so the setting has somewhere to write when it wakes.
  button->SetActive(false);
  auto* label = button->AddComponent<Text>();
  auto* setting = button->AddComponent<LandscapeSetting>();
  setting->label = Ref<Text>(label);
  button->SetActive(true);
  Start();
  EXPECT_EQ(label->text, "GREEN") << "green when nothing is stored";
  ExpectLook(EName::Forest);

  // The store and the label change within the call, but the farm is checked only after a frame,
  // when the manager has read the new choice.
  setting->Next();
  EXPECT_EQ(settings.GetString("Landscape"), "snowy");
  EXPECT_EQ(label->text, "SNOWY");
  engine.Frame(0.02f);
  ExpectLook(EName::Snow);

  // With two choices, a second press comes back round to green.
  setting->Next();
  EXPECT_EQ(settings.GetString("Landscape"), "green");
  engine.Frame(0.02f);
  ExpectLook(EName::Forest);
}

TEST_F(Landscape, UnknownStoredLandscapeReadsAsGreen) {
  // Matches neither of the stored words, \"green\" and \"snowy\", so it must fall back to the same
  // look as an empty store.
  settings.SetString("Landscape", "lava");
  env->useStoredLandscape = true;
  Start();
  ExpectLook(EName::Forest);
}

TEST_F(Landscape, PiecesOfOneLookShowOnlyInIt) {
  env->EnvirementName = EName::Forest;
  Start();
  GameObject* cap = new GameObject("SnowOnATree");
  cap->SetActive(false);
  // Set while the object is inactive, so the piece already knows its look when it is activated.
  cap->AddComponent<LandscapeOnly>()->look = EName::Snow;
  cap->SetActive(true);  // created while the farm is green
  EXPECT_FALSE(cap->activeSelf());
  env->EnvirementName = EName::Snow;
  engine.Frame(0.02f);
  // The piece was switched off, and an inactive object gets no updates of its own, so something
  // outside it has to turn it back on when the look changes.
  EXPECT_TRUE(cap->activeSelf());
  env->EnvirementName = EName::Forest;
  engine.Frame(0.02f);
  EXPECT_FALSE(cap->activeSelf());
  // Destroyed while hidden; the change of look that follows must cope with a piece that no longer
  // exists.
  Object::DestroyImmediate(cap);
  env->EnvirementName = EName::Snow;
  engine.Frame(0.02f);  // a destroyed piece is forgotten
}

// ---------------------------------------------------------------- texts

class TextAnimations : public ::testing::Test {
 protected:
  Engine engine;
  static void SetUpTestSuite() { RegisterAll(); }
  void SetUp() override { engine.NewScene("Texts"); }
};

TEST_F(TextAnimations, ScrollingTextLeavesAtMinusItsWidthAndComesBackAtHalfOfIt) {
  auto* g = new GameObject("Ticker");
  RectTransform* r = RequireRectTransform(g);
  r->sizeDelta = {300, 40};
  // The height is not zero so that the check on y shows scrolling moves x only.
  r->anchoredPosition = {0, 10};
  auto* scroll = g->AddComponent<TextAimation>();
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(scroll->bound(), -300);
  EXPECT_NEAR(r->anchoredPosition.x, -20, 1e-3f) << "200 units a second";
  EXPECT_FLOAT_EQ(r->anchoredPosition.y, 10);
  // One frame moves 20 units, so -295 would become -315, past the bound of -300. The text lands on
  // exactly 150, with the 15 units of overshoot dropped.
  r->anchoredPosition.x = -295;
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(r->anchoredPosition.x, 150) << "arrived at -300 this frame: jumps to half the width";
  engine.Frame(0.1f);
  EXPECT_NEAR(r->anchoredPosition.x, 130, 1e-3f);
}

TEST_F(TextAnimations, FadeSetsAlphaAlongItsProgressKeepingTheColour) {
  auto* g = new GameObject("Hint");
  auto* text = g->AddComponent<Text>();
  text->color = {0.2f, 0.4f, 0.6f, 1};
  auto* fade = g->AddComponent<TweenAlphaText>();
  fade->from = 1;
  fade->to = 0.2f;
  struct Row {
    float factor, alpha;
  } rows[] = {{0, 1}, {0.5f, 0.6f}, {1, 0.2f}};
  for (const Row& r : rows) {
    // Sampled directly, with no frames or clock involved: halfway from 1 to 0.2 is 0.6.
    fade->Sample(r.factor);
    EXPECT_NEAR(text->color.a, r.alpha, 1e-5f) << r.factor;
    EXPECT_FLOAT_EQ(text->color.r, 0.2f);
    EXPECT_FLOAT_EQ(text->color.b, 0.6f);
  }
  text->color.a = 0.35f;
  // Copies the text's present alpha into the start of the fade; SetEndToCurrentValue does the same
  // for its end.
  fade->SetStartToCurrentValue();
  EXPECT_FLOAT_EQ(fade->from, 0.35f);
  text->color.a = 0.9f;
  fade->SetEndToCurrentValue();
  EXPECT_FLOAT_EQ(fade->to, 0.9f);
}

TEST_F(TextAnimations, FadeStylesMapTimeToProgress) {
  auto* fade = (new GameObject("NoText"))->AddComponent<TweenAlphaText>();
  EXPECT_FLOAT_EQ(fade->value(), 1) << "no text reads as opaque";
  fade->set_value(0.3f);  // and writing changes nothing
  fade->duration = 2;
  using S = TweenAlphaText::Style;
  // With a duration of 2, Once holds at 1 after its end. Loop at 3 s is halfway through its second
  // run, giving 0.5. PingPong at 3.5 s is three quarters of the way back, giving 0.25.
  struct Row {
    S style;
    float elapsed, factor;
  } rows[] = {{S::Once, 1, 0.5f},     {S::Once, 5, 1},       {S::Loop, 3, 0.5f},
              {S::PingPong, 3, 0.5f}, {S::PingPong, 2, 1},   {S::PingPong, 3.5f, 0.25f}};
  for (const Row& r : rows) {
    fade->style = r.style;
    EXPECT_NEAR(fade->FactorAt(r.elapsed), r.factor, 1e-5f) << static_cast<int>(r.style) << " at " << r.elapsed;
  }
}

TEST_F(TextAnimations, FadeRunsOnRealTimeWhileTheGameIsPaused) {
  auto* g = new GameObject("Paused");
  auto* text = g->AddComponent<Text>();
  auto* fade = g->AddComponent<TweenAlphaText>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = 1;
  fade->Play();
  Time::set_timeScale(0);
  // Five frames of 0.1 s make half of the 1 s fade, so alpha reaches 0.5 even though scaled time
  // stands still.
  for (int i = 0; i < 5; ++i) engine.Frame(0.1f);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-4f);
  // The time scale is global, so it is restored here to keep later tests from starting paused.
  Time::set_timeScale(1);
}

}  // namespace
