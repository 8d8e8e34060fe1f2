// Multicast callbacks and scene-wired events.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace furrow {

// Identity of a bound callable, so that the same binding can be removed again.
struct CallKey {
  const void* object = nullptr;
  uintptr_t method[2] = {0, 0};
  uint64_t serial = 0;  // for lambdas: unique per Callable
  bool operator==(const CallKey& o) const {
    return object == o.object && method[0] == o.method[0] && method[1] == o.method[1] && serial == o.serial;
  }
};

// One counter for every free callable, whatever its type.
inline uint64_t NextCallSerial() {
  static uint64_t s_serial = 0;
  return ++s_serial;
}

template <class Sig> class Callable;

template <class R, class... A>
class Callable<R(A...)> {
 public:
  Callable() = default;
  // A free callable; each one is distinct.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, A...> &&
                                             !std::is_same_v<std::decay_t<F>, Callable>>>
  Callable(F f) : m_fn(std::move(f)) {
    m_key.serial = NextCallSerial();
  }
  R operator()(A... a) const { return m_fn(std::forward<A>(a)...); }
  const CallKey& Key() const { return m_key; }
  explicit operator bool() const { return static_cast<bool>(m_fn); }
  // Skipped (as if absent) once this turns false: the target was destroyed.
  std::function<bool()> alive;

  template <class T, class M>
  static Callable Bind(T* obj, M method) {
    Callable c;
    c.m_fn = [obj, method](A... a) -> R { return (obj->*method)(std::forward<A>(a)...); };
    c.m_key.object = obj;
    static_assert(sizeof(M) <= sizeof(c.m_key.method));
    std::memcpy(c.m_key.method, &method, sizeof(M));
    if constexpr (requires { obj->Control(); }) {
      std::weak_ptr<ObjectControl> w = obj->Control();
      c.alive = [w] {
        auto s = w.lock();
        return s && s->target;
      };
    }
    return c;
  }

 private:
  std::function<R(A...)> m_fn;
  CallKey m_key;
};

// Binds a member function of a live object; removable with -= of an equal binding.
template <class Sig, class T, class M>
Callable<Sig> Bind(T* obj, M method) {
  return Callable<Sig>::Bind(obj, method);
}

// A list of callables called in the order they were added. Empty means "not available".
template <class Sig> class Multicast;

template <class R, class... A>
class Multicast<R(A...)> {
 public:
  using Fn = Callable<R(A...)>;
  Multicast() = default;
  Multicast(Fn f) { if (f) m_calls.push_back(std::move(f)); }

  Multicast& operator+=(Fn f) {
    if (f) m_calls.push_back(std::move(f));
    return *this;
  }
  // Removes the last entry equal to `f`, as a C#-style delegate does.
  Multicast& operator-=(const Fn& f) {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
      if (it->Key() == f.Key()) {
        m_calls.erase(std::next(it).base());
        break;
      }
    return *this;
  }
  Multicast& operator+=(const Multicast& o) {
    for (auto& c : o.m_calls) m_calls.push_back(c);
    return *this;
  }
  void Clear() { m_calls.clear(); }
  bool empty() const { return m_calls.empty(); }
  explicit operator bool() const { return !m_calls.empty(); }
  bool operator==(std::nullptr_t) const { return empty(); }
  bool operator!=(std::nullptr_t) const { return !empty(); }
  size_t size() const { return m_calls.size(); }

  // Calls every entry; for a result type the last entry's result is returned.
  R operator()(A... a) const { return Invoke(std::forward<A>(a)...); }
  R Invoke(A... a) const {
    auto calls = m_calls;  // entries may change the list while it runs
    if constexpr (std::is_void_v<R>) {
      for (auto& c : calls)
        if (!c.alive || c.alive()) c(a...);
    } else {
      R result{};
      for (auto& c : calls)
        if (!c.alive || c.alive()) result = c(a...);
      return result;
    }
  }

 private:
  std::vector<Fn> m_calls;
};

// One call wired in scene data: a method of a component on an object, resolved at load.
template <class... A>
struct PersistentCall {
  Ref<Object> target;              // the component the call goes to
  std::string targetType;          // its registered type name
  std::string method;
  // Calls the method on `target` (passed in, so copies of a template can retarget the call).
  std::function<void(Object*, A...)> invoke;
};

// A scene-wired event: calls from scene data, then listeners added by code.
template <class... A>
class SceneEvent {
 public:
  std::vector<PersistentCall<A...>> persistent;
  void AddListener(Callable<void(A...)> f) { m_listeners += std::move(f); }
  void RemoveListener(const Callable<void(A...)>& f) { m_listeners -= f; }
  void RemoveAllListeners() { m_listeners.Clear(); }
  size_t ListenerCount() const { return m_listeners.size(); }
  void Invoke(A... a) const {
    auto calls = persistent;
    for (auto& p : calls)
      if (Object* t = p.target.Get(); t && p.invoke) p.invoke(t, a...);
    m_listeners.Invoke(a...);
  }

 private:
  Multicast<void(A...)> m_listeners;
};

}  // namespace furrow
