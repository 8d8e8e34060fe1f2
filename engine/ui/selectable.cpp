/*
 * Tracks which pointers are over a control and which single one holds it down, and derives the
 * shown state from that. The pointer handlers update m_pressPointer and m_inside, then call the
 * virtual RefreshVisual, which asks currentState for the colour to apply. State is computed on
 * demand, so a change in a canvas group above takes effect at the next refresh.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

void Selectable::Awake() {
  RequireRectTransform(gameObject());
  if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject()->GetComponent<Graphic>());
}

void Selectable::set_interactable(bool on) {
  // A press in progress stays tracked, so its release still reaches the control.
  m_interactable = on;
  RefreshVisual();
}

bool Selectable::IsInteractable() const {
  if (!m_interactable) return false;
  // Walks from this object to the root. An enabled group that is not interactable blocks the
  // control, unless a nearer object's group has cut the walk short.
  for (Transform* t = transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!g->interactable) return false;
      // Noted rather than acted on at once, so the remaining groups on this same object still get
      // their say.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  bool pressInside = IsPressed() && std::find(m_inside.begin(), m_inside.end(), m_pressPointer) != m_inside.end();
  if (pressInside) return SelectionState::Pressed;
  // While a press is held but has slid off, the result is Normal even if another pointer hovers.
  if (!IsPressed() && !m_inside.empty()) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshVisual() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // White clears a colour left over from a time when the transition was ColorTint.
  if (transition != SelectableTransition::ColorTint) {
    g->SetTint(Color::white());
    return;
  }
  Color c;
  switch (currentState()) {
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    default: c = colors.normalColor; break;
  }
  g->SetTint(c * colors.colorMultiplier);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (IsPressed() || !IsInteractable()) return;  // a second finger on a held control is ignored
  m_pressPointer = e.pointerId;
  // Counts the pointer as inside even if no enter event came before the press; otherwise
  // currentState would not report Pressed. The search keeps each id in the list once.
  if (std::find(m_inside.begin(), m_inside.end(), e.pointerId) == m_inside.end()) m_inside.push_back(e.pointerId);
  RefreshVisual();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  // Cleared first, so the release of a pointer that was not holding the control leaves no id
  // behind.
  m_lastReleased = kNoPointer;
  if (e.pointerId != m_pressPointer) return;
  m_lastReleased = m_pressPointer;
  m_pressPointer = kNoPointer;
  RefreshVisual();
}

void Selectable::OnPointerEnter(PointerEventData& e) {
  if (std::find(m_inside.begin(), m_inside.end(), e.pointerId) == m_inside.end()) m_inside.push_back(e.pointerId);
  RefreshVisual();
}

void Selectable::OnPointerExit(PointerEventData& e) {
  m_inside.erase(std::remove(m_inside.begin(), m_inside.end(), e.pointerId), m_inside.end());
  RefreshVisual();
}

void Selectable::OnDisable() {
  // Drops the press and the hovers, so the control does not come back enabled with a pointer that
  // has since gone.
  m_pressPointer = kNoPointer;
  m_inside.clear();
  if (Graphic* g = targetGraphic.Get()) g->SetTint(transition == SelectableTransition::ColorTint ? colors.normalColor : Color::white());
}

bool Selectable::GrabsHandle(RectTransform* handle, RectTransform* track, Vector2 screen, int axis, float& offset) {
  if (!handle || !track || !handle->ContainsScreenPoint(screen)) return false;
  Rect hr = handle->rect();
  // The rectangle's middle is used, not the pivot, so the offset is right for a handle with an
  // off-centre pivot.
  Vector3 c = handle->transform()->TransformPoint({hr.x + hr.width * 0.5f, hr.y + hr.height * 0.5f, 0});
  Vector2 press, centre;
  // If either conversion fails the offset keeps the caller's value, and the press still counts as
  // a grab.
  if (track->ScreenToLocal(screen, press) && track->ScreenToLocal({c.x, c.y}, centre))
    offset = axis == 0 ? press.x - centre.x : press.y - centre.y;
  return true;
}

}  // namespace furrow
