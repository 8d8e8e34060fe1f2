// Timed routines as C++20 coroutines.
//
//   Routine Countdown() {
//     for (int i = 0; i < 3; ++i) co_await WaitForSeconds(1.0f);
//   }
//   StartCoroutine(Countdown());
//
// A routine runs at once up to its first wait, before StartCoroutine returns.
#pragma once

#include "engine/platform/coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace furrow {

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, FixedStep, EndOfFrame, Until, Routine };

// What a suspended routine is waiting for.
struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;                 // Seconds / RealSeconds: the clock value to reach
  std::function<bool()> predicate;    // Until: resume when it returns true
  uint64_t routineId = 0;             // Routine: resume when that routine has ended
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (m_handle) m_handle.destroy();
      m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (m_handle) m_handle.destroy();
  }
  Handle Release() { return std::exchange(m_handle, {}); }

 private:
  Handle m_handle;
};

namespace detail {
double GameClock();
double RealClock();
// Awaitable that records its wait in the routine's promise and suspends.
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (holds while the time scale is 0).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  WaitState s;
  s.kind = WaitKind::Seconds;
  s.until = detail::GameClock() + seconds;
  return {std::move(s)};
}
// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  WaitState s;
  s.kind = WaitKind::RealSeconds;
  s.until = detail::RealClock() + seconds;
  return {std::move(s)};
}
// Resumes in the next frame's update phase.
inline detail::WaitAwaiter NextFrame() {
  WaitState s;
  s.kind = WaitKind::NextFrame;
  return {std::move(s)};
}
// Resumes after the next physics step.
inline detail::WaitAwaiter WaitForFixedUpdate() {
  WaitState s;
  s.kind = WaitKind::FixedStep;
  return {std::move(s)};
}
// Resumes after this frame has been drawn.
inline detail::WaitAwaiter WaitForEndOfFrame() {
  WaitState s;
  s.kind = WaitKind::EndOfFrame;
  return {std::move(s)};
}
// Checked once per frame in the update phase.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  WaitState s;
  s.kind = WaitKind::Until;
  s.predicate = std::move(pred);
  return {std::move(s)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  return WaitUntil([p = std::move(pred)] { return !p(); });
}
// Waits for another routine (by the id StartCoroutine returned) to end.
inline detail::WaitAwaiter WaitForRoutine(uint64_t id) {
  WaitState s;
  s.kind = WaitKind::Routine;
  s.routineId = id;
  return {std::move(s)};
}

}  // namespace furrow
