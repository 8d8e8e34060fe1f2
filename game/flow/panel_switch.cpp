/*
 * Exposes PanelSwitch to reflection; RegisterFlowTypes lists the same three methods, so keep both
 * lists alike.
 */
#include "game/flow/panel_switch.h"

#include "engine/reflect/registry.h"

namespace furrow {

void RegisterPanelSwitchTypes() {
  Reflect::Component<PanelSwitch>("PanelSwitch", [](auto& f) {
    f.Method("Show", &PanelSwitch::Show);
    f.Method("Hide", &PanelSwitch::Hide);
    f.Method("Toggle", &PanelSwitch::Toggle);
  });
}

}  // namespace furrow
