// A scroll view dragged by a finger: clamped or springing ends, gliding, scroll bar in step.
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Plays finger drags on a scroll view and follows the list's anchored position. The list is 1000
// high in a view of 300, so that position runs from 0 at the top to 700 at the bottom, while the
// normalised position runs the other way, from 1 to 0. Each test picks the movement type and
// inertia it needs before dragging. Time passes only through Frame, so the gliding and springing
// tests step it explicitly.
class ScrollView : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
    // A 400 x 300 view at (100, 100) with a 1000-tall list inside, its top at the view's top.
    view = MakeImage("View", canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300}});
    view->gameObject()->AddComponent<RectMask2D>();
    // Anchor and pivot both sit on the top edge, so the vertical position starts at 0 and grows as
    // the list is pushed up.
    list = MakeElement("Content", view, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}})->GetComponent<RectTransform>();
    item = MakeImage("Item", list->gameObject(), {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = Ref<RectTransform>(list);
    Canvas::ForceUpdateCanvases();
  }
  // Takes three frames: the press and the halfway move go out together in the first, the full move
  // in the second, the release in the third. The starting point must lie inside the view; the end
  // may leave it.
  void Drag(Vector2 from, Vector2 to) {
    events.PointerEvent(0, PointerPhase::Began, from);
    events.PointerEvent(0, PointerPhase::Moved, from + (to - from) * 0.5f);
    Frame();
    Touch(0, PointerPhase::Moved, to);
    Touch(0, PointerPhase::Ended, to);
  }
  Canvas* canvas = nullptr;
  Image* view = nullptr;
  Image* item = nullptr;
  RectTransform* list = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollView, StartsAtTheTopAndClampsAtBothEnds) {
  scroll->movementType = ScrollMovementType::Clamped;
  scroll->inertia = false;
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);
  Drag({300, 150}, {300, 350});  // push the list up by 200
  EXPECT_NEAR(list->anchoredPosition.y, 200, 1e-3f);
  // 200 of the 700 units of travel are used, which leaves about 0.714.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 200.0f / 700.0f, 1e-4f);
  // Asks for 900 more on top of 200; the clamp holds it at 700.
  Drag({300, 150}, {300, 1050});  // far past the bottom end
  EXPECT_NEAR(list->anchoredPosition.y, 700, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
  Drag({300, 390}, {300, 110});
  // Dragging from 390 down to 110 takes 280 off the 700.
  EXPECT_NEAR(list->anchoredPosition.y, 420, 1e-3f);
  EXPECT_NEAR(list->anchoredPosition.x, 0, 1e-6f) << "horizontal scrolling is off";
}

TEST_F(ScrollView, ElasticEndSpringsBack) {
  // The movement type is left at its default, which springs. Inertia is off, so the return comes
  // from the spring alone.
  scroll->inertia = false;
  events.PointerEvent(0, PointerPhase::Began, {300, 300});
  events.PointerEvent(0, PointerPhase::Moved, {300, 200});  // pull the top down past its end
  Frame();
  float pulled = list->anchoredPosition.y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -100.0f) << "a rubber band gives less than the finger moved";
  Touch(0, PointerPhase::Ended, {300, 200});
  // 120 frames are two seconds, time enough for the spring to settle.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(list->anchoredPosition.y, 0, 1e-3f);
}

TEST_F(ScrollView, GlidesAfterAFlingAndStops) {
  scroll->movementType = ScrollMovementType::Clamped;
  // One event per frame, 20 pixels apart from 120 to 220, which is a steady 1200 pixels per
  // second.
  for (int i = 0; i < 6; ++i) Touch(0, i == 0 ? PointerPhase::Began : PointerPhase::Moved, {300, 120.0f + 20 * i});
  Touch(0, PointerPhase::Ended, {300, 220});
  float released = list->anchoredPosition.y;
  Frame();
  EXPECT_GT(list->anchoredPosition.y, released) << "keeps moving after the finger left";
  for (int i = 0; i < 600; ++i) Frame();
  float settled = list->anchoredPosition.y;
  Frame();
  // Compared exactly, because the glide has to come to rest and not just slow down.
  EXPECT_EQ(list->anchoredPosition.y, settled);
  EXPECT_LE(settled, 700.0f);
}

TEST_F(ScrollView, ScrollbarFollowsAndDrives) {
  auto* track = MakeImage("Bar", canvas, {{0, 0}, {0, 0}, {0, 0}, {500, 100}, {20, 300}});
  auto* handle = MakeImage("Handle", track, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  bar->direction = ScrollbarDirection::BottomToTop;
  bar->handleRect = Ref<RectTransform>(handle->rectTransform());
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  scroll->movementType = ScrollMovementType::Clamped;
  // The bar takes its size and value from the list during a frame: 300 of 1000 visible gives 0.3,
  // and the top gives 1.
  Frame();
  EXPECT_NEAR(bar->size(), 0.3f, 1e-4f);
  EXPECT_NEAR(bar->value(), 1.0f, 1e-4f);
  // The other direction needs no frame; the list moves within this call.
  bar->set_value(0.0f);
  EXPECT_NEAR(list->anchoredPosition.y, 700, 1e-3f) << "the bar at the bottom shows the list's end";
}

TEST_F(ScrollView, ButtonInTheListLetsGoWhenTheListIsDragged) {
  item->rectTransform()->anchoredPosition = {0, -200};  // near the bottom of the view
  auto* button = item->gameObject()->AddComponent<Button>();
  int clicks = 0, releases = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->onRelease.AddListener([&] { ++releases; });
  Vector2 p = Centre(item);
  Drag(p, p + Vector2{0, 60});
  EXPECT_EQ(clicks, 0);
  // The button lets go once, when the drag is taken over by the list, and the later lift of the
  // finger must not count as a second release.
  EXPECT_EQ(releases, 1);
  // The centre is read again because the drag and the glide have moved the button.
  Touch(0, PointerPhase::Began, Centre(item));
  EXPECT_EQ(scroll->velocity().y, 0.0f) << "a touch stops the glide";
  Touch(0, PointerPhase::Ended, Centre(item));
  EXPECT_EQ(clicks, 1) << "a plain tap still clicks";
}

}  // namespace
