// Art for the farm's surroundings, made from shapes in code: the railway (track, a steam
// locomotive and its coaches, the station, tunnel portals), cows, a wind pump and a flag, and
// the snowy look (snow and packed-snow road textures, a snowman, snow on the roofs).
// +Z is each piece's front, Y up, the origin on the ground at its centre unless said.
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

namespace AmbientArt {
// Registers the meshes and the procedural textures "snow" and "snowRoad" by name, so content
// can use them. Registering twice changes nothing.
void Register();
}  // namespace AmbientArt

}  // namespace furrow
