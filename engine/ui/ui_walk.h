// Walks a canvas's elements in drawing order (parents before children, children in order),
// carrying the canvas-group and mask state down. Shared by drawing and hit testing.
#pragma once

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace furrow::ui_detail {

// Handed down by value, so what an element changes reaches its descendants but not its siblings.
// The defaults describe a canvas under no group or mask.
struct WalkState {
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;  // screen pixels, when clipped
};

// The upright box around the four corners; for a rotated element it is larger than the element
// itself.
inline Rect ScreenBounds(RectTransform* rt) {
  auto c = rt->ScreenCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Areas that do not meet give size 0, not a negative one: spans 0..10 and 20..30 yield x 20, width
// max(0, 10 - 20) = 0.
inline Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// visit(GameObject*, RectTransform*, const WalkState&) for every active element.
template <class F>
void WalkElement(GameObject* go, RectTransform* rt, WalkState st, F& visit) {
  for (auto* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    float a = std::isfinite(g->alpha) ? Mathf::Clamp01(g->alpha) : 1.0f;
    // Under a parent at 0.5, a group at 0.5 yields 0.25; with ignoreParentGroups it yields 0.5.
    if (g->ignoreParentGroups) {
      st.alpha = a;
      st.blocksRaycasts = g->blocksRaycasts;
    } else {
      st.alpha *= a;
      st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    }
  }
  // The mask is applied before the visit, so it clips the element's own graphics as well as its
  // children.
  if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
    Rect b = ScreenBounds(rt);
    st.clip = st.clipped ? Intersect(st.clip, b) : b;
    st.clipped = true;
  }
  visit(go, rt, st);
  for (Transform* c : go->transform()->Children()) {
    GameObject* cg = c->gameObject();
    if (!cg->activeInHierarchy()) continue;
    auto* crt = cg->GetComponent<RectTransform>();
    // A child without a RectTransform ends the walk there, and its descendants are skipped too.
    if (!crt) continue;
    WalkElement(cg, crt, st, visit);
  }
}

template <class F>
void WalkCanvas(Canvas* canvas, F&& visit) {
  GameObject* go = canvas->gameObject();
  RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt || !go->activeInHierarchy()) return;
  WalkElement(go, rt, WalkState{}, visit);
}

}  // namespace furrow::ui_detail
