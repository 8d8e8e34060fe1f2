// The cab's own small models: a steering wheel (rim, three spokes and a hub) whose axis is
// its local y, the steering column, so the driver's wheel turns about y; and the print that
// tyre tracks are drawn with.
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

namespace DriverArt {
// A steering wheel of `radius` metres lying in its local x-z plane, the column along -y.
std::shared_ptr<Mesh> SteeringWheel(float radius = 0.19f);
// A tyre's print seen from above for one track segment: `lugs` chevron bars along v, fading
// out at both edges across u; white, its alpha the print's depth, so a tint colours it.
std::shared_ptr<Texture2D> TyreTread(int size = 64, int lugs = 3);
// Registers "CabSteeringWheel", the material "TyreTrack" (the marks' material with the print)
// and the procedural texture "tyreTread" ("size", "count": the lugs) so content can use them. Registering twice changes nothing.
void Register();
}  // namespace DriverArt

}  // namespace furrow
