// The game's two callback types: an action, and an action that answers yes or no.
#pragma once

#include "engine/core/delegate.h"

namespace furrow {

using CommonDelgate = Multicast<void()>;
using boolReturnDelatage = Multicast<bool()>;

}  // namespace furrow
