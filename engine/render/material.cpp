/*
 * Reduces a material to one sortable queue number: a nonzero renderQueue wins outright, otherwise
 * the blend mode decides, so Cutout gives 2450.
 */
#include "engine/render/material.h"

namespace furrow {

int Material::EffectiveQueue() const {
  if (renderQueue != 0) return renderQueue;
  switch (blend) {
    case BlendMode::Opaque: return RenderQueue::Geometry;
    case BlendMode::Cutout: return RenderQueue::AlphaTest;
    case BlendMode::Transparent:
    case BlendMode::Additive: return RenderQueue::Transparent;
  }
  return RenderQueue::Geometry;
}

}  // namespace furrow
