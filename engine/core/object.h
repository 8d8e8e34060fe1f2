// Scene objects, components and the behaviour base with its lifecycle hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace furrow {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class Behaviour;
struct RoutineState;
class Routine;

// Anything the engine owns and that handles may point to.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  uint64_t InstanceId() const { return m_id; }
  const std::shared_ptr<ObjectControl>& Control() const { return m_ctl; }
  // True once Destroy has been called (the object still exists until the end of the frame).
  bool IsDestroying() const { return m_destroying; }

  // Deferred to the end of the frame (or after `delay` seconds of game time).
  static void Destroy(Object* obj, float delay = 0.0f);
  // Immediate destruction; for tests and tools, never during a walk of the tree.
  static void DestroyImmediate(Object* obj);

 protected:
  friend class Engine;
  friend class GameObject;
  bool m_destroying = false;

 private:
  uint64_t m_id;
  std::shared_ptr<ObjectControl> m_ctl;
};

template <class T>
Ref<T>::Ref(T* obj) {
  if (obj) {
    if constexpr (std::is_base_of_v<Object, T>) {
      m_ctl = obj->Control();
    } else {
      // Interfaces implemented by components: reach the owning object through dynamic_cast.
      if (auto* o = dynamic_cast<Object*>(obj)) m_ctl = o->Control();
    }
  }
}

template <class T>
T* Ref<T>::Get() const {
  if (!m_ctl || !m_ctl->target) return nullptr;
  if constexpr (std::is_base_of_v<Object, T>) {
    return static_cast<T*>(m_ctl->target);
  } else {
    return dynamic_cast<T*>(m_ctl->target);
  }
}

// Bits of the hooks a behaviour type overrides; only those put it on a phase list.
enum HookBits : uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookTriggerEnter = 1u << 3,
  kHookTriggerStay = 1u << 4,
  kHookTriggerExit = 1u << 5,
  kHookCollisionEnter = 1u << 6,
  kHookCollisionStay = 1u << 7,
  kHookCollisionExit = 1u << 8,
  // Any contact hook.
  kHookContacts = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter |
                  kHookCollisionStay | kHookCollisionExit,
};

class Component : public Object {
 public:
  GameObject* gameObject() const { return m_gameObject; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The registered type name (set when the component is created through the registry or AddComponent).
  const char* TypeName() const { return m_typeName; }
  // A small dense number for the component's most derived class, handed out on first use.
  int ClassId() const {
    if (m_classId < 0) m_classId = ComponentClassId(typeid(*this));
    return m_classId;
  }

 protected:
  friend class GameObject;
  friend class Engine;
  virtual void OnAttached() {}
  GameObject* m_gameObject = nullptr;
  const char* m_typeName = "";

 private:
  static int ComponentClassId(const std::type_info& t);
  mutable int m_classId = -1;
};

namespace detail {
// For one asked-for type T, per component class: unknown, not a T, or where the T lies within
// an object of that class (its distance in bytes from the Component; the same for every object
// of one most derived class).
constexpr int32_t kKindUnknown = INT32_MIN, kKindNone = INT32_MIN + 1;
template <class T>
std::vector<int32_t>& KindTable() {
  static std::vector<int32_t> table;
  return table;
}
}  // namespace detail

// The component as a T, or null (null too for none). Whether a class is a T, and where its T
// part lies, is worked out once per class and remembered, so looking up components costs a
// table read instead of a dynamic_cast each, interfaces included.
template <class T>
T* ComponentAs(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    std::vector<int32_t>& table = detail::KindTable<T>();
    const size_t id = static_cast<size_t>(c->ClassId());
    if (id >= table.size()) table.resize(id + 1, detail::kKindUnknown);
    int32_t& kind = table[id];
    if (kind == detail::kKindUnknown) {
      T* t = dynamic_cast<T*>(c);
      kind = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
               : detail::kKindNone;
    }
    if (kind == detail::kKindNone) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(c);
    } else {
      return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + kind);
    }
  }
}

// Where a behaviour takes its turn within each phase: lower orders first; equal orders keep
// the order in which they were enabled. A type declares its order beside its class:
//   static constexpr RunOrder kRunOrder = RunOrder::Input;
// Input components also run their frame update before the frame's physics steps (see
// Engine::Frame), so what a finger did this frame reaches the first physics step of it.
enum class RunOrder : int { Input = -100, Default = 0 };

// The per-frame phases a behaviour can take part in (only those it overrides).
enum class Phase : int { FixedUpdate, Update, LateUpdate };
constexpr int kPhaseCount = 3;

