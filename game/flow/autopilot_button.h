// The HUD's autopilot button: shown while the player's vehicle offers the autopilot (its slot
// is filled), labelled by what a tap does; a tap calls the slot.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class Button;
class Text;

class AutopilotButton : public Behaviour {
 public:
  Ref<Button> button;
  Ref<Text> label;

  void Update() override;
  void OnClickAutopilot();

 private:
  int m_shown = -1;  // the label shown: -1 none yet, 0 start, 1 stop
};

void RegisterAutopilotButtonTypes();

}  // namespace furrow
