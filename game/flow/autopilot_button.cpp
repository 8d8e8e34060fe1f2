/*
 * Each frame the button is matched to the player's vehicle: it shows while the autopilot slot is
 * filled, and its label follows the driving state. A tap calls the slot and then reads that state
 * to see whether the autopilot came on.
 */
#include "game/flow/autopilot_button.h"

#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/flow/notification.h"
#include "game/flow/tutorial.h"
#include "game/platform/audio_controller.h"
#include "game/world/autopilot.h"

namespace furrow {

void AutopilotButton::Update() {
  GameManager* gm = GameManager::instance.Get();
  GameObject* player = gm ? gm->PlayerObject() : nullptr;
  IMachineActions* board = player ? player->GetComponent<IMachineActions>() : nullptr;
  Button* b = button.Get();
  if (!b) return;
  bool offered = board && !board->AIDelegate().empty();
  // Compared first, so the object is switched when the offer changes and not in each frame.
  if (b->gameObject()->activeSelf() != offered) b->gameObject()->SetActive(offered);
  auto* ai = player ? player->GetComponent<vx_VehichleAI>() : nullptr;
  // The flag is cleared as it is read, so one blocked stop gives one notice. This stands before
  // the return below, so the player is told even when the button is hidden.
  if (ai && ai->blockedStop) {
    ai->blockedStop = false;
    Notification::Note("The autopilot stopped: something blocks its way. Drive on yourself or tap AUTOPILOT again.");
  }
  if (!offered) return;
  int stop = ai && ai->vehicleStats == AIStatus::AI ? 1 : 0;
  // The text is written when the state differs from the one shown. m_shown starts at -1, which
  // matches neither state, so the first offered frame writes the label.
  if (stop != m_shown)
    if (Text* t = label.Get()) t->text = stop ? "STOP AUTO" : "AUTOPILOT";
  m_shown = stop;
}

void AutopilotButton::OnClickAutopilot() {
  GameManager* gm = GameManager::instance.Get();
  GameObject* player = gm ? gm->PlayerObject() : nullptr;
  if (IMachineActions* board = player ? player->GetComponent<IMachineActions>() : nullptr)
    if (!board->AIDelegate().empty()) {
      // The slot is read from the player at the moment of the tap, so a machine hitched since the
      // last frame counts. The state has to be checked after the call, because the same tap may
      // also switch the autopilot off.
      board->AIDelegate()();
      // The autopilot switched the work on: the lesson asking for WORK is done.
      auto* ai = player->GetComponent<vx_VehichleAI>();
      if (ai && ai->vehicleStats == AIStatus::AI)
        if (Tutorial* t = Tutorial::Instance.Get()) t->Step1();
    }
  AudioController::instance()->PlayOnButtonClick();
}

void RegisterAutopilotButtonTypes() {
  Reflect::Component<AutopilotButton>("AutopilotButton", [](auto& f) {
    f.Field("button", &AutopilotButton::button);
    f.Field("label", &AutopilotButton::label);
    f.Method("OnClickAutopilot", &AutopilotButton::OnClickAutopilot);
  });
}

}  // namespace furrow
