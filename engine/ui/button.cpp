/*
 * Wraps the base class's pointer handling to fire onPress, onRelease and onClick, comparing the
 * pressed state around the base calls.
 */
#include "engine/ui/button.h"

namespace furrow {

void Button::OnPointerDown(PointerEventData& e) {
  bool wasPressed = IsPressed();
  Selectable::OnPointerDown(e);
  if (!wasPressed && IsPressed()) onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& e) {
  // Read before the base call, which may end the press; another finger's release does not count.
  bool mine = IsPressed() && e.pointerId == pressingPointer();
  Selectable::OnPointerUp(e);
  if (mine) onRelease.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.pointerId != m_lastReleased) return;
  m_lastReleased = kNoPointer;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace furrow
