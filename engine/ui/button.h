// A push button: press, release and click (a release over the button by the finger that
// pressed it). Only an interactable button presses and clicks; a release always follows a press.
#pragma once

#include "engine/core/delegate.h"
#include "engine/ui/selectable.h"

namespace furrow {

class Button : public Selectable, public IPointerClickHandler {
 public:
  SceneEvent<> onClick;
  SceneEvent<> onPress;
  SceneEvent<> onRelease;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks from code (keyboard, gamepad, tests): fires onClick when interactable.
  void Press();
};

}  // namespace furrow
