/*
 * Plain functions behind the tyre model; the only state is the exponent kept in the caller's
 * BiasCache.
 */
#include "game/vehicles/tire_math.h"

#include "engine/core/math.h"

namespace furrow {
namespace TireMath {

// At b = 0.75 the front gets all of v and the rear half.
float RampBalanced(float v, float b, float r) {
  return v * (Mathf::Clamp01(2.0f * b) * r + Mathf::Clamp01(2.0f * (1.0f - b)) * (1.0f - r));
}

float Balanced(float v, float b, float r) { return 2.0f * v * (b * r + (1.0f - b) * (1.0f - r)); }

float Bias(float x, float b, BiasCache& cache) {
  if (!(x > 0.0f)) return 0.0f;  // NaN reads as 0
  if (x >= 1.0f) return 1.0f;
  if (!(b > 0.0f)) return 0.0f;
  if (b >= 1.0f) return 1.0f;
  if (b == 0.5f) return x;
  // The cache starts as NaN, which equals nothing, so the first call fills it. A bias of 0.25
  // gives exponent 2, turning 0.5 into 0.25.
  if (b != cache.bias) {
    cache.bias = b;
    cache.exponent = -std::log2(b);
  }
  return std::pow(x, cache.exponent);
}

float BiasedLerp(float x, float b, BiasCache& cache) {
  float a = std::fabs(x);
  // Above 0.5 the sagging curve is mirrored through the middle.
  float y = b > 0.5f ? 1.0f - Bias(1.0f - a, 1.0f - b, cache) : Bias(a, b, cache);
  return y * Mathf::Sign(x);
}

float DriveForce(float f, float L, float speed, float maxSpeedForward, float maxSpeedReverse, float forceCurveShape,
                 BiasCache& cache) {
  float top = speed < 0.0f ? maxSpeedReverse : maxSpeedForward;
  float absSpeed = std::fabs(speed);
  bool opposes = (f > 0.0f && speed < 0.0f) || (f < 0.0f && speed > 0.0f);
  if (absSpeed < top) {
    if (opposes) return Mathf::Clamp(f, -L, L);
    float limit = BiasedLerp(1.0f - absSpeed / top, forceCurveShape, cache) * L;
    return Mathf::Clamp(f, -limit, limit);
  }
  // At or above top speed (a top speed of 0 or less: every speed is at or above it).
  float excess = top > 0.0f ? 1.0f - absSpeed / top : (absSpeed > 0.0f ? -1.0f : 0.0f);
  // At 1.5 times top speed this is half of L against the motion; from twice top speed on, all of
  // L.
  float g = Mathf::Max(excess, -1.0f) * L * Mathf::Sign(speed);
  if (opposes) return Mathf::Clamp(g + f, -L, L);
  return g;
}

}  // namespace TireMath
}  // namespace furrow
