/*
 * Turns a StoreCondition into words for the player and lays them over the screen in a dialog.
 * MessageFor picks the text, or an empty string when there is nothing to tell, and Show takes such
 * text, building the dialog on first use and afterwards only changing its words. Dismiss, which
 * the OK button calls, switches the dialog off without destroying it, so a later Show can reuse
 * it. Show, Showing and Dismiss share two references, one to the dialog's root object and one to
 * its message text.
 */
#include "game/platform/store_notice.h"

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"
#include "engine/render/render_assets.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace furrow::StoreNotice {

namespace {
Ref<GameObject> g_notice;
Ref<Text> g_text;

// Makes a UI object with its RectTransform. Where both anchors are the same point, size is the
// box's own size, as with the 1160 by 520 dialog; anchors {0, 0} to {1, 1} with a zero size
// stretch it over its parent.
GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                 Vector2 size) {
  auto* go = new GameObject(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  auto* r = go->AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return go;
}

Text* Label(GameObject* go, const std::string& text, int size, const Color& colour, bool bold) {
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = colour;
  t->alignment = TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  if (bold) t->fontStyle = FontStyle::Bold;
  return t;
}

Image* Panel(GameObject* go, const Color& colour) {
  auto* img = go->AddComponent<Image>();
  img->color = colour;
  // Without this sprite the image stays a plain box in the same colour, so the dialog does not
  // depend on the art being registered.
  if (auto sprite = RenderAssets::FindSprite("RoundedPanel")) {
    img->sprite = sprite;
    img->type = ImageType::Sliced;
  }
  return img;
}

void Build() {
  const Color cream{1.0f, 0.957f, 0.863f, 1.0f}, orange{0.953f, 0.612f, 0.071f, 1.0f},
      green{0.298f, 0.686f, 0.314f, 1.0f};
  GameObject* root = Node("StoreNotice", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = 900;  // over every screen, under the simulated ad
  canvas->matchWidthOrHeight = 0.5f;
  // Dims and holds the screen beneath until OK.
  Node("StoreNoticeDim", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->color = {0, 0, 0, 0.55f};

  GameObject* dialog = Node("StoreNoticeDialog", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1160, 520});
  Panel(dialog, {0.16f, 0.12f, 0.09f, 0.97f});
  Label(Node("StoreNoticeTitle", dialog, {0.5f, 1}, {0.5f, 1}, {0, -60}, {1000, 70}), "YOUR PROGRESS", 44, orange,
        true);
  g_text = Ref<Text>(Label(Node("StoreNoticeText", dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {1060, 280}), "",
                           32, cream, false));
  GameObject* ok = Node("StoreNoticeOK", dialog, {0.5f, 0}, {0.5f, 0}, {0, 80}, {260, 90});
  Panel(ok, green);
  ok->AddComponent<Button>()->onClick.AddListener(Callable<void()>([] { Dismiss(); }));
  Label(Node("StoreNoticeOKLabel", ok, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "OK", 40, cream, true);
  // Left hidden here: Show sets the text first and only then switches the root on.
  root->SetActive(false);
  GameObject::DontDestroyOnLoad(root);  // with everything beneath it
  g_notice = Ref<GameObject>(root);
}

// The folder part of a path: "saves/game.json" gives "saves", and a bare "game.json" gives ".",
// the current folder.
std::string Folder(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}
}  // namespace

std::string MessageFor(const StoreCondition& c) {
  if (c.path.empty()) return "";
  std::string kept = c.setAsideAs.empty() ? "" : "\nThe old file was kept as " + c.setAsideAs + ".";
  switch (c.mode) {
    case StoreMode::Saving:
      // Saving works in this mode, so only a file that was set aside is worth a message.
      if (c.setAsideAs.empty()) return "";
      return "Your saved progress could not be read (the file was damaged), so the game started afresh." + kept;
    case StoreMode::ReadOnly:
      return "Your progress was loaded, but it cannot be saved: the folder " + Folder(c.path) +
             " is read-only.\nWhat you do now will be lost when the game closes.";
    case StoreMode::MemoryOnly:
      return "Your progress cannot be saved: " + c.path + " cannot be used (" + c.problem +
             ").\nWhat you do now will be lost when the game closes." + kept;
  }
  return "";
}

void Show(const std::string& message) {
  if (message.empty()) return;
  // Building only when the reference is empty keeps it to one dialog however often Show is called;
  // a second message replaces the first.
  if (!g_notice) Build();
  if (Text* t = g_text.Get()) t->text = message;
  if (GameObject* n = g_notice.Get()) n->SetActive(true);
}

std::string Showing() {
  GameObject* n = g_notice.Get();
  Text* t = g_text.Get();
  // The text stays in place after Dismiss, so the active flag decides whether it counts as
  // showing.
  return n && t && n->activeSelf() ? t->text : std::string();
}

void Dismiss() {
  if (GameObject* n = g_notice.Get()) n->SetActive(false);
}

}  // namespace furrow::StoreNotice
