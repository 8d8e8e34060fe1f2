// Placement of a scene object: local position, rotation and scale under its parent.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace furrow {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform() = default;

  Vector3 localPosition() const { return m_localPosition; }
  Quaternion localRotation() const { return m_localRotation; }
  Vector3 localScale() const { return m_localScale; }
  void set_localPosition(const Vector3& p);
  void set_localRotation(const Quaternion& r);
  void set_localScale(const Vector3& s);
  Vector3 localEulerAngles() const { return m_localRotation.EulerAngles(); }
  void set_localEulerAngles(const Vector3& e) { set_localRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  void set_position(const Vector3& p);
  void set_rotation(const Quaternion& r);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void set_eulerAngles(const Vector3& e) { set_rotation(Quaternion::Euler(e)); }
  // Product of the scales up the chain.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void set_forward(const Vector3& f) { set_rotation(Quaternion::LookRotation(f)); }

  Transform* parent() const { return m_parent; }
  // Keeps the world placement unless told otherwise.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return m_children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Finds a descendant by a slash-separated path of names ("Body/Wheel FL").
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* parent) const;
  // Changes whenever any transform gains, loses or reorders a child: caches of an object's
  // children hold while it stays the same.
  static uint64_t HierarchyRevision() { return s_hierarchyRevision; }

  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void Translate(const Vector3& delta, Space space = Space::Self);

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return rotation().Inverse() * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  Matrix4x4 localToWorldMatrix() const;
  // Worked out once per placement and kept until the transform (or a parent) moves.
  Matrix4x4 worldToLocalMatrix() const;

  // Set whenever the world placement changes; whoever reads it may clear it.
  bool hasChanged = true;
  // Counts world-placement changes; lets systems notice moves made by code cheaply.
  uint32_t Version() const { return m_version; }
  // A system that must notice the first move of a transform it otherwise never looks at (the
  // physics world, for static colliders) arms a watch: the next change of the world placement
  // (its own or a parent's) calls the program's watch hook once with this transform, and the
  // watch is spent.
  using WatchHook = void (*)(Transform*);
  static void SetWatchHook(WatchHook hook);
  void ArmWatch() { m_watched = true; }

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  // After a change of the local placement: the local matrix is made again, the world values
  // here and below go stale.
  void LocalChanged();
  const Matrix4x4& LocalMatrix() const;
  void UpdateWorld() const;
  void RemoveChild(Transform* t);

  static inline uint64_t s_hierarchyRevision = 1;

  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale{1, 1, 1};
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  uint32_t m_version = 0;
  mutable bool m_dirty = true;
  bool m_watched = false;
  mutable Vector3 m_worldPosition;
  mutable Quaternion m_worldRotation;
  mutable Vector3 m_worldScale{1, 1, 1};
  mutable Matrix4x4 m_localToWorld;
  mutable bool m_inverseReady = false;
  mutable bool m_localReady = false;  // m_localMatrix holds the local placement
  mutable Matrix4x4 m_localMatrix;
  mutable Matrix4x4 m_worldToLocal;
};

}  // namespace furrow

#include "engine/core/object_inl.h"
