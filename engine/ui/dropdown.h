// A choice among text options: a click opens a list of them over everything else, a click on
// an option chooses it, a click beside the list closes it (through a full-screen blocker).
#pragma once

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/ui/selectable.h"

namespace furrow {

class Canvas;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;  // shows the chosen option
  SceneEvent<int> onValueChanged;
  // The list's look. Zero sizes follow the dropdown (item height = its height, text = caption's).
  float itemHeight = 0;
  int itemFontSize = 0;
  Color listColor{0.97f, 0.97f, 0.97f, 1};
  Color itemColor{1, 1, 1, 1};
  Color selectedItemColor{0.82f, 0.9f, 1, 1};
  Color itemTextColor{0.15f, 0.15f, 0.15f, 1};

  int value() const { return m_value; }
  // Clamped to the options; notifies when it changes.
  void set_value(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const;
  // The list's root object while it is open.
  GameObject* list() const { return m_list.Get(); }

  void OnPointerClick(PointerEventData& e) override;
  void RefreshVisual() override;
  void Awake() override;
  void Start() override { RefreshShownValue(); }
  void OnDisable() override;

 protected:
  // The object behind the list that closes it when touched; null for none.
  virtual GameObject* CreateBlocker(Canvas* rootCanvas);
  virtual void DestroyBlocker(GameObject* blocker);

 private:
  GameObject* MakeOverlay(Canvas* like, const std::string& name, int sortOrder) const;
  int m_value = 0;
  Ref<GameObject> m_list;
  Ref<GameObject> m_blocker;
};

}  // namespace furrow
