// An on/off switch: a click flips it; its check graphic shows while it is on.
#pragma once

#include "engine/core/delegate.h"
#include "engine/ui/selectable.h"

namespace furrow {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the check mark
  SceneEvent<bool> onValueChanged;

  bool isOn() const { return m_isOn; }
  void set_isOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& e) override;
  void RefreshVisual() override;

 private:
  bool m_isOn = true;
};

}  // namespace furrow
