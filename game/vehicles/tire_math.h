// The drive controller's small curves: balanced shares between the axles, the bias curve
// and the drive force over speed. Pure arithmetic, so it can be checked on its own.
#pragma once

#include <cmath>

namespace furrow {
namespace TireMath {

// Share of v for a wheel at position ratio r (rear 0, front 1) with balance b: each axle's
// share ramps to full as the balance moves toward it.
float RampBalanced(float v, float b, float r);
// Share of v that keeps the mean at v: 2v (b r + (1 - b)(1 - r)).
float Balanced(float v, float b, float r);

// The exponent of a bias curve, kept while its bias is unchanged.
struct BiasCache {
  float bias = NAN;
  float exponent = 1.0f;
};
// 0 for x <= 0, 1 for x >= 1; b = 0.5 is the identity, otherwise x^(-log2 b).
float Bias(float x, float b, BiasCache& cache);
// A curve through 0 and 1 that bulges up for b > 0.5 and sags for b < 0.5; odd in x.
float BiasedLerp(float x, float b, BiasCache& cache);

// The drive force a wheel delivers for a demand f with limit L at the vehicle's forward
// speed: full against the motion, fading with the curve toward top speed, and turning
// against the motion above it.
float DriveForce(float f, float L, float speed, float maxSpeedForward, float maxSpeedReverse, float forceCurveShape,
                 BiasCache& cache);

}  // namespace TireMath
}  // namespace furrow
