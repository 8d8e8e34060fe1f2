/*
 * Keeps a chosen index into a list of options and shows that option's text as the caption. A click
 * builds the open list from scratch on a canvas of its own, with a second, invisible canvas just
 * beneath it that closes the list when clicked. Choosing an item closes the list and then goes
 * through set_value, which notifies listeners. The references m_list and m_blocker are the whole
 * open state, and Hide destroys and clears both.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace furrow {

namespace {
constexpr int kListOrder = 30000;  // over every canvas the game makes
}

void Dropdown::set_value(int v) {
  // Scene data may give the value before the options: keep it until the object wakes.
  if (gameObject() && gameObject()->IsDormant()) {
    m_value = v;
    return;
  }
  int nv = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  // Compared after clamping: with three options and 2 chosen, asking for 7 gives 2 again and fires
  // nothing. The caption is refreshed before listeners run.
  bool changed = nv != m_value;
  m_value = nv;
  RefreshShownValue();
  if (changed) onValueChanged.Invoke(nv);
}

void Dropdown::Awake() {
  Selectable::Awake();
  // Brings a value stored while dormant into range, without firing onValueChanged.
  m_value = options.empty() ? 0 : std::clamp(m_value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValueWithoutNotify(int v) {
  m_value = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

// The index is left alone, so filling an empty list at value 0 shows its first option without an
// event.
void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  m_value = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* t = captionText.Get();
  if (!t) return;
  // Clamped again because m_value may still be the raw value stored while dormant. -1 stands for
  // no options and gives an empty caption.
  int v = options.empty() ? -1 : std::clamp(m_value, 0, static_cast<int>(options.size()) - 1);
  t->text = v < 0 ? std::string() : options[v];
}

void Dropdown::RefreshVisual() {
  Selectable::RefreshVisual();
  RefreshShownValue();
}

bool Dropdown::IsExpanded() const {
  GameObject* l = m_list.Get();
  // A list already being destroyed counts as closed, so Show can build a new one.
  return l && !l->IsDestroying();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.pointerId != m_lastReleased) return;
  // Uses up the release, so a repeated click event cannot toggle the list back.
  m_lastReleased = kNoPointer;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list is not a child of this object, so disabling the dropdown would otherwise leave it on
  // screen.
  Hide();
}

// The object gets no parent, so its canvas is a root one and sorts by its own order. Copying the
// scale settings keeps its units equal to those of the dropdown's canvas.
GameObject* Dropdown::MakeOverlay(Canvas* like, const std::string& name, int sortOrder) const {
  auto* go = new GameObject(name, gameObject()->scene());
  go->layer = gameObject()->layer;
  auto* c = go->AddComponent<Canvas>();
  c->sortOrder = sortOrder;
  c->scaleMode = like->scaleMode;
  c->referenceResolution = like->referenceResolution;
  c->matchWidthOrHeight = like->matchWidthOrHeight;
  c->scaleFactor = like->scaleFactor;
  // Places and scales the canvas now, as Show converts corners into its space straight away.
  c->UpdateLayout();
  return go;
}

GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas) {
  GameObject* go = MakeOverlay(rootCanvas, "Blocker", kListOrder - 1);
  auto* img = go->AddComponent<Image>();
  img->color = Color::clear();
  auto* b = go->AddComponent<Button>();
  b->transition = SelectableTransition::None;
  // The listener holds a reference instead of `this`, and checks it, because the dropdown may be
  // gone by the time of the click.
  Ref<Dropdown> self(this);
  b->onClick.AddListener([self] {
    if (Dropdown* d = self.Get()) d->Hide();
  });
  return go;
}

void Dropdown::DestroyBlocker(GameObject* blocker) {
  if (blocker) Object::Destroy(blocker);
}

void Dropdown::Show() {
  if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  Canvas* root = rt ? rt->rootCanvas() : nullptr;
  if (!root) return;
  m_blocker = Ref<GameObject>(CreateBlocker(root));

  GameObject* overlay = MakeOverlay(root, "Dropdown List", kListOrder);
  m_list = Ref<GameObject>(overlay);
  auto* overlayRt = overlay->GetComponent<RectTransform>();

  // Below the dropdown, or above it when the screen ends first; as wide as the dropdown.
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  Transform* ot = overlay->transform();
  // World corners are screen pixels; this turns them into overlay units. At a scale of 0.5, a
  // dropdown 100 pixels wide measures 200.
  Vector3 bottomLeft = ot->InverseTransformPoint(corners[0]);
  Vector3 topLeft = ot->InverseTransformPoint(corners[1]);
  Vector3 bottomRight = ot->InverseTransformPoint(corners[3]);
  float width = bottomRight.x - bottomLeft.x;
  float ownHeight = topLeft.y - bottomLeft.y;
  float item = itemHeight > 0 ? itemHeight : std::max(ownHeight, 1.0f);
  float height = item * static_cast<float>(options.size());
  Rect canvasRect = overlayRt->rect();
  // Opens upwards only if the list overflows below and fits above. On a canvas from -540 to 540,
  // with the dropdown from -400 to -360, a height of 200 would reach -600 below but only -160
  // above, so it goes above. A height of 1000 fits neither way and stays below.
  bool above = bottomLeft.y - height < canvasRect.y && topLeft.y + height <= canvasRect.y + canvasRect.height;

  auto* panel = new GameObject("List", overlay->scene());
  panel->transform()->SetParent(ot, false);
  auto* prt = RequireRectTransform(panel);
  prt->anchorMin = prt->anchorMax = {0.5f, 0.5f};
  // The pivot is the corner touching the dropdown, so the panel grows away from it.
  prt->pivot = above ? Vector2{0, 0} : Vector2{0, 1};
  prt->anchoredPosition = above ? Vector2{topLeft.x, topLeft.y} : Vector2{bottomLeft.x, bottomLeft.y};
  prt->sizeDelta = {width, height};
  panel->AddComponent<Image>()->color = listColor;

  int fontSize = itemFontSize;
  // Without a set size the caption's is used, and without a caption half the item height.
  if (fontSize <= 0) fontSize = captionText ? captionText->fontSize : static_cast<int>(item * 0.5f);
  Ref<Dropdown> self(this);
  for (size_t i = 0; i < options.size(); ++i) {
    auto* itemGo = new GameObject("Item " + std::to_string(i) + ": " + options[i], overlay->scene());
    itemGo->transform()->SetParent(panel->transform(), false);
    auto* irt = RequireRectTransform(itemGo);
    irt->anchorMin = {0, 1};
    irt->anchorMax = {1, 1};
    irt->pivot = {0.5f, 1};
    irt->sizeDelta = {0, item};
    // Items hang from the panel's top edge: at height 30, item 2 starts 60 units down.
    irt->anchoredPosition = {0, -item * static_cast<float>(i)};
    auto* bg = itemGo->AddComponent<Image>();
    bg->color = static_cast<int>(i) == m_value ? selectedItemColor : itemColor;
    auto* button = itemGo->AddComponent<Button>();
    int index = static_cast<int>(i);
    button->onClick.AddListener([self, index] {
      if (Dropdown* d = self.Get()) {
        // Closing first means listeners of the change find the list closed, and one they reopen
        // stays open.
        d->Hide();
        d->set_value(index);
      }
    });

    auto* labelGo = new GameObject("Label", overlay->scene());
    labelGo->transform()->SetParent(itemGo->transform(), false);
    auto* lrt = RequireRectTransform(labelGo);
    lrt->Stretch();
    lrt->sizeDelta = {-20, 0};
    auto* label = labelGo->AddComponent<Text>();
    label->text = options[i];
    // Option text is shown literally, even if it contains markup.
    label->supportRichText = false;
    label->fontSize = fontSize;
    label->color = itemTextColor;
    label->alignment = TextAnchor::MiddleLeft;
    // Lets the pointer reach the item's button behind the label.
    label->raycastTarget = false;
    if (Text* caption = captionText.Get()) label->font = caption->font;
  }
  // Lays out the new panel and items at once instead of waiting for the next layout pass.
  overlay->GetComponent<Canvas>()->UpdateLayout();
}

// Does nothing when no list is open, so OnDisable can call it freely. Clearing the references
// makes IsExpanded false at once.
void Dropdown::Hide() {
  if (GameObject* l = m_list.Get()) Object::Destroy(l);
  m_list.Reset();
  if (GameObject* b = m_blocker.Get()) DestroyBlocker(b);
  m_blocker.Reset();
}

}  // namespace furrow
