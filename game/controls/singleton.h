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

template <class T>
class Singleton : public Behaviour {
 public:
  // Never null: the recorded instance, else the first live one in the loaded scenes, else a
  // new object named after the type carrying a new one.
  static T* Instance() {
    if (T* t = s_instance.Get(); t && !t->IsDestroying()) return t;
    if (T* found = FindObjectOfType<T>(true); found && !found->IsDestroying()) {
      s_instance = Ref<T>(found);
      return found;
    }
    auto* go = new GameObject(detail::ShortTypeName<T>());
    T* made = go->AddComponent<T>();
    s_instance = Ref<T>(made);
    return made;
  }

  // The creation step: a second instance removes its own object.
  void Awake() override {
    T* current = s_instance.Get();
    if (current && current != this && !current->IsDestroying()) {
      Object::Destroy(gameObject());
      return;
    }
    s_instance = Ref<T>(static_cast<T*>(this));
    GameObject::DontDestroyOnLoad(gameObject());
  }

 private:
  static inline Ref<T> s_instance;
};

}  // namespace furrow
