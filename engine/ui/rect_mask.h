// Clips everything beneath to this element's rectangle (scroll views, the dropdown list).
#pragma once

#include "engine/core/object.h"

namespace furrow {

class RectMask2D : public Behaviour {};

}  // namespace furrow
