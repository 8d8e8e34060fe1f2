// Rows, columns and grids that place their children.
#pragma once

#include <vector>

#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"

namespace furrow {

struct RectOffset {
  static constexpr bool kIsRecord = true;
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour, public ILayoutSource {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Places (and when told, sizes) the children of `self`. Called by the canvas's layout pass.
  virtual void SetLayout(RectTransform* self) = 0;

 protected:
  // Active children with a rectangle that take part in the layout, in child order.
  std::vector<RectTransform*> LayoutChildren(RectTransform* self) const;
  // Where a block of `required` units starts along an axis (padding and alignment applied).
  float StartOffset(RectTransform* self, int axis, float required) const;
  float AlignmentOnAxis(int axis) const;
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
};

// Children in a row (horizontal) or a column (vertical), one after another.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  void SetLayout(RectTransform* self) override;
  void CalculateLayoutSizes(int axis, LayoutSizes& io) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

 private:
  void GetChildSizes(RectTransform* child, int axis, bool control, bool expand, LayoutSizes& out) const;
  void SetAxis(RectTransform* self, const std::vector<RectTransform*>& kids, int axis);
  bool m_vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

enum class GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

// Children in equal cells, filled row by row (or column by column).
class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  void SetLayout(RectTransform* self) override;
  void CalculateLayoutSizes(int axis, LayoutSizes& io) override;

 private:
  void CellCounts(RectTransform* self, int n, int& cols, int& rows) const;
};

}  // namespace furrow
