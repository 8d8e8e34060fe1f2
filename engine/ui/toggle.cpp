/*
 * Flips an on/off state and shows or hides its check graphic; the redraw precedes the
 * notification, so listeners find the new state in place, and setting an unchanged value notifies
 * nobody.
 */
#include "engine/ui/toggle.h"

namespace furrow {

void Toggle::set_isOn(bool on) {
  if (on == m_isOn) return;
  m_isOn = on;
  RefreshVisual();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  m_isOn = on;
  RefreshVisual();
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.pointerId != m_lastReleased) return;
  m_lastReleased = kNoPointer;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  set_isOn(!m_isOn);
}

void Toggle::RefreshVisual() {
  Selectable::RefreshVisual();
  if (Graphic* g = graphic.Get(); g && g->enabled() != m_isOn) g->set_enabled(m_isOn);
}

}  // namespace furrow
