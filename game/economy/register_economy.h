#pragma once

namespace furrow {
// The store, energy, fortune wheel, rewards and daily prizes.
void RegisterEconomyTypes();
}
