// Surface properties of colliders: friction, bounciness and how two touching surfaces combine them.
#pragma once

#include <memory>
#include <string>

namespace furrow {

// When two surfaces meet, the mode with the higher priority decides:
// Average < Minimum < Multiply < Maximum.
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

// Shared by reference: a collider holds one, and a ground table recognises a surface by
// comparing material objects, so two colliders of one surface hold the same object.
class PhysicMaterial {
 public:
  explicit PhysicMaterial(std::string name = "") : name(std::move(name)) {}
  std::string name;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  // The library of named materials that content refers to by name.
  static std::shared_ptr<PhysicMaterial> Find(const std::string& name);
  static std::shared_ptr<PhysicMaterial> GetOrCreate(const std::string& name);
  static void ClearLibrary();
};

// The value two surfaces produce together (friction or bounciness).
float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);

}  // namespace furrow
