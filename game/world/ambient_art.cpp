#include "game/world/ambient_art.h"

namespace furrow {

namespace AmbientArt {

void Register() {}

}  // namespace AmbientArt

}  // namespace furrow
