#include "game/platform/ad_overlay.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/platform/ad_service.h"

namespace furrow::AdOverlay {

namespace {
Ref<GameObject> g_overlay;
Ref<Text> g_title;

RectTransform* Stretch(GameObject* go) {
  auto* r = go->AddComponent<RectTransform>();
  // Anchors at the parent's opposite corners with no extra size make the rectangle fill its
  // parent.
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  return r;
}

void Build() {
  auto* root = new GameObject("AdOverlay");
  GameObject::DontDestroyOnLoad(root);
  Stretch(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = 1000;
  root->AddComponent<Image>()->color = {0.05f, 0.05f, 0.07f, 0.97f};
  auto* label = new GameObject("AdTitle");
  label->transform()->SetParent(root->transform(), false);
  Stretch(label);
  auto* t = label->AddComponent<Text>();
  t->fontSize = 64;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = {1, 1, 1, 0.9f};
  t->fontStyle = FontStyle::Bold;
  t->raycastTarget = false;
  g_title = Ref<Text>(t);
  // Hidden until the show callback turns it on.
  root->SetActive(false);
  g_overlay = Ref<GameObject>(root);
}
}  // namespace

void Install() {
  Ads::SetPresenter({[](const std::string& title) {
                       // An overlay that was never built, or whose object is gone, is built anew
                       // before use.
                       if (!g_overlay) Build();
                       if (Text* t = g_title.Get()) t->text = title + "\n<size=32>(a placeholder for the ad service)</size>";
                       g_overlay->SetActive(true);
                     },
                     [] {
                       if (GameObject* o = g_overlay.Get()) o->SetActive(false);
                     }});
}

}  // namespace furrow::AdOverlay
