// One start-up registration for the app, every test fixture and every benchmark.
#pragma once

namespace furrow {

// Registers every component, record and enumeration of the engine and of the game (base
// classes before the classes derived from them) and the game's art, once per process; later
// calls change nothing. A broken registration (a type twice, a base class after a class
// derived from it) throws RegistrationError naming the types, on this and every later call.
void RegisterAll();

}  // namespace furrow
