/*
 * Checks coroutines, delayed calls and multicast delegates by driving the engine frame by frame. A
 * Host component appends a line to its log whenever one of its routines resumes or its method is
 * called, mostly with the clock reading, so the log shows both order and timing. Most tests start
 * something on the host, run a number of frames and compare the log. Where the host may already be
 * destroyed, they ask the engine instead of reading the log.
 */
#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "engine/core/number_text.h"
#include "recorder.h"

using namespace furrow;

namespace {
class Host : public Behaviour {
 public:
  std::vector<std::string> log;
  // Countdown(2) logs tick 0 on starting, tick 1 a second later and done a second after that: n
  // ticks, then one closing line.
  Routine Countdown(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("tick " + std::to_string(i) + " at " + FormatFixed(Time::time(), 2));
      co_await WaitForSeconds(1.0f);
    }
    log.push_back("done at " + FormatFixed(Time::time(), 2));
  }
  Routine Real() {
    co_await WaitForSecondsRealtime(0.5f);
    log.push_back("real at " + FormatFixed(Time::unscaledTime(), 2));
  }
  Routine Frames() {
    log.push_back("f0");
    co_await NextFrame();
    log.push_back("f1");
    co_await WaitForFixedUpdate();
    log.push_back("after step");
    co_await WaitForEndOfFrame();
    log.push_back("end of frame");
  }
  void Ping() { log.push_back("ping at " + FormatFixed(Time::time(), 2)); }
};

class Routines : public testing::Test {
 protected:
  Engine engine;
  // Members are built in declaration order, so the engine exists before this object is made.
  Host* host = (new GameObject("host"))->AddComponent<Host>();
  void Run(float seconds, float dt = 0.02f) {
    // Rounded to the nearest count, because truncating would lose a frame when the float quotient
    // falls just short of a whole number.
    int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
};
}  // namespace

TEST_F(Routines, RunsToFirstWaitBeforeStartReturns) {
  host->StartCoroutine(host->Countdown(2));
  EXPECT_EQ(host->log, (std::vector<std::string>{"tick 0 at 0.00"}));
}

TEST_F(Routines, GameTimeWaitsFollowTimeScale) {
  host->StartCoroutine(host->Countdown(2));
  Run(1.0f);
  EXPECT_EQ(host->log.back(), "tick 1 at 1.00");
  Time::set_timeScale(0.0f);
  Run(5.0f);
  EXPECT_EQ(host->log.size(), 2u) << "a paused game holds game-time waits";
  Time::set_timeScale(1.0f);
  // The five paused seconds add nothing to game time, so the second wait ends at 2.00.
  Run(1.0f);
  EXPECT_EQ(host->log.back(), "done at 2.00");
}

TEST_F(Routines, RealTimeWaitsIgnoreTimeScale) {
  Time::set_timeScale(0.0f);
  host->StartCoroutine(host->Real());
  // Thirty frames of 0.02 s; the wait ends after 25 of them although game time stands still.
  Run(0.6f);
  ASSERT_EQ(host->log.size(), 1u);
  EXPECT_EQ(host->log[0], "real at 0.50");
}

TEST_F(Routines, FrameStepAndEndOfFrameWaits) {
  host->StartCoroutine(host->Frames());
  EXPECT_EQ(host->log.size(), 1u);
  engine.Frame(0.01f);  // no physics step in this frame
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1"}));
  engine.Frame(0.01f);  // this one holds a step, then the end of frame
  // Both waits end within one Frame call, since the end of the frame comes after its physics step.
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1", "after step", "end of frame"}));
}

TEST_F(Routines, EndWithComponentOrDeactivationNotDisable) {
  host->StartCoroutine(host->Countdown(10));
  host->set_enabled(false);
  Run(1.0f);
  EXPECT_EQ(host->log.size(), 2u) << "a disabled component's routine keeps running";
  host->gameObject()->SetActive(false);
  host->gameObject()->SetActive(true);
  // A routine still alive would have logged ticks 2 to 4 by now. Activating the object again does
  // not bring it back.
  Run(3.0f);
  EXPECT_EQ(host->log.size(), 2u) << "deactivation stops it";
  EXPECT_EQ(engine.RoutineCount(), 0u);
  host->set_enabled(true);
  host->StartCoroutine(host->Countdown(10));
  Object::Destroy(host->gameObject());
  Run(2.0f);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(Routines, DelayedCallsByNameAndByFunction) {
  // The hook turns a method name into a call and returns false for names it doesn't know. The cast
  // holds because the test makes delayed calls on a Host alone.
  engine.invokeByName = [](Behaviour* b, const std::string& m) {
    if (m != "Ping") return false;
    static_cast<Host*>(b)->Ping();
    return true;
  };
  host->Invoke("Ping", 0.5f);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  host->Invoke([this] { host->log.push_back("fn"); }, 0.1f);
  Run(1.0f);
  EXPECT_EQ(host->log, (std::vector<std::string>{"fn", "ping at 0.50"}));
  EXPECT_FALSE(host->IsInvoking("Ping"));
  host->Invoke("Ping", 0.5f);
  Object::Destroy(host->gameObject());
  Run(1.0f);  // must not call into a destroyed component
}

TEST(Multicast, AddRemoveAndResults) {
  Engine engine;
  auto* go = new GameObject("h");
  auto* h = go->AddComponent<Host>();
  Multicast<void()> m;
  EXPECT_TRUE(m.empty());
  m += Bind<void()>(h, &Host::Ping);
  m += Bind<void()>(h, &Host::Ping);
  // Of two equal bindings, -= takes away one, so the call below logs once.
  m -= Bind<void()>(h, &Host::Ping);
  m();
  EXPECT_EQ(h->log.size(), 1u);
  Multicast<bool()> b;
  b += [] { return false; };
  b += [] { return true; };
  EXPECT_TRUE(b()) << "the last callable's result";
  Object::DestroyImmediate(go);
  // h dangles from here on, so its log can't be read; the check is that the call returns without
  // touching it.
  m();  // bound to a destroyed object: skipped
  // Free callables of different types stay distinct: removing one leaves the other.
  int a = 0, c = 0;
  Callable<void()> first([&] { ++a; });
  Callable<void()> second([&] { ++c; });
  Multicast<void()> two;
  two += first;
  two += second;
  two -= first;
  two();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(c, 1);
}
