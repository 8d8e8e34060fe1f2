// Art for the farm's surroundings, made from shapes in code: the railway (track, a steam
// locomotive and its coaches, the station, tunnel portals), cows, a wind pump and a flag, and
// the snowy look (snow and packed-snow road textures, a snowman, snow on the roofs).
// +Z is each piece's front, Y up, the origin on the ground at its centre unless said.
#pragma once

namespace furrow {

namespace AmbientArt {
// Registers the meshes by name ("RailTrack", "Locomotive", "Coach", "StationHouse", "Platform",
// "TunnelPortal", "CowBody", "CowHead", "CowLeg", "CowTail", "WindmillTower", "WindmillHead",
// "WindmillRotor", "FlagPole", "Flag", "Duck", "Flowers", "Snowman", "BarnSnow",
// "StationSnow", "SnowDrift", "PineSnow", "TreeSnow") and the procedural textures "snow" and
// "snowRoad" ("size", "seed"), so content can use them. Registering twice changes nothing.
void Register();
}  // namespace AmbientArt

}  // namespace furrow
