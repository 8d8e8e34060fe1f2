// A behaviour that writes every hook it receives into a shared log.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow::test {

inline std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

class Recorder : public Behaviour {
 public:
  std::string label = "r";
  void Awake() override { Events().push_back(label + ".Awake"); }
  void OnEnable() override { Events().push_back(label + ".OnEnable"); }
  void Start() override { Events().push_back(label + ".Start"); }
  void FixedUpdate() override { Events().push_back(label + ".FixedUpdate"); }
  void Update() override { Events().push_back(label + ".Update"); }
  void LateUpdate() override { Events().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Events().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }
};

// Overrides nothing: must never appear on a phase list.
class Idle : public Behaviour {};

}  // namespace furrow::test
