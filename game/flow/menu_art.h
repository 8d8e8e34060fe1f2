// The menu's drawn icons, made in code and registered as sprites by name: "Padlock", "Star",
// "Coin", "Bolt", "Gem", "Heart", "WheelWedge" (one eighth of the fortune wheel) and
// "Pointer" (the wheel's pointer), "ToggleOn" and "ToggleOff" (switches), "FaceBuy" and
// "FaceNext" (the store's main button, 9-sliced).
#pragma once

namespace furrow::MenuArt {
void Register();
}
