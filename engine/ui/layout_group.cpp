/*
 * Measures and places children in rows, columns and grids. Sizes flow upwards: GetLayoutSizes
 * merges what the components of an element ask for, and a group answers for its children, so
 * nested groups measure recursively. Placement flows downwards: SetLayout divides the group's own
 * rectangle among the children that LayoutChildren selects. Width is handled before height
 * throughout, because a height may depend on the width just set. Positions are measured from the
 * left and top edges, with padding and alignment applied by StartOffset.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

namespace {
float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// Takes the largest request of the enabled sources for each figure, then lets an enabled
// LayoutElement replace it, even with a smaller one. A null element yields zeros.
LayoutSizes GetLayoutSizes(RectTransform* rt, int axis) {
  LayoutSizes s;
  if (!rt) return s;
  GameObject* go = rt->gameObject();
  for (auto& c : go->Components()) {
    auto* src = ComponentAs<ILayoutSource>(c.get());
    if (!src) continue;
    if (auto* b = ComponentAs<Behaviour>(c.get()); b && !b->enabled()) continue;
    // Every source gets a fresh record, because the groups below overwrite `io` instead of raising
    // it; sharing one would lose earlier requests.
    LayoutSizes one;
    src->CalculateLayoutSizes(axis, one);
    s.min = std::max(s.min, one.min);
    s.preferred = std::max(s.preferred, one.preferred);
    s.flexible = std::max(s.flexible, one.flexible);
  }
  if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    float pr = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  // Keeps preferred at or above min, which the interpolation in SetAxis relies on. An override of
  // min 60 over a preferred 50 gives 60 for both.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

void ContentSizeFitter::Apply(RectTransform* rt) {
  // Width comes first, so a source whose height depends on it, such as a flexible grid, measures
  // against the new width.
  for (int axis = 0; axis < 2; ++axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    LayoutSizes s = GetLayoutSizes(rt, axis);
    rt->SetSizeWithCurrentAnchors(static_cast<RectAxis>(axis), mode == FitMode::MinSize ? s.min : s.preferred);
  }
}

// ---------------------------------------------------------------- LayoutGroup

std::vector<RectTransform*> LayoutGroup::LayoutChildren(RectTransform* self) const {
  std::vector<RectTransform*> out;
  for (Transform* c : self->transform()->Children()) {
    GameObject* go = c->gameObject();
    if (!go->activeInHierarchy()) continue;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    // ignoreLayout works only while its LayoutElement is enabled; a disabled one leaves the child
    // in the layout.
    if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
}

// With a size of 200, padding of 10 on both sides and 100 required, the surplus is 80, and a
// fraction of 0.5 starts the block at 10 + 40 = 50. A block too large has a negative surplus and
// spills over according to the same fraction.
float LayoutGroup::StartOffset(RectTransform* self, int axis, float required) const {
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  float available = Axis(self->size(), axis);
  float surplus = available - (required + pad);
  float start = axis == 0 ? static_cast<float>(padding.left) : static_cast<float>(padding.top);
  return start + surplus * AlignmentOnAxis(axis);
}

// Children are anchored to the parent's top-left corner; `pos` runs right (x) or down (y).
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

// Moves without resizing: the edge call needs a size, so the child's current one is handed back.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  SetChildAlongAxis(child, axis, pos, Axis(child->size(), axis));
}

// ---------------------------------------------------------------- rows and columns

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool control, bool expand,
                                                    LayoutSizes& out) const {
  // A child the group doesn't size is rigid: min and preferred are both its present size, so
  // shrinking the group never narrows its slot.
  if (!control) {
    float s = Axis(child->size(), axis);
    out = {s, s, 0};
  } else {
    out = GetLayoutSizes(child, axis);
  }
  // Forced expansion gives a share of at least 1, while a child that asks for more keeps its
  // larger share.
  if (expand) out.flexible = std::max(out.flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutSizes(int axis, LayoutSizes& io) {
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  if (!self) return;
  auto kids = LayoutChildren(self);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  // True when the axis is the one the children follow each other on: height for a column, width
  // for a row. Along it sizes add up; across it the largest child decides.
  bool along = (axis == 1) == m_vertical;
  LayoutSizes total{pad, pad, 0};
  for (size_t i = 0; i < kids.size(); ++i) {
    LayoutSizes c;
    GetChildSizes(kids[i], axis, control, expand, c);
    if (along) {
      // Gaps lie between children only. Three children of 50 with spacing 10 and padding 5 + 5
      // prefer 10 + 150 + 20 = 180.
      float gap = i > 0 ? spacing : 0.0f;
      total.min += c.min + gap;
      total.preferred += c.preferred + gap;
      total.flexible += c.flexible;
    } else {
      total.min = std::max(total.min, c.min + pad);
      total.preferred = std::max(total.preferred, c.preferred + pad);
      total.flexible = std::max(total.flexible, c.flexible);
    }
  }
  total.preferred = std::max(total.preferred, total.min);
  io = total;
}

// The order matters: controlled heights are measured in the second pass, when the widths are
// already set.
void HorizontalOrVerticalLayoutGroup::SetLayout(RectTransform* self) {
  auto kids = LayoutChildren(self);
  SetAxis(self, kids, 0);
  SetAxis(self, kids, 1);
}

void HorizontalOrVerticalLayoutGroup::SetAxis(RectTransform* self, const std::vector<RectTransform*>& kids, int axis) {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float size = Axis(self->size(), axis);
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  bool along = (axis == 1) == m_vertical;
  if (!along) {
    float inner = size - pad;
    for (RectTransform* k : kids) {
      LayoutSizes c;
      GetChildSizes(k, axis, control, expand, c);
      // Across the row a child takes the inner room within its limits. With 80 inside, a child of
      // min 20 and preferred 50 gets 50, or the full 80 if it is flexible. Below its min it stops
      // shrinking and overflows.
      float required = control ? Mathf::Clamp(inner, c.min, c.flexible > 0 ? size : c.preferred) : c.preferred;
      float start = StartOffset(self, axis, required);
      if (control) SetChildAlongAxis(k, axis, start, required);
      else SetChildAlongAxis(k, axis, start);
    }
    return;
  }
  LayoutSizes total;
  CalculateLayoutSizes(axis, total);
  float pos = axis == 0 ? static_cast<float>(padding.left) : static_cast<float>(padding.top);
  float surplus = size - total.preferred;
  // Alignment moves the row only when nobody is flexible; otherwise the surplus is handed out
  // below. The padding is taken off because StartOffset adds it again.
  if (total.flexible == 0 && surplus > 0) pos = StartOffset(self, axis, total.preferred - pad);
  float lerp = 0;
  // Between min and preferred all children grow by the same fraction. Totals of 100 and 200 in a
  // size of 150 give 0.5, so a child of min 20 and preferred 60 gets 40. Equal totals skip the
  // division by zero.
  if (total.min != total.preferred) lerp = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
  float flexMul = 0;
  // Space beyond preferred is split by flexible weight: 90 left over for weights 1 and 2 gives 30
  // and 60.
  if (size > total.preferred && total.flexible > 0) flexMul = (size - total.preferred) / total.flexible;
  for (RectTransform* k : kids) {
    LayoutSizes c;
    GetChildSizes(k, axis, control, expand, c);
    float childSize = c.min + (c.preferred - c.min) * lerp + c.flexible * flexMul;
    if (control) {
      SetChildAlongAxis(k, axis, pos, childSize);
    } else {
      // Not sized by the group: keep its size, centred in the slot it would get.
      float offset = (childSize - Axis(k->size(), axis)) * AlignmentOnAxis(axis);
      // The offset is the slot's spare room times the alignment fraction: a child of 40 in a slot
      // of 100 moves by 30 at 0.5, and by nothing at 0.
      SetChildAlongAxis(k, axis, pos + offset);
    }
    // Advances by the slot, not by the child's own size, so children that keep their size don't
    // shift the ones after them.
    pos += childSize + spacing;
  }
}

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CellCounts(RectTransform* self, int n, int& cols, int& rows) const {
  // At least one, since the count is used as a divisor.
  int count = std::max(constraintCount, 1);
  if (constraint == GridConstraint::FixedColumnCount) {
    cols = count;
    // Rounds up so that a part-filled row counts: 7 children in 3 columns need 3 rows.
    rows = (n + cols - 1) / cols;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = count;
    cols = (n + rows - 1) / rows;
  } else {
    Vector2 size = self->size();
    // One extra gap is added because n cells have only n - 1 gaps. A width of 320 with cells of
    // 100 and spacing 10 gives 330 / 110 = 3 columns, where 320 / 110 would give 2. The small
    // constant keeps rounding from losing an exact fit.
    float w = size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f;
    float h = size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f;
    int fitX = std::max(1, static_cast<int>(std::floor(w / std::max(cellSize.x + spacing.x, 1e-3f))));
    int fitY = std::max(1, static_cast<int>(std::floor(h / std::max(cellSize.y + spacing.y, 1e-3f))));
    if (startAxis == GridAxis::Horizontal) {
      // No more columns than children, but at least one, so the division below holds for an empty
      // grid.
      cols = std::min(fitX, std::max(n, 1));
      rows = (n + cols - 1) / cols;
    } else {
      rows = std::min(fitY, std::max(n, 1));
      cols = (n + rows - 1) / rows;
    }
  }
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
}

void GridLayoutGroup::CalculateLayoutSizes(int axis, LayoutSizes& io) {
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  if (!self) return;
  int n = static_cast<int>(LayoutChildren(self).size());
  float cell = axis == 0 ? cellSize.x : cellSize.y;
  float gap = axis == 0 ? spacing.x : spacing.y;
  float pad = axis == 0 ? static_cast<float>(padding.horizontal()) : static_cast<float>(padding.vertical());
  int count = std::max(constraintCount, 1);
  int cells;
  if (axis == 0) {
    if (constraint == GridConstraint::FixedColumnCount) cells = count;
    else if (constraint == GridConstraint::FixedRowCount) cells = (n + count - 1) / count;
    else cells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  } else {
    int cols, rows;
    // Height uses the columns that fit the present width, so the width must be set before this is
    // asked.
    CellCounts(self, n, cols, rows);
    cells = constraint == GridConstraint::FixedRowCount ? count : (n + cols - 1) / std::max(cols, 1);
  }
  // Min equals preferred because cells never shrink. With no cells the gap term is held at zero,
  // leaving the padding.
  io.min = io.preferred = pad + cells * cell + std::max(cells - 1, 0) * gap;
}

void GridLayoutGroup::SetLayout(RectTransform* self) {
  auto kids = LayoutChildren(self);
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  int cols, rows;
  CellCounts(self, n, cols, rows);
  // Counts the columns really occupied, so two children in a grid of five fixed columns are
  // aligned as a block two cells wide.
  int usedCols = startAxis == GridAxis::Horizontal ? std::min(cols, n) : (n + rows - 1) / rows;
  int usedRows = startAxis == GridAxis::Horizontal ? (n + cols - 1) / cols : std::min(rows, n);
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
  float startX = StartOffset(self, 0, blockW);
  float startY = StartOffset(self, 1, blockH);
  bool right = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  bool lower = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int cx, cy;
    // Child 3 in rows of three columns lands in column 0 of row 1.
    if (startAxis == GridAxis::Horizontal) {
      cx = i % cols;
      cy = i / cols;
    } else {
      cx = i / rows;
      cy = i % rows;
    }
    // The other corners are mirrored within the occupied block, so with three used columns, column
    // 0 becomes column 2.
    if (right) cx = usedCols - 1 - cx;
    if (lower) cy = usedRows - 1 - cy;
    // Every child is given the cell's size, whatever its own layout sizes say. With cells of 100
    // and spacing 10, column 2 starts 220 after startX.
    SetChildAlongAxis(kids[i], 0, startX + (cellSize.x + spacing.x) * cx, cellSize.x);
    SetChildAlongAxis(kids[i], 1, startY + (cellSize.y + spacing.y) * cy, cellSize.y);
  }
}

}  // namespace furrow
