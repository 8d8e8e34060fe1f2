/*
 * Holds the text of an entry box and edits it at its end only. Text from code, scene data or the
 * keyboard passes the same Accepts rules and character limit before it is kept. Focus follows
 * selection: OnSelect starts an edit and remembers the text, and EndEdit closes it and reports the
 * result. Changes are stored first, and listeners are called after that, so a listener reads the
 * new text. RefreshVisual copies the state to the text and placeholder components.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

namespace furrow {

namespace {
// Each branch puts the length in the first byte and six bits in each byte after it: 0xE9 becomes
// C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

// Judges one character against what is already there, not the finished number: "-" or "." alone
// passes, so whoever parses the text must expect it.
bool InputField::Accepts(InputContentType type, const std::string& current, char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never go into the text
  switch (type) {
    case InputContentType::IntegerNumber:
      if (c >= '0' && c <= '9') return true;
      return c == '-' && current.empty();
    case InputContentType::DecimalNumber:
      if (c >= '0' && c <= '9') return true;
      if (c == '-') return current.empty();
      // Dot and comma share one allowance, so "1,5" takes no further separator of either kind.
      if (c == '.' || c == ',') return current.find_first_of(".,") == std::string::npos;
      return false;
    default:
      return true;
  }
}

// Rebuilds the text from nothing, so each character is judged against those kept so far: as an
// integer "1-2" becomes "12". Dropped characters don't count towards the limit.
std::string InputField::Filter(const std::string& t) const {
  std::string out;
  int count = 0;
  for (uint32_t cp : DecodeUtf8(t)) {
    if (characterLimit > 0 && count >= characterLimit) break;
    if (!Accepts(contentType, out, cp)) continue;
    AppendUtf8(out, cp);
    ++count;
  }
  return out;
}

void InputField::set_text(const std::string& t) {
  // Scene data may give the text before the content type: filter it when the object wakes.
  if (gameObject() && gameObject()->IsDormant()) {
    m_text = t;
    return;
  }
  std::string f = Filter(t);
  // Compared after filtering, so input that differs only in refused characters raises no event.
  if (f == m_text) return;
  m_text = f;
  RefreshVisual();
  onValueChanged.Invoke(m_text);
}

void InputField::Awake() {
  Selectable::Awake();
  m_text = Filter(m_text);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  m_text = Filter(t);
  RefreshVisual();
}

void InputField::OnPointerClick(PointerEventData& e) {
  // Only the pointer recorded in m_lastReleased may click, and the record is cleared so that it
  // serves once.
  if (e.pointerId != m_lastReleased) return;
  m_lastReleased = kNoPointer;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  ActivateInputField();
}

// Focus itself is set in OnSelect, so normally only the selection is requested here. Without an
// event system OnSelect is called directly.
void InputField::ActivateInputField() {
  if (EventSystem* es = EventSystem::Current(); es && es->selected() != gameObject()) es->SetSelected(gameObject());
  else if (!EventSystem::Current()) OnSelect();
}

void InputField::DeactivateInputField() {
  EventSystem* es = EventSystem::Current();
  if (es && es->selected() == gameObject()) es->SetSelected(nullptr);
  else EndEdit();
}

void InputField::OnSelect() {
  // A second select during an edit must not overwrite m_original, or Escape would restore
  // half-edited text.
  if (m_focused) return;
  m_focused = true;
  m_original = m_text;
  RefreshVisual();
}

void InputField::OnDeselect() { EndEdit(); }

void InputField::EndEdit() {
  // The flag makes ending idempotent: it is cleared before the listeners run, so one that ends the
  // edit again returns here and onEndEdit isn't raised twice.
  if (!m_focused) return;
  m_focused = false;
  RefreshVisual();
  onEndEdit.Invoke(m_text);
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!m_focused || !IsInteractable()) return;
  // The whole batch is built in a copy, so several characters arriving together raise one change
  // event.
  std::string next = m_text;
  int count = static_cast<int>(DecodeUtf8(next).size());
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (characterLimit > 0 && count >= characterLimit) break;
    if (!Accepts(contentType, next, cp)) continue;
    AppendUtf8(next, cp);
    ++count;
  }
  if (next == m_text) return;
  m_text = next;
  RefreshVisual();
  onValueChanged.Invoke(m_text);
}

void InputField::OnKey(UiKey key) {
  if (!m_focused) return;
  switch (key) {
    case UiKey::Backspace: {
      if (m_text.empty()) return;
      // Remove one whole character, however many bytes it has.
      size_t i = m_text.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80) --i;
      // For "a" followed by a two-byte character, i stops at 1 and the erase leaves "a".
      m_text.erase(i);
      RefreshVisual();
      onValueChanged.Invoke(m_text);
      break;
    }
    case UiKey::Return: DeactivateInputField(); break;
    case UiKey::Escape:
      // The old text goes back before the edit ends, so onEndEdit receives the restored text.
      if (m_text != m_original) {
        m_text = m_original;
        onValueChanged.Invoke(m_text);
      }
      DeactivateInputField();
      break;
  }
}

void InputField::RefreshVisual() {
  Selectable::RefreshVisual();
  if (Text* t = textComponent.Get()) {
    std::string shown = m_text;
    // A blinking bar at the end while editing (half a second on, half off, real time).
    if (m_focused && Engine::Current() && std::fmod(Time::unscaledTime(), 1.0f) < 0.5f) shown += "|";
    // Typed markup is shown as the characters entered. The bar is added to the copy alone and
    // never enters m_text.
    t->supportRichText = false;
    t->text = shown;
  }
  if (Graphic* p = placeholder.Get()) {
    bool show = m_text.empty() && !m_focused;
    if (p->enabled() != show) p->set_enabled(show);
  }
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling the field in the middle of an edit ends it, keeping the text typed so far.
  DeactivateInputField();
}

}  // namespace furrow
