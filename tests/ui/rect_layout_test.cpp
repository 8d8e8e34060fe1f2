// The fixture panel laid out and hit-tested on a 16:9 and a tall 19.5:9 phone screen.
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Lays out one small set of images under a canvas and checks where they land in screen pixels and
// which of them a touch finds. The parameterised tests build the same tree once per screen size
// and write their expected values in canvas units times S(), so one sum serves both screens. The
// tests towards the end use the plain fixture instead: they change the scale, position or parent
// by code and read the rectangle back.
struct Screen {
  int width, height;
  // With the canvas matching height only, this is height / 1080: 720 gives 2/3 and 1080 gives 1,
  // whatever the width.
  float scale;  // the canvas follows the height of its 1080-high reference
};

class FixturePanel : public UiTest, public testing::WithParamInterface<Screen> {
 protected:
  // Replaces the screen size chosen by the base constructor before anything is created. The update
  // at the end lays the tree out once, so a test can read corners or raycast straight away.
  void SetUp() override {
    Canvas::SetScreenSize(GetParam().width, GetParam().height);
    canvas = MakeCanvas();
    // A bar along the top edge, stretched across.
    bar = MakeImage("Bar", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
    // A button in the bottom-right corner, 20 units in from both edges.
    corner = MakeImage("Corner", canvas, {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}});
    cornerButton = corner->gameObject()->AddComponent<Button>();
    // A centred panel with a child inset by 10 and two overlapping cards (B drawn over A).
    panel = MakeImage("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
    // With the anchors on the parent's corners, the size is the parent's plus the delta: 400 - 20
    // by 300 - 20 gives 380 x 280, centred.
    inner = MakeImage("Inner", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    // Offsets of -25 and 25 at a width of 100 put A at -75..25 and B at -25..75 from the centre,
    // so they share the strip -25..25. The hit tests pick their points from these ranges.
    cardA = MakeImage("A", inner, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-25, 0}, {100, 100}});
    cardB = MakeImage("B", inner, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {25, 0}, {100, 100}});
    Canvas::ForceUpdateCanvases();
  }
  float W() const { return static_cast<float>(GetParam().width); }
  float H() const { return static_cast<float>(GetParam().height); }
  float S() const { return GetParam().scale; }

  Canvas* canvas = nullptr;
  Image *bar = nullptr, *corner = nullptr, *panel = nullptr, *inner = nullptr, *cardA = nullptr, *cardB = nullptr;
  Button* cornerButton = nullptr;
};

TEST_P(FixturePanel, CanvasCoversTheScreenAtItsScale) {
  EXPECT_NEAR(canvas->ScaleFactor(), S(), 1e-5f);
  Vector2 size = canvas->CanvasSize();
  // Only the width in units varies with the screen: 1280 / (2/3) = 1920, but 2340 / 1 = 2340,
  // wider than the reference.
  EXPECT_NEAR(size.x, W() / S(), 0.01f);
  EXPECT_NEAR(size.y, 1080.0f, 0.01f);
  ExpectRectNear(canvas->GetComponent<RectTransform>()->ScreenCorners(), 0, 0, W(), H());
}

TEST_P(FixturePanel, StretchedBarSpansTheTopEdge) {
  ExpectRectNear(bar->rectTransform()->ScreenCorners(), 0, H() - 100 * S(), W(), H());
  EXPECT_NEAR(bar->rectTransform()->rect().width, W() / S(), 0.01f);
}

TEST_P(FixturePanel, CornerAnchorKeepsItsMarginsInCanvasUnits) {
  // The pivot is the button's own bottom-right corner, so the 200 x 100 size grows left and up
  // from the margin: 20 + 200 = 220 and 20 + 100 = 120 units.
  ExpectRectNear(corner->rectTransform()->ScreenCorners(), W() - 220 * S(), 20 * S(), W() - 20 * S(), 120 * S());
  // The pivot is the Transform's world position, in screen pixels.
  Vector3 p = corner->transform()->position();
  EXPECT_NEAR(p.x, W() - 20 * S(), 0.01f);
  EXPECT_NEAR(p.y, 20 * S(), 0.01f);
}

