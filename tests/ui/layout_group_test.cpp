// Rows, columns and grids place their children.
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

class LayoutGroups : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
    // A 600 x 200 box with its bottom-left corner at the screen's origin.
    box = MakeElement("Box", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 200}});
  }
  std::vector<RectTransform*> Children(int n, Vector2 size = {100, 50}) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(MakeElement(std::string("C").append(std::to_string(i)), box, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size})
                        ->GetComponent<RectTransform>());
    return out;
  }
  static void Expect(RectTransform* rt, float x0, float y0, float x1, float y1) {
    SCOPED_TRACE(rt->gameObject()->name);
    ExpectRectNear(rt->ScreenCorners(), x0, y0, x1, y1);
  }
  Canvas* canvas = nullptr;
  GameObject* box = nullptr;
};

TEST_F(LayoutGroups, HorizontalRowExpandsChildrenToFill) {
  auto* row = box->AddComponent<HorizontalLayoutGroup>();
  row->padding = {10, 10, 20, 20};
  row->spacing = 20;
  auto kids = Children(3);
  Canvas::ForceUpdateCanvases();
  // (600 - 20 padding - 40 spacing) / 3 = 180 each; full inner height.
  Expect(kids[0], 10, 20, 190, 180);
  Expect(kids[1], 210, 20, 390, 180);
  Expect(kids[2], 410, 20, 590, 180);
}

TEST_F(LayoutGroups, RowWithoutControlKeepsSizesAndAligns) {
  auto* row = box->AddComponent<HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = false;
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  row->spacing = 10;
  row->childAlignment = TextAnchor::MiddleRight;
  auto kids = Children(2);
  Canvas::ForceUpdateCanvases();
  // 210 wide together, pushed to the right edge; centred vertically.
  Expect(kids[0], 390, 75, 490, 125);
  Expect(kids[1], 500, 75, 600, 125);
}

TEST_F(LayoutGroups, InactiveAndIgnoredChildrenTakeNoSlot) {
  auto* row = box->AddComponent<HorizontalLayoutGroup>();
  auto kids = Children(3);
  kids[0]->gameObject()->SetActive(false);
  kids[1]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  Canvas::ForceUpdateCanvases();
  Expect(kids[2], 0, 0, 600, 200);
  (void)row;
}

TEST_F(LayoutGroups, VerticalColumnUsesPreferredSizesAndFlexibleShare) {
  auto* col = box->AddComponent<VerticalLayoutGroup>();
  col->childForceExpandHeight = false;
  col->spacing = 10;
  auto kids = Children(3);
  auto* a = kids[0]->gameObject()->AddComponent<LayoutElement>();
  a->preferredHeight = 40;
  auto* b = kids[1]->gameObject()->AddComponent<LayoutElement>();
  b->preferredHeight = 40;
  b->flexibleHeight = 1;  // takes what is left: 200 - 40 - 40 - 20 = 100 more
  auto* c = kids[2]->gameObject()->AddComponent<LayoutElement>();
  c->preferredHeight = 40;
  Canvas::ForceUpdateCanvases();
  // Top to bottom in child order.
  Expect(kids[0], 0, 160, 600, 200);
  Expect(kids[1], 0, 50, 600, 150);
  Expect(kids[2], 0, 0, 600, 40);
}

TEST_F(LayoutGroups, ColumnShrinksTowardMinimumsWhenShort) {
  auto* col = box->AddComponent<VerticalLayoutGroup>();
  col->childForceExpandHeight = false;
  auto kids = Children(2);
  for (auto* k : kids) {
    auto* le = k->gameObject()->AddComponent<LayoutElement>();
    le->minHeight = 50;
    le->preferredHeight = 150;
  }
  Canvas::ForceUpdateCanvases();
  // 200 lies halfway between the minimums (100) and the preferred sizes (300).
  Expect(kids[0], 0, 100, 600, 200);
  Expect(kids[1], 0, 0, 600, 100);
}

TEST_F(LayoutGroups, GridFillsRowsAndWraps) {
  auto* grid = box->AddComponent<GridLayoutGroup>();
  grid->cellSize = {180, 80};
  grid->spacing = {10, 10};
  grid->padding = {10, 10, 10, 10};
  auto kids = Children(4);
  Canvas::ForceUpdateCanvases();
  // Three columns fit in 580; the fourth cell starts the second row.
  Expect(kids[0], 10, 110, 190, 190);
  Expect(kids[2], 390, 110, 570, 190);
  Expect(kids[3], 10, 20, 190, 100);
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  Canvas::ForceUpdateCanvases();
  Expect(kids[2], 10, 20, 190, 100);
}

