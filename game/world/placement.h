// Places copies of a template when their object wakes: a row along the object's own x axis
// (a fence run) or a scatter at listed points (trees, bales). The copies become children of
// the placing object, so moving or turning it moves them all; the same data always gives
// the same copies in the same order.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class TemplateRow : public Behaviour {
 public:
  Ref<GameObject> piece;  // the template to copy, {"template": "Fence"}
  float spacing = 1;      // metres from one copy to the next along local x
  int count = 0;
  std::vector<int> skip;  // indices left empty, such as a gate
  void Awake() override;
};

struct ScatterPoint {
  static constexpr bool kIsRecord = true;
  Vector3 position;  // in the placing object's space
  float yaw = 0;     // degrees about the vertical axis, added to the template's own turn
  float scale = 1;   // times the template's own scale
};

class TemplateScatter : public Behaviour {
 public:
  Ref<GameObject> piece;
  std::vector<ScatterPoint> points;
  void Awake() override;
};

void RegisterPlacementTypes();

}  // namespace furrow
