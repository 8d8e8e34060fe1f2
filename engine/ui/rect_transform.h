// The anchored rectangle of an interface object.
//
// Every interface object carries one beside its Transform. The rectangle is computed from the
// parent's rectangle down: anchors are fractions of the parent's rectangle, the pivot is a
// fraction of this one, and the pivot lands at the anchor reference point plus
// anchoredPosition. Units are canvas units (the reference resolution); y grows upward and
// the origin is bottom-left, as on screen.
//
// The pivot's position is written into the object's Transform (its local position, relative
// to the parent's pivot), so the Transform's world position of an interface object is its
// pivot in screen pixels, and rotation and scale of the Transform turn and scale the
// rectangle. Moving the Transform by code moves anchoredPosition along.
#pragma once

#include <array>
#include <vector>

#include "engine/core/object.h"

namespace furrow {

class Canvas;
class ContentSizeFitter;
class LayoutGroup;

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};

  // The rectangle in local units around the pivot: (x, y) is its bottom-left corner.
  Rect rect() const;
  Vector2 size() const {
    Rect r = rect();
    return {r.width, r.height};
  }
  // The four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]) const;
  std::array<Vector2, 4> ScreenCorners() const;
  // Screen pixels to local units around the pivot; false when the rectangle is seen edge-on.
  bool ScreenToLocal(Vector2 screen, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screen) const;

  // Keeps the anchors and sets the size along one axis.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors to one edge of the parent, `inset` from it, `size` long along that axis.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
  // Fills the parent (anchors 0..1, no offsets).
  void Stretch();

  // The nearest RectTransform above (null for a canvas or a loose element).
  RectTransform* parentRect() const;
  // The root canvas this element is drawn by (null when there is none above).
  Canvas* rootCanvas() const;

  // Writes the pivot positions of this element and of its parents into their Transforms.
  // The layout pass does this every frame; GetWorldCorners calls it on the way.
  void SyncTransform();

  // Rectangle of the parent as this element sees it (for a canvas: its own).
  Rect ParentRect() const;
  // Writes only this element's local position (the layout pass, parents already in place).
  void SyncSelf();
  // The same with the parent's rectangle already known; returns this element's rectangle.
  Rect SyncSelf(const Rect& parentRect);
  // This element's rectangle inside a parent rectangle of the given size.
  Rect RectIn(const Rect& parentRect) const;

  // What the layout pass uses of this element's object: its fitter, its layout groups and the
  // children that carry a rectangle (active or not, in child order). Looked up again only after
  // some object gained or lost a component or some transform's children changed.
  struct LayoutLinks {
    ContentSizeFitter* fitter = nullptr;
    std::vector<LayoutGroup*> groups;
    std::vector<RectTransform*> children;
  };
  const LayoutLinks& Links() {
    if (m_linksComponents == GameObject::ComponentsRevision() && m_linksHierarchy == Transform::HierarchyRevision())
      return m_links;
    return RefreshLinks();
  }

 private:
  const LayoutLinks& RefreshLinks();
  // The root canvas this object is (if it is one) and the rectangle above it, looked up again
  // only after some object's components or some transform's children changed.
  struct Lineage {
    Canvas* rootCanvas = nullptr;
    RectTransform* parent = nullptr;
  };
  const Lineage& Up() const;
  mutable Lineage m_up;
  mutable uint64_t m_upComponents = 0, m_upHierarchy = 0;
  LayoutLinks m_links;
  uint64_t m_linksComponents = 0, m_linksHierarchy = 0;  // the revisions m_links was found at
  bool m_synced = false;
  Vector3 m_written;  // the local position last written; a different one was set by code
  // What the last pass placed the pivot from, and where; while all of it stays, the pivot
  // stays put. Compared bit for bit, so any change at all (even of a zero's sign) counts.
  struct Placed {
    Vector2 anchorMin, anchorMax, pivot, position;
    Rect parent;
    Vector3 local;
  };
  static_assert(sizeof(Placed) == 15 * sizeof(float), "compared bit for bit: no padding");
  Placed m_placed;
};

// Gets the element's RectTransform, adding one when the object has none.
RectTransform* RequireRectTransform(GameObject* go);

}  // namespace furrow
