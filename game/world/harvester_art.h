// The combine harvester's shapes, each one mesh with vertex colours: the body with its cab,
// grain tank and straw spreader, the wide cutting header with its reel, and the unloading
// pipe. +Z is the front, Y up, the body's origin on the ground between its wheels.
#pragma once

#include <memory>

#include "engine/render/mesh.h"

namespace furrow {

namespace HarvesterArt {
// The body without wheels, header or pipe (about 6.5 m long, 4.4 m tall); with `glass` false the
// cab's glass is left out (it is then drawn on its own, see-through, as "HarvesterGlass").
std::shared_ptr<Mesh> Body(const Color& paint = {0.2f, 0.52f, 0.18f}, bool glass = true);
// The cab's glass alone, tinted and a little transparent in its vertex alpha.
std::shared_ptr<Mesh> Glass();
// The cutting header, 6 m wide, its origin at the middle of the cutter bar on the ground.
std::shared_ptr<Mesh> Header(const Color& paint = {0.2f, 0.52f, 0.18f});
// The header's reel, turning about X through its origin.
std::shared_ptr<Mesh> Reel();
// The unloading pipe along +Z from its pivot (about 4.6 m), the spout at the far end.
std::shared_ptr<Mesh> Pipe(const Color& paint = {0.2f, 0.52f, 0.18f});

// Registers "HarvesterBody" (without its glass), "HarvesterGlass", "HarvesterHeader", "HarvesterReel" and
// "HarvesterPipe". Registering twice
// changes nothing.
void Register();
}  // namespace HarvesterArt

}  // namespace furrow
