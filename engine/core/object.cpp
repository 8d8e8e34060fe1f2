/*
 * Keeps the active and enabled state of scene objects and turns changes in it into lifecycle
 * calls. A component enters through AttachComponent, which wakes a behaviour at once if its object
 * is active; later SetActive and set_enabled change the flags first and then tell the engine,
 * which also takes the routines and delayed calls. Awake is guarded by m_awoken and comes before
 * the engine hears that the behaviour is enabled. Each object shares a control block with its
 * handles. The searches walk the loaded scenes from their roots.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace furrow {

namespace {
uint64_t g_nextInstanceId = 1;
}

Object::Object() : m_id(g_nextInstanceId++), m_ctl(std::make_shared<ObjectControl>()) { m_ctl->target = this; }

// Handles share the control block and may outlive the object; clearing the target makes them
// resolve to null instead of a dangling pointer.
Object::~Object() { m_ctl->target = nullptr; }

void Object::Destroy(Object* obj, float delay) {
  if (!obj || !Engine::Current()) return;
  Engine::Get().QueueDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || !Engine::Current()) return;
  Engine::Get().DestroyNow(obj);
}

int Component::ComponentClassId(const std::type_info& t) {
  static std::unordered_map<std::type_index, int> ids;
  auto it = ids.find(std::type_index(t));
  if (it != ids.end()) return it->second;
  // The size before insertion is the next free number, so classes get 0, 1, 2 and so on.
  // ComponentAs uses these as table indexes, so they must stay dense and fixed for the run.
  const int id = static_cast<int>(ids.size());
  ids.emplace(std::type_index(t), id);
  return id;
}

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }
const std::string& Component::tag() const { return m_gameObject->tag; }
bool Component::CompareTag(const std::string& t) const { return m_gameObject && m_gameObject->tag == t; }

void Behaviour::set_enabled(bool e) {
  if (e == m_enabled) return;
  m_enabled = e;
  // On a dormant or inactive object only the flag changes; RefreshActive reads it when the object
  // becomes active.
  if (!m_gameObject || m_gameObject->IsDormant() || !m_gameObject->activeInHierarchy()) return;
  if (e) {
    if (!m_awoken) {
      // Set before the call so that a nested enable from within Awake does not run it again.
      m_awoken = true;
      Awake();
    }
    Engine::Get().OnBehaviourEnabled(this);
  } else {
    Engine::Get().OnBehaviourDisabled(this);
  }
}

bool Behaviour::isActiveAndEnabled() const {
  return m_enabled && m_gameObject && m_gameObject->activeInHierarchy() && !m_gameObject->IsDormant();
}

uint64_t Behaviour::StartCoroutine(Routine routine) { return Engine::Get().StartRoutine(this, std::move(routine)); }
void Behaviour::StopCoroutine(uint64_t id) { Engine::Get().StopRoutine(id); }
void Behaviour::StopAllCoroutines() { Engine::Get().StopRoutinesOf(this); }

void Behaviour::Invoke(const std::string& method, float delay) { Engine::Get().AddInvoke(this, method, nullptr, delay, -1.0f); }
void Behaviour::InvokeRepeating(const std::string& method, float delay, float rate) {
  // The one-shot calls pass -1 as their rate, so a negative rate is raised to 0 to keep it
  // distinct from them.
  Engine::Get().AddInvoke(this, method, nullptr, delay, std::max(rate, 0.0f));
}
void Behaviour::Invoke(std::function<void()> fn, float delay) { Engine::Get().AddInvoke(this, "", std::move(fn), delay, -1.0f); }
void Behaviour::CancelInvoke() { Engine::Get().CancelInvokes(this, nullptr); }
void Behaviour::CancelInvoke(const std::string& method) { Engine::Get().CancelInvokes(this, &method); }
bool Behaviour::IsInvoking(const std::string& method) const { return Engine::Get().IsInvoking(this, method); }

GameObject::GameObject(const std::string& n, Scene* scene) {
  name = n;
  m_transform = CreateComponent<Transform>();
  m_transform->m_gameObject = this;
  m_transform->m_typeName = "Transform";
  // The transform must be the first entry: the destructor pops from the back down to one component
  // and relies on this being the one left.
  m_components.emplace_back(m_transform);
  if (!scene && Engine::Current()) scene = Engine::Get().activeScene();
  if (scene) {
    scene->Adopt(this);
    scene->AddRoot(this);
    if (scene->kind() == SceneKind::Templates) m_dormant = true;
  }
}

GameObject::~GameObject() {
  ++s_componentsRevision;
  // Components go first, newest first, the transform last.
  while (m_components.size() > 1) m_components.pop_back();
  m_components.clear();
}

void GameObject::AttachComponent(Component* c, const char* typeName) {
  c->m_gameObject = this;
  // A name already set is kept; the one passed in only fills an empty name.
  if (typeName && *typeName && !*c->m_typeName) c->m_typeName = typeName;
  m_components.emplace_back(c);
  ++s_componentsRevision;
  c->OnAttached();
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b || m_dormant || !m_activeInHierarchy) return;
  b->m_awoken = true;
  b->Awake();
  // Awake may have disabled or destroyed the behaviour or deactivated the object, so all three are
  // checked again.
  if (b->m_enabled && !b->IsDestroying() && m_activeInHierarchy) Engine::Get().OnBehaviourEnabled(b);
}

void GameObject::RemoveComponent(Component* c) {
  for (auto it = m_components.begin(); it != m_components.end(); ++it)
    if (it->get() == c) {
      // The list owns the component, so erasing deletes it. It also invalidates the iterator,
      // hence the return straight after.
      m_components.erase(it);
      ++s_componentsRevision;
      return;
    }
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  Transform* p = m_transform->parent();
  // A root counts as having an active parent, so its own flag alone decides.
  RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && m_activeSelf;
  if (now != m_activeInHierarchy) {
    m_activeInHierarchy = now;
    if (!m_dormant && Engine::Current()) {
      // Snapshot: hooks may add or remove components.
      std::vector<Ref<Behaviour>> bs;
      for (auto& c : m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
      // The handle gives null for a behaviour that an earlier hook deleted.
      for (auto& r : bs) {
        Behaviour* b = r.Get();
        if (!b || b->IsDestroying()) continue;
        if (now) {
          if (!b->m_awoken) {
            b->m_awoken = true;
            b->Awake();
          }
          // An earlier hook in this loop may have deactivated the object again, so the current
          // state is read rather than `now`.
          if (b->m_enabled && m_activeInHierarchy) Engine::Get().OnBehaviourEnabled(b);
        } else {
          if (b->m_onLists) Engine::Get().OnBehaviourDisabled(b);
          // Routines stop even for a disabled behaviour, which is not on the engine's lists and
          // gets no disable call.
          Engine::Get().StopRoutinesOf(b);
        }
      }
    }
  }
  for (Transform* c : m_transform->Children()) c->gameObject()->RefreshActive(m_activeInHierarchy);
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go || !Engine::Current()) return;
  GameObject* r = go->transform()->root()->gameObject();
  Scene* target = Engine::Get().persistentScene();
  if (r->m_scene == target) return;
  // Must come before the move, while m_scene still names the old scene.
  if (r->m_scene) r->m_scene->RemoveRoot(r);
  r->MoveSubtreeTo(target);
  target->AddRoot(r);
}

void GameObject::MoveSubtreeTo(Scene* to) {
  if (!to) return;
  std::vector<GameObject*> subtree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    subtree.push_back(g);
    for (Transform* c : g->transform()->Children()) collect(c->gameObject());
  };
  // The whole subtree is gathered before ownership starts to change hands.
  collect(this);
  for (GameObject* g : subtree) {
    if (g->m_scene == to) continue;
    auto owned = g->m_scene ? g->m_scene->Release(g) : nullptr;
    // Gives up the pointer without deleting the object, so that Adopt can take it over.
    if (owned) owned.release();
    to->Adopt(g);
  }
}

namespace {
// Visits `g` and what lies below it in hierarchy order until `f` returns true (skipping
// inactive branches unless asked, and objects being destroyed); true when `f` stopped it.
template <class F>
bool WalkFrom(GameObject* g, bool includeInactive, F& f) {
  if (!includeInactive && !g->activeInHierarchy()) return false;
  // An object being destroyed is not offered to `f`, but its children are still visited.
  if (!g->IsDestroying() && f(g)) return true;
  for (Transform* c : g->transform()->Children())
    if (WalkFrom(c->gameObject(), includeInactive, f)) return true;
  return false;
}

// The loaded objects in the order AllLoadedObjects lists them, without making the list.
template <class F>
void ForEachLoaded(bool includeInactive, F&& f) {
  if (!Engine::Current()) return;
  for (Scene* s : Engine::Get().LoadedScenes())
    for (GameObject* r : s->Roots())
      if (WalkFrom(r, includeInactive, f)) return;
}
}  // namespace

GameObject* GameObject::Find(const std::string& n) {
  GameObject* found = nullptr;
  // The assignment inside the condition records the match and also yields true, which ends the
  // walk at the first hit.
  ForEachLoaded(false, [&](GameObject* go) { return go->name == n && (found = go); });
  return found;
}

GameObject* GameObject::FindWithTag(const std::string& t) {
  GameObject* found = nullptr;
  ForEachLoaded(false, [&](GameObject* go) { return go->tag == t && (found = go); });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
  std::vector<GameObject*> out;
  ForEachLoaded(false, [&](GameObject* go) {
    if (go->tag == t) out.push_back(go);
    // Returning false keeps the walk going, so every match is collected.
    return false;
  });
  return out;
}

namespace detail {
std::vector<GameObject*> AllLoadedObjects(bool includeInactive) {
  std::vector<GameObject*> out;
  if (!Engine::Current()) return out;
  for (Scene* s : Engine::Get().LoadedScenes()) {
    auto objs = s->AllObjects(includeInactive);
    for (GameObject* g : objs)
      if (!g->IsDestroying()) out.push_back(g);
  }
  return out;
}
}  // namespace detail

}  // namespace furrow
