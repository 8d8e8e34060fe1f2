// Handles to engine objects that read as none once their target is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace furrow {

class Object;

// Shared between an object and every handle to it; the object clears `target` when it dies.
struct ObjectControl {
  Object* target = nullptr;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj);  // defined in object.h (needs Object)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_ctl(other.Control()) {}

  T* Get() const;
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator!=(const T* p) const { return Get() != p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator!=(std::nullptr_t) const { return Get() != nullptr; }
  void Reset() { m_ctl.reset(); }
  const std::shared_ptr<ObjectControl>& Control() const { return m_ctl; }
  static Ref FromControl(std::shared_ptr<ObjectControl> c) {
    Ref r;
    r.m_ctl = std::move(c);
    return r;
  }

 private:
  std::shared_ptr<ObjectControl> m_ctl;
};

}  // namespace furrow
