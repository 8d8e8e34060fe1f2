/*
 * Works out an element's rectangle from its parent's and keeps anchoredPosition and the
 * Transform's local position in agreement. Sizes flow down from the root canvas: rect() asks
 * ParentRect(), which asks the parent's rect(), until a root canvas answers with its own size.
 * SyncSelf writes positions, and SyncTransform runs it from the topmost element down before
 * corners or screen points are computed. The canvas, parent, fitter, group and child lookups are
 * cached, and used only while the component and hierarchy revisions stand still.
 */
#include "engine/ui/rect_transform.h"

#include <cstring>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"

namespace furrow {

RectTransform* RequireRectTransform(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

// A root canvas gets no parent here, which ends the recursion of rect(). Otherwise only the direct
// parent object is asked, so under a plain Transform the parent stays null and ParentRect() gives
// an empty rectangle.
const RectTransform::Lineage& RectTransform::Up() const {
  const uint64_t components = GameObject::ComponentsRevision(), hierarchy = Transform::HierarchyRevision();
  if (m_upComponents == components && m_upHierarchy == hierarchy) return m_up;
  m_upComponents = components;
  m_upHierarchy = hierarchy;
  m_up = Lineage{};
  if (auto* c = m_gameObject->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    m_up.rootCanvas = c;
  } else if (Transform* p = transform()->parent()) {
    m_up.parent = p->gameObject()->GetComponent<RectTransform>();
  }
  return m_up;
}

RectTransform* RectTransform::parentRect() const {
  if (!m_gameObject) return nullptr;
  return Up().parent;
}

const RectTransform::LayoutLinks& RectTransform::RefreshLinks() {
  m_linksComponents = GameObject::ComponentsRevision();
  m_linksHierarchy = Transform::HierarchyRevision();
  GameObject* go = gameObject();
  m_links.fitter = go->GetComponent<ContentSizeFitter>();
  m_links.groups = go->GetComponents<LayoutGroup>();
  m_links.children.clear();
  for (Transform* c : transform()->Children())
    if (auto* crt = c->gameObject()->GetComponent<RectTransform>()) m_links.children.push_back(crt);
  return m_links;
}

// Climbs to the top without stopping at the first Canvas, so with nested canvases the outermost
// one wins.
Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

Rect RectTransform::ParentRect() const {
  const Lineage& up = Up();
  if (Canvas* c = up.rootCanvas) {
    Vector2 s = c->CanvasSize();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  if (up.parent) return up.parent->rect();
  return {0, 0, 0, 0};
}

Rect RectTransform::rect() const {
  if (Canvas* c = Up().rootCanvas) {
    Vector2 s = c->CanvasSize();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  return RectIn(ParentRect());
}

// Anchors 0.25 to 0.75 in a parent 800 wide span 400; a sizeDelta of -20 leaves 380, and a pivot
// of 0.5 puts x at -190.
Rect RectTransform::RectIn(const Rect& pr) const {
  float w = (anchorMax.x - anchorMin.x) * pr.width + sizeDelta.x;
  float h = (anchorMax.y - anchorMin.y) * pr.height + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

void RectTransform::SyncSelf() {
  if (Canvas* c = Up().rootCanvas) {
    c->PlaceRoot();
    return;
  }
  SyncSelf(ParentRect());
}

Rect RectTransform::SyncSelf(const Rect& pr) {
  Transform* t = transform();
  Vector3 current = t->localPosition();
  // Nothing the pivot's place depends on changed since the last pass: it already stands there.
  const Placed now{anchorMin, anchorMax, pivot, anchoredPosition, pr, current};
  if (m_synced && std::memcmp(&now, &m_placed, sizeof now) == 0) return RectIn(pr);
  Vector2 aMin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
  Vector2 aMax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
  Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
  // Code moved the Transform since the last pass: the pivot goes where it was put.
  if (m_synced && !(current == m_written)) anchoredPosition = {current.x - ref.x, current.y - ref.y};
  // Must follow the correction above: computed earlier, it would put a moved Transform back. On
  // the first pass there is no earlier write to compare with, so anchoredPosition decides. The
  // depth z is kept.
  Vector3 want{ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, current.z};
  if (!(want == current)) t->set_localPosition(want);
  m_written = want;
  m_synced = true;
  m_placed = Placed{anchorMin, anchorMax, pivot, anchoredPosition, pr, want};
  return RectIn(pr);
}

void RectTransform::SyncTransform() {
  std::vector<RectTransform*> chain;
  for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncSelf();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  const_cast<RectTransform*>(this)->SyncTransform();
  Rect r = rect();
  Transform* t = transform();
  out[0] = t->TransformPoint({r.x, r.y, 0});
  out[1] = t->TransformPoint({r.x, r.y + r.height, 0});
  out[2] = t->TransformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = t->TransformPoint({r.x + r.width, r.y, 0});
}

std::array<Vector2, 4> RectTransform::ScreenCorners() const {
  Vector3 c[4];
  GetWorldCorners(c);
  return {Vector2{c[0].x, c[0].y}, Vector2{c[1].x, c[1].y}, Vector2{c[2].x, c[2].y}, Vector2{c[3].x, c[3].y}};
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
  const_cast<RectTransform*>(this)->SyncTransform();
  // A ray into the screen meets the element's plane (z = 0 in its own space).
  Matrix4x4 inv = transform()->worldToLocalMatrix();
  Vector3 p = inv.MultiplyPoint3x4({screen.x, screen.y, 0});
  Vector3 d = inv.MultiplyVector({0, 0, 1});
  // The ray runs parallel to the plane, so there is no single crossing to divide for; a point
  // already lying in the plane is still accepted.
  if (std::fabs(d.z) < 1e-6f) {
    if (std::fabs(p.z) > 1e-4f) return false;
    local = {p.x, p.y};
    return std::isfinite(p.x) && std::isfinite(p.y);
  }
  // Solves for the step at which z reaches 0: with p.z 2 and d.z 0.5, k is -4.
  float k = -p.z / d.z;
  local = {p.x + d.x * k, p.y + d.y * k};
  return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 l;
  if (!ScreenToLocal(screen, l)) return false;
  Rect r = rect();
  // Edges count as inside, so a touch on the border of two touching buttons lands on one.
  return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

// The inverse of RectIn: under a parent 800 wide with anchors 0 to 1, a size of 300 stores -500 in
// sizeDelta.x.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Rect pr = ParentRect();
  int i = static_cast<int>(axis);
  if (i == 0) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * pr.width;
  else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * pr.height;
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  bool horizontal = edge == RectEdge::Left || edge == RectEdge::Right;
  bool far = edge == RectEdge::Right || edge == RectEdge::Top;  // measured from the far side
  float a = far ? 1.0f : 0.0f;
  if (horizontal) {
    anchorMin.x = anchorMax.x = a;
    sizeDelta.x = size;
    // From the right with inset 10, size 100 and pivot 0.5, the pivot lands at -60, so the right
    // edge stands 10 inside the parent's.
    anchoredPosition.x = far ? -inset - size * (1.0f - pivot.x) : inset + size * pivot.x;
  } else {
    anchorMin.y = anchorMax.y = a;
    sizeDelta.y = size;
    anchoredPosition.y = far ? -inset - size * (1.0f - pivot.y) : inset + size * pivot.y;
  }
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

}  // namespace furrow
