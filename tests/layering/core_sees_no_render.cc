// Compiled with the core library's include folders: its own header is found, the renderer's
// must not be, since the core links nothing of ours (see expect_unseen.cmake).
#include "engine/core/object.h"
#include "engine/render/mesh.h"