// A component with lifecycle hooks. Override only what you need.
class Behaviour : public Component {
 public:
  bool enabled() const { return m_enabled; }
  void set_enabled(bool e);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerStay(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnAnimatorIK(int layerIndex) {}
  // Called on pause (true) and resume (false) of the application.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  // Timed routines: run at once up to the first wait; end with this component or when its
  // object is deactivated.
  uint64_t StartCoroutine(Routine routine);
  void StopCoroutine(uint64_t id);
  void StopAllCoroutines();

  // Delayed calls on game time. By name goes through the method registry.
  void Invoke(const std::string& method, float delay);
  void InvokeRepeating(const std::string& method, float delay, float rate);
  void Invoke(std::function<void()> fn, float delay);
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking(const std::string& method) const;

  uint32_t Hooks() const { return m_hooks; }
  bool Started() const { return m_started; }
  RunOrder runOrder() const { return m_runOrder; }

 private:
  friend class Engine;
  friend class GameObject;
  template <class T> friend T* CreateComponent();
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_onLists = false;   // currently registered as enabled in the engine
  uint32_t m_hooks = 0;
  RunOrder m_runOrder = RunOrder::Default;
  int m_listIndex[kPhaseCount] = {-1, -1, -1};
};

template <class T>
constexpr uint32_t HookMaskOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Behaviour::FixedUpdate)>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Behaviour::OnTriggerEnter)>) m |= kHookTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Behaviour::OnTriggerStay)>) m |= kHookTriggerStay;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Behaviour::OnTriggerExit)>) m |= kHookTriggerExit;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Behaviour::OnCollisionEnter)>)
      m |= kHookCollisionEnter;
    if (!std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Behaviour::OnCollisionStay)>) m |= kHookCollisionStay;
    if (!std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Behaviour::OnCollisionExit)>) m |= kHookCollisionExit;
    return m;
  }
}

// Creates a component of type T with its hook mask; it is not yet attached to an object.
template <class T>
T* CreateComponent() {
  T* c = new T();
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    static_cast<Behaviour*>(c)->m_hooks = HookMaskOf<T>();
    if constexpr (requires { T::kRunOrder; }) static_cast<Behaviour*>(c)->m_runOrder = T::kRunOrder;
  }
  return c;
}

class GameObject : public Object {
 public:
  // Creates an object in the active scene (or the given one), active, at the origin.
  explicit GameObject(const std::string& name = "GameObject", Scene* scene = nullptr);
  ~GameObject() override;

  Transform* transform() const { return m_transform; }
  Scene* scene() const { return m_scene; }
  std::string tag = "Untagged";
  int layer = 0;
  bool CompareTag(const std::string& t) const { return tag == t; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  void SetActive(bool active);

  // Adds a component; its Awake and OnEnable run at once when the object is active.
  template <class T> T* AddComponent() {
    T* c = CreateComponent<T>();
    AttachComponent(c, typeid(T).name());
    return c;
  }
  // Takes ownership of a component created elsewhere (the registry's factories).
  void AttachComponent(Component* c, const char* typeName);
  template <class T> T* GetComponent() const {
    for (auto& c : m_components)
      if (T* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
  // Changes whenever a component is added to or removed from any object: caches of what an
  // object carries hold while it stays the same.
  static uint64_t ComponentsRevision() { return s_componentsRevision; }

  // Marks the object (a root) to survive scene changes.
  static void DontDestroyOnLoad(GameObject* go);
  // Hands this object and everything below it to `to` (which then owns and unloads them).
  void MoveSubtreeTo(Scene* to);
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  // Internal: objects being built by a loader stay dormant (no lifecycle) until woken.
  bool IsDormant() const { return m_dormant; }
  void SetDormantInternal(bool d) { m_dormant = d; }

 private:
  static inline uint64_t s_componentsRevision = 1;
  friend class Engine;
  friend class Transform;
  friend class Scene;
  friend class SceneBuilder;
  void RefreshActive(bool parentActive);
  void RemoveComponent(Component* c);
  Transform* m_transform = nullptr;
  Scene* m_scene = nullptr;
  size_t m_sceneIndex = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_dormant = false;
  std::vector<std::unique_ptr<Component>> m_components;
};

template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return m_gameObject->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return m_gameObject->GetComponentsInChildren<T>(inc);
}

// Finds the first component of type T in loaded scenes (active objects only unless told).
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace furrow

#include "engine/core/transform.h"
