// Registers the interface's components, records and enumerations with reflection, so scenes
// author them in JSON. Idempotent; the app calls it once at start.
#pragma once

namespace furrow {

void RegisterUiTypes();

}  // namespace furrow
