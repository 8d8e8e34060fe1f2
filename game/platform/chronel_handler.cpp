/*
 * Wraps each delayed action in a coroutine and starts it on a single shared component, made on
 * first use. The handle a start call returns goes back to EndChronel to stop that routine early.
 */
#include "game/platform/chronel_handler.h"

#include "engine/reflect/registry.h"
#include "game/controls/singleton.h"

namespace furrow {

namespace {
// The action is taken by value so that it lives in the coroutine's frame through the wait; a
// reference could dangle.
Routine Delay(float delay, std::function<void()> action) {
  co_await WaitForSeconds(delay);
  if (action) action();
}
Routine Paced(float delay, std::function<void()> ads, std::function<void()> afterAds) {
  // With a delay of 2, ads runs at 1 s and afterAds at 3 s, even while game time is halted.
  co_await WaitForSecondsRealtime(1.0f);
  if (ads) ads();
  co_await WaitForSecondsRealtime(delay);
  if (afterAds) afterAds();
}
}  // namespace

ChronelHandler* ChronelHandler::instnace() {
  if (ChronelHandler* c = FindLiveInstance(s_instnace, false)) return c;
  auto* go = new GameObject("ChronelHandler");
  return go->AddComponent<ChronelHandler>();
}

void ChronelHandler::Awake() { ClaimSingleInstance(s_instnace, this); }

uint64_t ChronelHandler::InvokeChronel(Routine routine) { return instnace()->StartCoroutine(std::move(routine)); }

void ChronelHandler::EndChronel(uint64_t handle) { instnace()->StopCoroutine(handle); }

uint64_t ChronelHandler::DoDelay(float delay, std::function<void()> action) {
  return InvokeChronel(Delay(delay, std::move(action)));
}

uint64_t ChronelHandler::LoadAdsAysnc(float delay, std::function<void()> ads, std::function<void()> afterAds) {
  return InvokeChronel(Paced(delay, std::move(ads), std::move(afterAds)));
}

void RegisterChronelHandlerTypes() {
  Reflect::Component<ChronelHandler>("ChronelHandler", [](auto&) {});
}

}  // namespace furrow
