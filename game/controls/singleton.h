// A component of which one live instance exists, found or made on first use, kept across
// scene changes.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"

namespace furrow {

namespace detail {
// "furrow::InputController" -> "InputController".
template <class T>
std::string ShortTypeName() {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string n = status == 0 && d ? d : typeid(T).name();
  std::free(d);
  size_t colon = n.rfind("::");
  return colon == std::string::npos ? n : n.substr(colon + 2);
}
}  // namespace detail

// The live instance recorded in `slot`, else the first live one in the loaded scenes (then
// recorded); null when there is none.
template <class T>
T* FindLiveInstance(Ref<T>& slot, bool includeInactive = true) {
  if (T* t = slot.Get(); t && !t->IsDestroying()) return t;
  if (T* found = FindObjectOfType<T>(includeInactive); found && !found->IsDestroying()) {
    slot = Ref<T>(found);
    return found;
  }
  return nullptr;
}

// The creation step of a component kept once across scenes: a second one removes its own
// object and returns false; the first is recorded and its object survives scene changes.
template <class T>
bool ClaimSingleInstance(Ref<T>& slot, T* self) {
  T* current = slot.Get();
  if (current && current != self && !current->IsDestroying()) {
    Object::Destroy(self->gameObject());
    return false;
  }
  slot = Ref<T>(self);
  GameObject::DontDestroyOnLoad(self->gameObject());
  return true;
}

template <class T>
class Singleton : public Behaviour {
 public:
  // Never null: the recorded instance, else the first live one in the loaded scenes, else a
  // new object named after the type carrying a new one.
  static T* Instance() {
    if (T* t = FindLiveInstance(s_instance)) return t;
    auto* go = new GameObject(detail::ShortTypeName<T>());
    T* made = go->AddComponent<T>();
    s_instance = Ref<T>(made);
    return made;
  }

  // The creation step: a second instance removes its own object.
  void Awake() override { ClaimSingleInstance(s_instance, static_cast<T*>(this)); }

 private:
  static inline Ref<T> s_instance;
};

}  // namespace furrow