TEST_F(LayoutGroups, ContentSizeFitterWrapsAColumn) {
  auto* col = box->AddComponent<VerticalLayoutGroup>();
  col->childForceExpandHeight = false;
  col->childControlHeight = false;
  col->spacing = 5;
  auto* fit = box->AddComponent<ContentSizeFitter>();
  fit->verticalFit = FitMode::PreferredSize;
  Children(4);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(box->GetComponent<RectTransform>()->size().y, 4 * 50 + 3 * 5, 1e-3f);
}

// Each layout pass follows what changed since the last one, however deep it lies: a moved
// parent, a resized parent, a re-anchored child and a text that grows.
TEST_F(LayoutGroups, LayoutFollowsEveryChangeAfterTheFirstPass) {
  auto* boxRt = box->GetComponent<RectTransform>();
  // A child filling the box's right half, and in it a row with a growing label and a mark.
  auto* half = MakeElement("Half", box, {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}})->GetComponent<RectTransform>();
  auto* row = MakeElement("Row", half, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 40}});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->childControlWidth = h->childControlHeight = false;
  h->childForceExpandWidth = h->childForceExpandHeight = false;
  auto* rowFit = row->AddComponent<ContentSizeFitter>();
  rowFit->horizontalFit = FitMode::PreferredSize;
  auto* label = MakeElement("Label", row, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 40}});
  auto* text = label->AddComponent<Text>();
  text->fontSize = 30;
  text->text = "Hi";
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  auto* labelFit = label->AddComponent<ContentSizeFitter>();
  labelFit->horizontalFit = FitMode::PreferredSize;
  auto* mark = MakeElement("Mark", row, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 20}})->GetComponent<RectTransform>();
  Canvas::ForceUpdateCanvases();
  Expect(half, 300, 0, 600, 200);

  boxRt->anchoredPosition = {50, 30};  // moved
  Canvas::ForceUpdateCanvases();
  Expect(half, 350, 30, 650, 230);

  boxRt->sizeDelta = {800, 300};  // resized
  Canvas::ForceUpdateCanvases();
  Expect(half, 450, 30, 850, 330);

  half->anchorMin = {0, 0};  // re-anchored: the whole box
  Canvas::ForceUpdateCanvases();
  Expect(half, 50, 30, 850, 330);

  const float markBefore = mark->ScreenCorners()[0].x;
  const float labelBefore = label->GetComponent<RectTransform>()->size().x;
  text->text = "Hello, a much longer label";  // grows
  Canvas::ForceUpdateCanvases();
  const float grown = label->GetComponent<RectTransform>()->size().x - labelBefore;
  EXPECT_GT(grown, 100.0f);
  // The row sized its children before the label's own fitter ran: it follows on the next pass.
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(mark->ScreenCorners()[0].x - markBefore, grown, 0.5f) << "the mark moves along";
  EXPECT_NEAR(row->GetComponent<RectTransform>()->size().x, label->GetComponent<RectTransform>()->size().x + 20, 0.5f);

  // Reordered: the mark leads the row.
  mark->transform()->SetAsFirstSibling();
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(mark->ScreenCorners()[0].x, row->GetComponent<RectTransform>()->ScreenCorners()[0].x, 0.5f);

  // Re-parented: the label leaves the row for the half and keeps fitting its text there; the
  // row shrinks to the mark alone.
  label->transform()->SetParent(half->transform(), false);
  text->text = "Hi";
  Canvas::ForceUpdateCanvases();
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(label->GetComponent<RectTransform>()->size().x, labelBefore, 0.5f);
  EXPECT_NEAR(row->GetComponent<RectTransform>()->size().x, 20, 0.5f);

  // A fitter added after the first pass takes part from the next one.
  auto* markFit = mark->gameObject()->AddComponent<ContentSizeFitter>();
  markFit->horizontalFit = FitMode::PreferredSize;
  mark->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 70;
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(mark->size().x, 70, 0.5f);
}

}  // namespace
