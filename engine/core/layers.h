// The 32 named layers and layer masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace furrow {

namespace Layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
// -1 when no layer has that name.
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
void SetName(int layer, const std::string& name);
// Mask of the named layers; unknown names add nothing.
uint32_t GetMask(const std::vector<std::string>& names);
void ResetToDefaults();
}  // namespace Layers

}  // namespace furrow
