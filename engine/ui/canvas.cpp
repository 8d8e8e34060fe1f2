#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

namespace {
Vector2 g_screen{1280.0f, 720.0f};
uint64_t g_serial = 0;

std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> v;
  return v;
}

// Runs the fitter and the layout groups an element carries (sizing it and placing its children).
void ApplyLayouts(RectTransform* rt, const RectTransform::LayoutLinks& links) {
  if (links.fitter && links.fitter->isActiveAndEnabled()) links.fitter->Apply(rt);
  for (LayoutGroup* group : links.groups)
    if (group->isActiveAndEnabled()) group->SetLayout(rt);
}

// Lays out the children in `links`, whose parent's rectangle (already fitted) is `own`. Each
// rectangle is worked out once and handed down, so no element walks up to the root for its
// parent's size.
void LayoutSubtree(const RectTransform::LayoutLinks& links, const Rect& own) {
  for (RectTransform* crt : links.children) {
    if (!crt->gameObject()->activeInHierarchy()) continue;
    const Rect childRect = crt->SyncSelf(own);
    const RectTransform::LayoutLinks& below = crt->Links();
    // The child's own fitter and groups may resize it or move its children before they follow.
    if (below.fitter || !below.groups.empty()) {
      ApplyLayouts(crt, below);
      LayoutSubtree(below, crt->RectIn(own));
    } else {
      LayoutSubtree(below, childRect);
    }
  }
}
}  // namespace

void Canvas::SetScreenSize(int width, int height) {
  g_screen = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vector2 Canvas::ScreenSize() { return g_screen; }

float Canvas::ScaleFactor() const {
  float s = 1.0f;
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
    s = scaleFactor;
  } else if (referenceResolution.x > 0 && referenceResolution.y > 0) {
    float lw = std::log2(g_screen.x / referenceResolution.x);
    float lh = std::log2(g_screen.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    s = std::exp2(lw + (lh - lw) * m);
  }
  // Bad scene data (zero or NaN) must not collapse the interface to nothing.
  if (!std::isfinite(s) || s <= 1e-4f) s = 1.0f;
  return s;
}

Vector2 Canvas::CanvasSize() const {
  float s = ScaleFactor();
  return {g_screen.x / s, g_screen.y / s};
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::Awake() { RequireRectTransform(gameObject()); }

void Canvas::OnEnable() {
  m_enableSerial = ++g_serial;
  Enabled().push_back(this);
}

void Canvas::OnDisable() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Canvas*> Canvas::SortedCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Enabled())
    if (c->isRootCanvas() && c->gameObject()->activeInHierarchy() && !c->IsDestroying()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->m_enableSerial < b->m_enableSerial;
  });
  return out;
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : SortedCanvases()) c->UpdateLayout();
}

void Canvas::PlaceRoot() {
  Transform* t = transform();
  float s = ScaleFactor();
  Vector3 centre{g_screen.x * 0.5f, g_screen.y * 0.5f, 0.0f};
  if (!(t->position() == centre)) t->set_position(centre);
  if (!(t->rotation() == Quaternion::identity())) t->set_rotation(Quaternion::identity());
  Vector3 scale{s, s, 1.0f};
  if (!(t->localScale() == scale)) t->set_localScale(scale);
}

void Canvas::UpdateLayout() {
  RectTransform* rt = RequireRectTransform(gameObject());
  PlaceRoot();
  const RectTransform::LayoutLinks& links = rt->Links();
  ApplyLayouts(rt, links);
  LayoutSubtree(links, rt->rect());
}

}  // namespace furrow
