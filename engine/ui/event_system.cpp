/*
 * Queued pointer events are turned into handler calls on scene objects. PointerEvent only stores
 * input; ProcessEvents lays out the canvases, takes the queue and hands each event to Process,
 * which hit-tests the position and routes it to Press, Drag, Release and EnterExit. These share
 * one PointerEventData per pointer id, so what a press records (its target, drag owner and click
 * eligibility) decides what later moves and the release do. Handlers may change the tree at any
 * call, which is why objects are held in Refs and looked up again.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_walk.h"

#ifdef FURROW_UI_HAS_INPUT
#include "engine/input/input.h"
#endif

namespace furrow {

namespace {
// The most recently constructed system. The destructor clears it only if it still points at that
// instance, so destroying a replaced system leaves the newer one current.
EventSystem* g_current = nullptr;

// A Behaviour must be enabled and active; any other component only needs its object active in the
// hierarchy.
bool HandlerLive(Component* c) {
  if (c->IsDestroying()) return false;
  if (auto* b = ComponentAs<Behaviour>(c)) return b->isActiveAndEnabled();
  return c->gameObject()->activeInHierarchy();
}

template <class I>
bool HasHandler(GameObject* go) {
  for (auto& c : go->Components())
    if (ComponentAs<I>(c.get()) && HandlerLive(c.get())) return true;
  return false;
}

// The nearest object from `go` upward that has a live handler of I.
template <class I>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (HasHandler<I>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls every live handler of I on `go` (handlers may change the tree while this runs).
template <class I, class F>
bool Execute(GameObject* go, F&& call) {
  if (!go) return false;
  // Targets are collected first because a handler may add or remove components, which would upset
  // a loop over Components(). Each one is checked again before its call, so a component that an
  // earlier handler destroyed or disabled is skipped.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->Components())
    if (ComponentAs<I>(c.get()) && HandlerLive(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.Get();
    if (!c || !HandlerLive(c)) continue;
    call(ComponentAs<I>(c));
  }
  return !targets.empty();
}

// Returns the object that owned the handler, not the one that was hit; Press keeps it as the press
// target.
template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
  GameObject* h = GetEventHandler<I>(go);
  if (h) Execute<I>(h, call);
  return h;
}

// An object counts as under itself, and null is under nothing, so a press on empty space also ends
// a selection.
bool IsUnder(GameObject* go, GameObject* ancestor) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == ancestor) return true;
  return false;
}
}  // namespace

EventSystem::EventSystem() : Subsystem(Stage::Interface) {
  if (g_current) Log::Warning("a second EventSystem replaces the first");
  g_current = this;
  if (Engine::Current()) Engine::Get().AddSubsystem(this);
}

EventSystem::~EventSystem() {
  if (Engine::Current()) Engine::Get().RemoveSubsystem(this);
  if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::Current() { return g_current; }

void EventSystem::PointerEvent(int pointerId, PointerPhase phase, Vector2 screenPos) {
  // A NaN or infinite position would spread into delta and every later comparison for this
  // pointer.
  if (!std::isfinite(screenPos.x) || !std::isfinite(screenPos.y)) return;
  m_queue.push_back({pointerId, phase, screenPos});
}

void EventSystem::ProcessEvents() {
  if (m_processing) return;  // a handler that pumps events does not re-enter
  m_processing = true;
  // Controls laid out this frame are where the finger sees them.
  Canvas::ForceUpdateCanvases();
  // Swapping empties the queue before any handler runs, so events queued by a handler wait for the
  // next call instead of growing the vector being looped over.
  std::vector<Queued> q;
  q.swap(m_queue);
  for (const Queued& e : q) Process(e);
  m_processing = false;
}

// Touches are read first so that they are handled in the same frame.
void EventSystem::RunStage(float) {
  if (readTouches) ReadTouches();
  ProcessEvents();
}

void EventSystem::OnSceneChanged(Scene*) {
  // Presses belong to objects of the old scene.
  m_pointers.clear();
  m_queue.clear();
}

const DrawList2D& EventSystem::BuildDrawList() {
  m_quads.clear();
  UiRenderer::Collect(m_quads);
  m_drawList.Clear();
  UiRenderer::Emit(m_quads, m_drawList);
  return m_drawList;
}

// ---------------------------------------------------------------- hit testing

std::vector<UiRaycastHit> EventSystem::RaycastAll(Vector2 p) const {
  std::vector<UiRaycastHit> out;
  std::vector<Canvas*> canvases = Canvas::SortedCanvases();
  // SortedCanvases is walked backwards to get the top-most canvas first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    std::vector<UiRaycastHit> inCanvas;  // drawing order
    ui_detail::WalkCanvas(canvas, [&](GameObject* go, RectTransform* rt, const ui_detail::WalkState& st) {
      if (!st.blocksRaycasts) return;
      if (st.clipped && !(p.x >= st.clip.x && p.x <= st.clip.x + st.clip.width && p.y >= st.clip.y &&
                          p.y <= st.clip.y + st.clip.height))
        return;
      for (auto& c : go->Components()) {
        auto* g = ComponentAs<Graphic>(c.get());
        if (!g || !g->enabled() || !g->raycastTarget) continue;
        Vector2 local;
        if (!rt->ScreenToLocal(p, local)) continue;
        Rect r = rt->rect();
        // The test is made in the object's own coordinates, the space rect() is given in; edges
        // count as inside.
        if (local.x < r.x || local.x > r.x + r.width || local.y < r.y || local.y > r.y + r.height) continue;
        if (!g->IsRaycastLocationValid(local)) continue;
        inCanvas.push_back({g, go, canvas});
      }
    });
    // Hits were gathered in drawing order and are reversed here: panel, button, label becomes
    // label, button, panel.
    out.insert(out.end(), inCanvas.rbegin(), inCanvas.rend());
  }
  return out;
}

GameObject* EventSystem::Raycast(Vector2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

// Answers from the last processed event. An unknown pointer, or a finger already lifted, gives
// false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = m_pointers.find(pointerId);
  if (it == m_pointers.end()) return false;
  return it->second.pointerEnter.Get() != nullptr;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
  auto it = m_pointers.find(pointerId);
  return it == m_pointers.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- dispatch

void EventSystem::EnterExit(PointerEventData& e, GameObject* target) {
  GameObject* old = e.pointerEnter.Get();
  if (old == target) return;
  // Both chains run from the object up to its root. Only objects below the nearest shared ancestor
  // are told: moving from button A to button B in one panel exits A and enters B, and the panel
  // hears nothing. With no shared ancestor both whole chains are notified.
  std::vector<GameObject*> oldChain, newChain;
  for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent()) oldChain.push_back(t->gameObject());
  for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) newChain.push_back(t->gameObject());
  GameObject* common = nullptr;
  for (GameObject* o : oldChain)
    if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) {
      common = o;
      break;
    }
  // Set before the calls, so handlers already see the new target.
  e.pointerEnter = Ref<GameObject>(target);
  for (GameObject* o : oldChain) {
    if (o == common) break;
    Execute<IPointerExitHandler>(o, [&](IPointerExitHandler* h) { h->OnPointerExit(e); });
  }
  for (GameObject* n : newChain) {
    if (n == common) break;
    Execute<IPointerEnterHandler>(n, [&](IPointerEnterHandler* h) { h->OnPointerEnter(e); });
  }
}

void EventSystem::Press(PointerEventData& e, GameObject* hit) {
  e.pressed = true;
  e.pressPosition = e.position;
  e.delta = {0, 0};
  e.eligibleForClick = true;
  e.dragging = false;
  // Reset before the potential-drag handlers run below, so that a change they make to it holds for
  // this press.
  e.useDragThreshold = true;
  e.rawPointerPress = Ref<GameObject>(hit);
  EnterExit(e, hit);
  // A press elsewhere ends the edit of the selected field.
  if (GameObject* sel = m_selected.Get(); sel && !IsUnder(hit, sel)) SetSelected(nullptr);
  e.used = false;
  GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
  // An object that handles clicks but not presses still has to own the press, or Release would
  // find nothing to click.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  e.pointerPress = Ref<GameObject>(pressed);
  // Looked up separately from the press, so a button can own the press while a parent owns the
  // drag.
  GameObject* drag = GetEventHandler<IDragHandler>(hit);
  e.pointerDrag = Ref<GameObject>(drag);
  if (drag)
    Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(e); });
}

void EventSystem::Drag(PointerEventData& e) {
  GameObject* drag = e.pointerDrag.Get();
  if (!drag || !e.pressed) return;
  if (!e.dragging) {
    Vector2 moved = e.position - e.pressPosition;
    // Squared lengths avoid a root. With a threshold of 10, a move of (6, 7) gives 85 < 100 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if (e.useDragThreshold && moved.SqrMagnitude() < dragThreshold * dragThreshold) return;
    e.used = false;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(e); });
    e.dragging = true;
  }
  // A drag taken by another object (a list under a button) releases the press without a click.
  if (GameObject* press = e.pointerPress.Get(); press && press != drag) {
    e.used = false;
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
    e.eligibleForClick = false;
    e.pointerPress.Reset();
  }
  // The begin-drag or pointer-up handlers above may have destroyed the dragged object.
  if (!e.pointerDrag.Get()) return;
  e.used = false;
  Execute<IDragHandler>(drag, [&](IDragHandler* h) { h->OnDrag(e); });
}

// Sends up, then click, then end-drag, and finally clears the press state. A null press target is
// fine, since Execute ignores it.
void EventSystem::Release(PointerEventData& e, GameObject* hit, bool canceled) {
  GameObject* press = e.pointerPress.Get();
  e.used = false;
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
  // A click needs the release to resolve to the same object that took the press. If a child took
  // the press with a down handler alone, a click handler on its parent gets no click.
  if (!canceled && press && press == clickHandler && e.eligibleForClick) {
    ++e.clickCount;
    e.used = false;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
  }
  if (GameObject* drag = e.pointerDrag.Get(); drag && e.dragging) {
    e.used = false;
    Execute<IEndDragHandler>(drag, [&](IEndDragHandler* h) { h->OnEndDrag(e); });
  }
  e.pressed = false;
  e.dragging = false;
  e.eligibleForClick = false;
  e.pointerPress.Reset();
  e.pointerDrag.Reset();
  e.rawPointerPress.Reset();
}

void EventSystem::Process(const Queued& q) {
  bool known = m_pointers.count(q.id) > 0;
  PointerEventData& e = m_pointers[q.id];
  // A new pointer starts at the event's position, so its first delta is zero rather than a jump
  // from the default position.
  if (!known) {
    e.pointerId = q.id;
    e.position = q.pos;
  }
  e.delta = q.pos - e.position;
  e.position = q.pos;
  e.used = false;
  GameObject* hit = Raycast(q.pos);
  switch (q.phase) {
    case PointerPhase::Began:
      // A finger that went down again without lifting (lost events): end the old press first.
      if (e.pressed) Release(e, hit, true);
      Press(e, hit);
      break;
    case PointerPhase::Moved:
    case PointerPhase::Stationary:
      // Done for stationary pointers too, because objects can move under a finger that does not.
      EnterExit(e, hit);
      if (e.delta.x != 0 || e.delta.y != 0) Drag(e);
      break;
    case PointerPhase::Ended:
    case PointerPhase::Canceled: {
      // The lift may carry a last movement. Dragging first lets it pass the threshold and cancel
      // the click before Release decides on one.
      if (e.delta.x != 0 || e.delta.y != 0) Drag(e);
      if (e.pressed) Release(e, hit, q.phase == PointerPhase::Canceled);
      // A lifted finger is over nothing; the mouse stays where it is.
      if (q.id >= 0) {
        EnterExit(e, nullptr);
        // `e` refers into this map, so nothing may use it after the erase.
        m_pointers.erase(q.id);
      } else {
        EnterExit(e, hit);
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- selection and keys

void EventSystem::SetSelected(GameObject* go) {
  GameObject* old = m_selected.Get();
  if (old == go) return;
  // Stored before the calls, so OnDeselect already sees the new selection.
  m_selected = Ref<GameObject>(go);
  if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler* h) { h->OnDeselect(); });
  if (go) Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

void EventSystem::InjectText(const std::string& utf8) {
  if (GameObject* go = m_selected.Get())
    Execute<ITextInputHandler>(go, [&](ITextInputHandler* h) { h->OnTextInput(utf8); });
}

void EventSystem::InjectKey(UiKey key) {
  if (GameObject* go = m_selected.Get()) Execute<ITextInputHandler>(go, [&](ITextInputHandler* h) { h->OnKey(key); });
}

bool EventSystem::WantsTextInput() const {
  GameObject* go = m_selected.Get();
  return go && go->activeInHierarchy() && HasHandler<ITextInputHandler>(go);
}

// ---------------------------------------------------------------- touches

void EventSystem::ReadTouches() {
#ifdef FURROW_UI_HAS_INPUT
  int n = Input::TouchCount();
  for (int i = 0; i < n; ++i) {
    Touch t = Input::GetTouch(i);
    PointerPhase phase;
    switch (t.phase) {
      case TouchPhase::Began: phase = PointerPhase::Began; break;
      case TouchPhase::Moved: phase = PointerPhase::Moved; break;
      case TouchPhase::Ended: phase = PointerPhase::Ended; break;
      case TouchPhase::Canceled: phase = PointerPhase::Canceled; break;
      // This continues the for loop, so no event is queued for the touch.
      default: continue;  // stationary: nothing to send
    }
    PointerEvent(t.fingerId, phase, {t.position.x, t.position.y});
  }
#endif
}

}  // namespace furrow
