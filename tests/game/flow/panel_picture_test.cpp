// The real gameplay scene drawn offscreen with a panel up: the panel's texts must be on top
// of its frame, where a player can read them.
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "gameplay_scene.h"
#include "tests/render/gl_fixture.h"

using namespace furrow;

namespace {

// Pixels inside `rect` within `tolerance` of `colour` in every channel.
int PixelsOfColour(const Texture2D& frame, RectTransform* rect, const Color& colour, float tolerance) {
  auto c = rect->ScreenCorners();
  int n = 0;
  for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[1].y); ++y)
    for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) {
      if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) continue;
      Color p = frame.GetPixel(x, y);
      if (std::fabs(p.r - colour.r) < tolerance && std::fabs(p.g - colour.g) < tolerance &&
          std::fabs(p.b - colour.b) < tolerance)
        ++n;
    }
  return n;
}

TEST(PanelPicture, TheRewardReadsOverTheCompletePanel) {
  Engine engine;
  OffscreenGL gl;
  if (!gl.Open(1280, 720)) GTEST_SKIP() << "no GL context here: " << gl.error;
  test::GameplayScene scene(3);
  gl.renderer->SetUiCallback([&scene]() -> const DrawList2D* { return &scene.events.BuildDrawList(); });
  Canvas::SetScreenSize(1280, 720);
  GameManager* gm = scene.gm();
  ASSERT_NE(gm, nullptr);
  gm->OnClickOK();
  engine.Frame(1.0f / 60);
  gm->CompleteLevel();
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);

  Transform* rewardObject = gm->levelCompletePanel->transform()->GetChild(0);
  ASSERT_NE(rewardObject, nullptr);
  auto* reward = rewardObject->GetComponent<Text>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->text, "REWARD:   300");
  Texture2D frame;
  ASSERT_TRUE(gl.renderer->ReadFrame(frame));
  // The reward's gold letters show; under the frame they would be the frame's dark brown.
  int gold = PixelsOfColour(frame, rewardObject->GetComponent<RectTransform>(), reward->color, 0.08f);
  EXPECT_GT(gold, 500) << "gold pixels of the reward text";

  std::string path = ::testing::TempDir() + "furrow_level_complete_" + std::to_string(::getpid()) + ".png";
  EXPECT_TRUE(gl.renderer->Screenshot(path));
  std::printf("level-complete picture: %s\n", path.c_str());
  gl.renderer->SetUiCallback(nullptr);
}

}  // namespace
