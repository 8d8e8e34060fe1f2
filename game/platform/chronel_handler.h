// The persistent delay service: runs delayed actions and routines for code that has no
// component of its own to run them on.
#pragma once

#include <functional>

#include "engine/core/engine.h"

namespace furrow {

class ChronelHandler : public Behaviour {
 public:
  static inline Ref<ChronelHandler> s_instnace;
  // The live instance, found in the loaded scenes or made ("ChronelHandler").
  static ChronelHandler* instnace();

  static uint64_t InvokeChronel(Routine routine);
  static void EndChronel(uint64_t handle);
  // After `delay` seconds of game time (held while the time scale is 0), calls `action`.
  static uint64_t DoDelay(float delay, std::function<void()> action);
  // After 1 s of real time calls `Ads`, then after `delay` more seconds of real time `afterAds`.
  static uint64_t LoadAdsAysnc(float delay, std::function<void()> Ads, std::function<void()> afterAds);

  void Awake() override;
};

// Registers ChronelHandler with reflection.
void RegisterChronelHandlerTypes();

}  // namespace furrow
