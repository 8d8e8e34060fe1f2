/*
 * Maps layer names to the bit positions used in 32-bit masks and back, over one process-wide table
 * of 32 slots. Lookups scan the table upwards, so when two slots share a name the lower index
 * wins.
 */
#include "engine/core/layers.h"

#include <array>

namespace furrow::Layers {

namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int NameToLayer(const std::string& name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first of
  // them, slot 3 by default.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return "";
  return Names()[static_cast<size_t>(layer)];
}

void SetName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = name;
}

uint32_t GetMask(const std::vector<std::string>& names) {
  uint32_t m = 0;
  for (auto& s : names) {
    int l = NameToLayer(s);
    // The unsigned 1 keeps the shift for layer 31 well defined.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

void ResetToDefaults() {
  auto& n = Names();
  for (auto& s : n) s.clear();
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
}

}  // namespace furrow::Layers
