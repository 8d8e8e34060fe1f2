// The map's icons, drawn in code: round badges with a white picture of what they mark,
// registered as sprites by name: "MapIconImplement", "MapIconTrailer", "MapIconStation",
// "MapIconMarket" and "MapIconSilo".
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace furrow::MiniMapArt {

// One badge: `kind` is one of the names above without the "MapIcon" prefix; an unknown kind
// gives the badge without a picture.
std::shared_ptr<Texture2D> Badge(const std::string& kind, int size = 64);
void Register();

}  // namespace furrow::MiniMapArt
