// Registers every component and record of the game with the reflection registry.
#pragma once

namespace furrow {
void RegisterGameTypes();
}
