// Sizes an element asks for in a layout, and the components that state or use them.
#pragma once

#include "engine/core/object.h"

namespace furrow {

class RectTransform;

struct LayoutSizes {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
};

// Anything on an element that knows how large it wants to be (texts, images, layout groups).
class ILayoutSource {
 public:
  virtual ~ILayoutSource() = default;
  // axis 0 = width, 1 = height. Raise `io` to what this source needs.
  virtual void CalculateLayoutSizes(int axis, LayoutSizes& io) = 0;
};

// Overrides the sizes of its element in a parent's layout group (-1 = not overridden).
class LayoutElement : public Behaviour {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

// The sizes of an element along an axis: its sources, then its LayoutElement's overrides.
LayoutSizes GetLayoutSizes(RectTransform* rt, int axis);

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

// Resizes its own element to the size its content asks for.
class ContentSizeFitter : public Behaviour {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Apply(RectTransform* rt);
};

}  // namespace furrow
