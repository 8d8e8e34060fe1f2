// The implements' sounds, made in code: the hitch's clank, the soil's rumble under the tines,
// the seeder's rattle and the sprayer's hiss.
#pragma once

namespace furrow::ImplementSounds {
void Register();
}  // namespace furrow::ImplementSounds
