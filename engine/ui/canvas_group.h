// Fades and gates a whole subtree of the interface.
#pragma once

#include "engine/core/object.h"

namespace furrow {

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;           // multiplies the alpha of everything beneath
  bool interactable = true;     // false: selectables beneath do nothing (they still block)
  bool blocksRaycasts = true;   // false: graphics beneath are not hit at all
  bool ignoreParentGroups = false;
};

}  // namespace furrow