TEST_P(FixturePanel, InsetChildAndCardsFollowTheCentredPanel) {
  float cx = W() / 2, cy = H() / 2;
  ExpectRectNear(panel->rectTransform()->ScreenCorners(), cx - 200 * S(), cy - 150 * S(), cx + 200 * S(), cy + 150 * S());
  ExpectRectNear(inner->rectTransform()->ScreenCorners(), cx - 190 * S(), cy - 140 * S(), cx + 190 * S(), cy + 140 * S());
  ExpectRectNear(cardA->rectTransform()->ScreenCorners(), cx - 75 * S(), cy - 50 * S(), cx + 25 * S(), cy + 50 * S());
}

TEST_P(FixturePanel, PivotChangesWhereThePositionAnchors) {
  auto* rt = cardA->rectTransform();
  // The anchored position stays (-25, 0), but it now places a corner instead of the centre, so the
  // card moves by half its size. The corners are read without another canvas update and must
  // already show the change.
  rt->pivot = {0, 0};  // now the bottom-left corner sits at the anchor point + position
  float cx = W() / 2, cy = H() / 2;
  ExpectRectNear(rt->ScreenCorners(), cx - 25 * S(), cy, cx + 75 * S(), cy + 100 * S());
}

TEST_P(FixturePanel, LaterSiblingIsHitFirst) {
  float cx = W() / 2, cy = H() / 2;
  EXPECT_EQ(events.Raycast({cx, cy}), cardB->gameObject()) << "overlap of A and B";
  // 60 units left of the centre is inside A (-75..25) and outside B (-25..75).
  EXPECT_EQ(events.Raycast({cx - 60 * S(), cy}), cardA->gameObject());
  EXPECT_EQ(events.Raycast({cx - 150 * S(), cy}), inner->gameObject()) << "child over its parent";
  // Inner ends 190 units from the centre and the panel 200, so 195 falls between the two.
  EXPECT_EQ(events.Raycast({cx - 195 * S(), cy}), panel->gameObject()) << "in the panel's 10-unit border";
  EXPECT_EQ(events.Raycast({1, 1}), nullptr);
  auto all = events.RaycastAll({cx, cy});
  // The full list runs from front to back: B, A, inner, panel.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].gameObject, cardA->gameObject());
  EXPECT_EQ(all[3].gameObject, panel->gameObject());
}

// Peels the stack at the centre one layer at a time, each by a different switch: the raycast flag,
// the active state, the enabled state, then a canvas group. The steps build on each other, so
// their order matters.
TEST_P(FixturePanel, HitTestSkipsWhatDoesNotCatchTouches) {
  float cx = W() / 2, cy = H() / 2;
  cardB->raycastTarget = false;
  EXPECT_EQ(events.Raycast({cx, cy}), cardA->gameObject());
  cardA->gameObject()->SetActive(false);
  EXPECT_EQ(events.Raycast({cx, cy}), inner->gameObject());
  inner->set_enabled(false);
  EXPECT_EQ(events.Raycast({cx, cy}), panel->gameObject());
  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(events.Raycast({cx, cy}), nullptr);
}

TEST_P(FixturePanel, NonInteractableButtonBlocksButDoesNotFire) {
  // A full-screen trigger behind everything, drawn first.
  auto* back = MakeImage("Back", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // A new child goes on top of its earlier siblings, so without this the full-screen image would
  // take the touch before the button does.
  back->transform()->SetAsFirstSibling();
  auto* trigger = back->gameObject()->AddComponent<EventTrigger>();
  int behind = 0, clicks = 0;
  trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData&) { ++behind; });
  cornerButton->onClick.AddListener([&] { ++clicks; });
  cornerButton->set_interactable(false);
  Vector2 p = Centre(corner);
  Touch(0, PointerPhase::Began, p);
  Touch(0, PointerPhase::Ended, p);
  // Neither counter may move: a disabled button swallows the touch without acting on it, and does
  // not let it through to the trigger behind.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behind, 0) << "the touch stops at the disabled button";
  EXPECT_EQ(cornerButton->currentState(), SelectionState::Disabled);
  cornerButton->set_interactable(true);
  Touch(0, PointerPhase::Began, p);
  Touch(0, PointerPhase::Ended, p);
  EXPECT_EQ(clicks, 1);
}

