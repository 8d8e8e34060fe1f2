// Lets a button show or hide a panel (its own object): the notice's close button, the
// watch-video panel's "no thanks".
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class PanelSwitch : public Behaviour {
 public:
  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  void Toggle() { gameObject()->SetActive(!gameObject()->activeSelf()); }
};

// Registers PanelSwitch with reflection.
void RegisterPanelSwitchTypes();

}  // namespace furrow
