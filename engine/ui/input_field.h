// A text entry box, mostly for numbers: a tap selects it and the platform's text input types
// into it (EventSystem::InjectText / InjectKey); Return or a tap elsewhere ends the edit,
// Escape puts the old text back and ends it.
#pragma once

#include <string>

#include "engine/core/delegate.h"
#include "engine/ui/selectable.h"

namespace furrow {

class Text;

enum class InputContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3 };

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
 public:
  InputContentType contentType = InputContentType::Standard;
  int characterLimit = 0;  // 0: none (counted in characters, not bytes)
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  SceneEvent<std::string> onValueChanged;
  SceneEvent<std::string> onEndEdit;

  std::string text() const { return m_text; }
  // Keeps only what the content type allows; notifies when the text changes.
  void set_text(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return m_focused; }
  void ActivateInputField();
  void DeactivateInputField();

  // Whether `c` may be typed at the end of `current` for this content type.
  static bool Accepts(InputContentType type, const std::string& current, char32_t c);

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(const std::string& utf8) override;
  void OnKey(UiKey key) override;
  void RefreshVisual() override;
  void Awake() override;
  void OnDisable() override;

 private:
  std::string Filter(const std::string& t) const;
  void EndEdit();
  std::string m_text;
  std::string m_original;
  bool m_focused = false;
};

}  // namespace furrow