TEST_P(FixturePanel, RotatedElementIsHitInsideItsTurnedRectangle) {
  // A 200 x 20 bar turned a quarter: tall and thin on screen.
  auto* stick = MakeImage("Stick", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {200, 20}});
  stick->transform()->set_localEulerAngles({0, 0, 90});
  Canvas::ForceUpdateCanvases();
  float cx = W() / 2, cy = H() / 2 + 300 * S();
  // The turned bar is 20 wide and 200 tall, reaching 100 units up from its centre. A point 90
  // above hits it only if the rotation is honoured, while a point 90 to the side would hit only
  // the unturned shape.
  EXPECT_EQ(events.Raycast({cx, cy + 90 * S()}), stick->gameObject());
  EXPECT_NE(events.Raycast({cx + 90 * S(), cy}), stick->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Screens, FixturePanel,
                         testing::Values(Screen{1280, 720, 720.0f / 1080.0f}, Screen{2340, 1080, 1.0f}),
                         [](const testing::TestParamInfo<Screen>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// ---------------------------------------------------------------- scaling and moves by code

TEST_F(UiTest, ScaleBlendsWidthAndHeightInLogSpace) {
  struct Case {
    int w, h;
    float match, scale;
  } cases[] = {
      {1920, 1080, 0.0f, 1.0f},   {1280, 720, 0.0f, 2.0f / 3},  {2340, 1080, 0.0f, 2340.0f / 1920},
      {2340, 1080, 1.0f, 1.0f},   {3840, 540, 0.5f, 1.0f},       // twice as wide, half as tall
  };
  Canvas* c = MakeCanvas();
  for (const Case& k : cases) {
    Canvas::SetScreenSize(k.w, k.h);
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->ScaleFactor(), k.scale, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
  }
  // A zero reference leaves no ratio to compute, since width and height would be divided by it.
  c->referenceResolution = {0, 0};
  EXPECT_EQ(c->ScaleFactor(), 1.0f) << "bad reference data falls back to 1";
}

TEST_F(UiTest, MovingTheTransformByCodeMovesTheAnchoredPosition) {
  Canvas* c = MakeCanvas();
  auto* img = MakeImage("I", c, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50}});
  // Lays the image out first, so that the world position read next is its real place on screen.
  Canvas::ForceUpdateCanvases();
  Vector3 p = img->transform()->position();
  img->transform()->set_position(p + Vector3{40, 0, 0});  // 40 pixels = 60 units at 2/3 scale
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(img->rectTransform()->anchoredPosition.x, 160.0f, 1e-3f);
  EXPECT_NEAR(img->rectTransform()->anchoredPosition.y, 100.0f, 1e-3f);
}

TEST_F(UiTest, ReparentingKeepsTheScreenPlace) {
  Canvas* c = MakeCanvas();
  auto* a = MakeImage("A", c, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300}});
  auto* b = MakeImage("B", c, {{1, 1}, {1, 1}, {1, 1}, {-50, -50}, {200, 200}});
  Canvas::ForceUpdateCanvases();
  auto before = b->rectTransform()->ScreenCorners();
  // Passing true asks to keep the world placement. B's top-right corner is at (1870, 1030) units,
  // while its anchor moves from the canvas corner (1920, 1080) to A's corner (400, 400), so the
  // old offset of -50 would throw it far off.
  b->transform()->SetParent(a->transform(), true);
  Canvas::ForceUpdateCanvases();
  auto after = b->rectTransform()->ScreenCorners();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 0.01f);
    EXPECT_NEAR(after[i].y, before[i].y, 0.01f);
  }
}

TEST_F(UiTest, AStretchedRectangleFollowsWhatItHangsUnder) {
  Canvas* c = MakeCanvas();  // 1280 x 720 pixels at 2/3: 1920 x 1080 units
  auto* a = MakeImage("A", c, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200}});
  auto* fill = MakeElement("Fill", c, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})->GetComponent<RectTransform>();
  EXPECT_NEAR(fill->size().x, 1920, 0.01f);
  // Passing false keeps the anchors and the zero delta, so the size comes from the new parent.
  fill->transform()->SetParent(a->transform(), false);
  EXPECT_NEAR(fill->size().x, 300, 0.01f) << "moved under A";
  // A canvas of its own makes the element a root: its rectangle is the screen again.
  auto* own = fill->gameObject()->AddComponent<Canvas>();
  EXPECT_NEAR(fill->size().y, 200, 0.01f) << "a nested canvas is part of its parent's";
  // Without a parent, the element's own canvas becomes the root and sets its size.
  fill->transform()->SetParent(nullptr, false);
  EXPECT_NEAR(fill->size().y, own->CanvasSize().y, 0.01f);
  Object::DestroyImmediate(own);
  EXPECT_NEAR(fill->size().y, 0, 0.01f) << "a loose element has no parent to fill";
}

}  // namespace
