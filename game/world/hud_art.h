// The interface's drawn shapes, made in code: a rounded panel for 9-slicing, a steering
// wheel, an arrow and a dot, registered by name ("RoundedPanel", "SteeringWheel", "ArrowIcon",
// "Dot").
#pragma once

#include <memory>

#include "engine/render/texture.h"

namespace furrow {

namespace HudArt {
std::shared_ptr<Texture2D> RoundedPanel(int size = 64, float radius = 20);
std::shared_ptr<Texture2D> SteeringWheel(int size = 256);
// A white arrow pointing up (the PAD buttons turn it to their direction).
std::shared_ptr<Texture2D> ArrowIcon(int size = 128);
void Register();
}  // namespace HudArt

}  // namespace furrow
