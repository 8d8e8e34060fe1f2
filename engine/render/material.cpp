#include "engine/render/material.h"

namespace furrow {

int Material::EffectiveQueue() const {
  if (renderQueue != 0) return renderQueue;
  switch (blend) {
    case BlendMode::Opaque: return 2000;
    case BlendMode::Cutout: return 2450;
    case BlendMode::Transparent:
    case BlendMode::Additive: return 3000;
  }
  return 2000;
}

}  // namespace furrow
