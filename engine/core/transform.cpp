/*
 * Keeps each object's local placement as the source of truth and works out world values from it on
 * demand. Setters change the local values, turning world input into the parent's space first, and
 * then mark this transform and everything below it stale. World getters refresh stale ancestors
 * from the top down before answering. These const getters write to mutable caches, so a read is
 * not free of side effects. Changes to the hierarchy also bump a revision shared by all transforms
 * and keep the scene's root list in step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace furrow {

namespace {
Transform::WatchHook g_watchHook = nullptr;
}  // namespace

void Transform::SetWatchHook(WatchHook hook) { g_watchHook = hook; }

void Transform::MarkDirty() {
  // A clean node's descendants are clean too only if they were refreshed; walk them all so
  // cached world values never go stale.
  m_dirty = true;
  hasChanged = true;
  ++m_version;
  // The watch is spent before the call, so the hook can arm it again. The children are marked only
  // afterwards, so their world values read from inside the hook may still be the old ones.
  if (m_watched) {
    m_watched = false;
    if (g_watchHook) g_watchHook(this);
  }
  for (Transform* c : m_children) c->MarkDirty();
}

void Transform::LocalChanged() {
  m_localReady = false;
  MarkDirty();
}

// Depends only on this transform's own local values. A parent's move marks the world values stale
// but leaves this matrix valid, so it is not rebuilt for every object below.
const Matrix4x4& Transform::LocalMatrix() const {
  if (!m_localReady) {
    m_localMatrix = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    m_localReady = true;
  }
  return m_localMatrix;
}

// A clean transform has clean ancestors, because MarkDirty reaches all descendants and the parent
// is refreshed first here. That is why the early return is enough and the recursion stops at the
// first clean ancestor.
void Transform::UpdateWorld() const {
  if (!m_dirty) return;
  if (m_parent) {
    m_parent->UpdateWorld();
    m_worldRotation = (m_parent->m_worldRotation * m_localRotation).Normalized();
    // Multiplied per axis without regard to rotation, so under a rotated, unevenly scaled parent
    // it can differ from the stretch held in the matrix.
    m_worldScale = Vector3::Scale(m_parent->m_worldScale, m_localScale);
    m_localToWorld = m_parent->m_localToWorld * LocalMatrix();
    // With an unrotated parent at x 10 and scale 2, a local x of 3 gives a world x of 16.
    m_worldPosition = m_parent->m_localToWorld.MultiplyPoint3x4(m_localPosition);
  } else {
    m_worldRotation = m_localRotation;
    m_worldScale = m_localScale;
    m_worldPosition = m_localPosition;
    m_localToWorld = LocalMatrix();
  }
  m_dirty = false;
  // The inverse is only marked stale here; worldToLocalMatrix computes it when somebody asks.
  m_inverseReady = false;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  // Must come before the test below, since it is what clears m_inverseReady after a move.
  UpdateWorld();
  if (!m_inverseReady) {
    m_worldToLocal = m_localToWorld.Inverse();
    m_inverseReady = true;
  }
  return m_worldToLocal;
}

void Transform::set_localPosition(const Vector3& p) {
  m_localPosition = p;
  LocalChanged();
}
void Transform::set_localRotation(const Quaternion& r) {
  m_localRotation = r.Normalized();
  LocalChanged();
}
void Transform::set_localScale(const Vector3& s) {
  m_localScale = s;
  LocalChanged();
}

Vector3 Transform::position() const {
  UpdateWorld();
  return m_worldPosition;
}
Quaternion Transform::rotation() const {
  UpdateWorld();
  return m_worldRotation;
}
Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return m_worldScale;
}
Matrix4x4 Transform::localToWorldMatrix() const {
  UpdateWorld();
  return m_localToWorld;
}

void Transform::set_position(const Vector3& p) {
  // The reverse of UpdateWorld: under an unrotated parent at x 10 with scale 2, world x 16 is
  // stored as local x 3.
  if (m_parent) m_localPosition = m_parent->InverseTransformPoint(p);
  else m_localPosition = p;
  LocalChanged();
}

void Transform::set_rotation(const Quaternion& r) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  if (m_parent) m_localRotation = (m_parent->rotation().Inverse() * r).Normalized();
  else m_localRotation = r.Normalized();
  LocalChanged();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  // Both as set_position and set_rotation would set them (neither reads this transform's own
  // world placement), with one walk of the objects below instead of two.
  if (m_parent) {
    m_localPosition = m_parent->InverseTransformPoint(p);
    m_localRotation = (m_parent->rotation().Inverse() * r).Normalized();
  } else {
    m_localPosition = p;
    m_localRotation = r.Normalized();
  }
  LocalChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // Read while the old parent is still linked; a stale transform read after the switch would be
  // worked out under the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  Scene* scene = go->scene();
  if (m_parent) m_parent->RemoveChild(this);
  else if (scene) scene->RemoveRoot(go);
  m_parent = parent;
  ++s_hierarchyRevision;
  if (parent) parent->m_children.push_back(this);
  else if (scene) scene->AddRoot(go);
  // A child lives and unloads with its parent's scene (a child added to a kept object is kept).
  if (parent) {
    Scene* to = parent->gameObject()->scene();
    if (to && to != scene) go->MoveSubtreeTo(to);
  }
  if (worldPositionStays) {
    if (parent) {
      m_localPosition = parent->InverseTransformPoint(wp);
      m_localRotation = (parent->rotation().Inverse() * wr).Normalized();
      Vector3 ps = parent->lossyScale();
      // Undoes the per-axis product in lossyScale: world scale 6 under a parent scale of 2 becomes
      // local 3. An axis where the parent's scale is 0 keeps the world value instead of dividing
      // by zero.
      m_localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      m_localPosition = wp;
      m_localRotation = wr;
      m_localScale = ws;
    }
  }
  // Needed even when the local values were kept, since the same local placement means a different
  // world placement under the new parent.
  LocalChanged();
  // A root has no ancestor that could switch it off, so it is refreshed as if under an active
  // parent.
  go->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
}

// Leaves t's own parent pointer as it was; SetParent, the caller here, overwrites it right after.
void Transform::RemoveChild(Transform* t) {
  auto it = std::find(m_children.begin(), m_children.end(), t);
  if (it != m_children.end()) m_children.erase(it);
  ++s_hierarchyRevision;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

// For a root this is its place in the scene's root list, or 0 if it has no scene or is not listed.
int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  if (m_parent) list = &m_parent->m_children;
  if (!list) {
    Scene* s = gameObject()->scene();
    if (!s) return 0;
    auto& roots = s->Roots();
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(list->begin(), list->end(), this);
  return static_cast<int>(it - list->begin());
}

// Does nothing for roots, whose order is held by the scene.
void Transform::SetSiblingIndex(int index) {
  if (!m_parent) return;
  auto& v = m_parent->m_children;
  // Taken out first, so the index counts the remaining siblings: moving A to 1 in A, B, C gives B,
  // A, C.
  v.erase(std::find(v.begin(), v.end(), this));
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
  ++s_hierarchyRevision;
}
// Relies on the clamp in SetSiblingIndex to turn the oversized index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    // The first child with a matching name wins and there is no backtracking: if two children are
    // called Body, only the first is searched for the rest of the path.
    for (Transform* c : cur->m_children)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as its own child here, and a null p gives false.
bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == p) return true;
  return false;
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation is kept.
  if (d.SqrMagnitude() < 1e-12f) return;
  set_rotation(Quaternion::LookRotation(d, worldUp));
}
void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  Vector3 p = position();
  // Swings the offset from the pivot: a half turn about y around x 2 takes an object from x 5 to x
  // -1. The line below turns the object by the same amount.
  set_position(point + q * (p - point));
  set_rotation(q * rotation());
}

void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world axes.
  if (space == Space::Self) set_localRotation(m_localRotation * q);
  else set_rotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) set_localRotation(m_localRotation * Quaternion::AngleAxis(degrees, axis));
  else set_rotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::Translate(const Vector3& delta, Space space) {
  // TransformDirection only rotates, so the distance moved is in world units whatever the object's
  // scale.
  if (space == Space::Self) set_position(position() + TransformDirection(delta));
  else set_position(position() + delta);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return worldToLocalMatrix().MultiplyPoint3x4(p);
}
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

}  // namespace furrow
