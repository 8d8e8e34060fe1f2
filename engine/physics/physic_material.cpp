/*
 * Keeps one program-wide table of named materials and computes what two touching surfaces give
 * together. GetOrCreate hands equal names the same object until ClearLibrary empties the table,
 * while Find returns null for an unknown name. The table is a function-local static, built on
 * first use.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>
#include <map>

namespace furrow {

namespace {
std::map<std::string, std::shared_ptr<PhysicMaterial>>& Library() {
  static std::map<std::string, std::shared_ptr<PhysicMaterial>> lib;
  return lib;
}

int Priority(PhysicMaterialCombine m) {
  switch (m) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  return 0;
}
}  // namespace

std::shared_ptr<PhysicMaterial> PhysicMaterial::Find(const std::string& name) {
  auto it = Library().find(name);
  return it == Library().end() ? nullptr : it->second;
}

std::shared_ptr<PhysicMaterial> PhysicMaterial::GetOrCreate(const std::string& name) {
  auto& slot = Library()[name];
  if (!slot) slot = std::make_shared<PhysicMaterial>(name);
  return slot;
}

void PhysicMaterial::ClearLibrary() { Library().clear(); }

// The higher-ranked mode wins whichever side it is on: 0.4 with Average against 0.5 with Multiply
// gives 0.2, not 0.45.
float CombineMaterialValue(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  PhysicMaterialCombine m = Priority(ma) >= Priority(mb) ? ma : mb;
  switch (m) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

}  // namespace furrow
