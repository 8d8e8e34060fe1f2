// The cab's own small models: a steering wheel (rim, three spokes and a hub) whose axis is
// its local y, the steering column, so the driver's wheel turns about y.
#pragma once

#include <memory>

#include "engine/render/mesh.h"

namespace furrow {

namespace DriverArt {
// A steering wheel of `radius` metres lying in its local x-z plane, the column along -y.
std::shared_ptr<Mesh> SteeringWheel(float radius = 0.19f);
// Registers "CabSteeringWheel" so content can use it. Registering twice changes nothing.
void Register();
}  // namespace DriverArt

}  // namespace furrow
