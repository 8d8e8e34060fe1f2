// Compiled with an engine library's include folders: the engine header is found, the game
// header must not be (see expect_unseen.cmake).
#include "engine/core/object.h"
#include "game/controls/interfaces.h"
