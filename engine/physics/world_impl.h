// Private: the records the world keeps for bodies, colliders and joints, and the world's
// implementation over Bullet. Included only by this library's .cpp files.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_grid.h"
#include "engine/physics/wheel_collider.h"

namespace furrow::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
inline Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }
inline Pose WorldPoseOf(const Transform* t) { return {t->position(), t->rotation()}; }
inline Pose Offset(const Vector3& p) { return {p, Quaternion::identity()}; }

// What a simulated object's user index says its user pointer is.
enum ObjectKind : int { kStaticObject = 1, kBodyObject = 2, kQueryObject = 3 };

// The behaviours of one object that override a contact hook, refreshed whenever the object's
// component list changes: compared pointer by pointer (no cast in the common case), and each
// listener's instance id too, since a freed component's address can come back as another's.
struct ListenerCache {
  std::vector<const Component*> snapshot;
  std::vector<Behaviour*> listeners;
  std::vector<uint64_t> listenerIds;
  uint64_t revision = 0;  // GameObject::ComponentsRevision() when last compared, for `object`
  const GameObject* object = nullptr;
  uint64_t hooksEpoch = ~0ull;  // the world's listening epoch `hooks` was found in
  uint32_t hooks = 0;           // the contact hooks its listeners override, together
  const std::vector<Behaviour*>& Get(const GameObject* go);
};

struct BodyRec;

// The motion bounds a body collider sums: along the world's x, y, z; in all; along its own axes.
constexpr int kMotionKinds = 7;
constexpr int kMotionAny = 3;
constexpr int kMotionLocal = 4;

struct ColliderRec {
  Collider* comp = nullptr;
  Transform* tr = nullptr;
  uint32_t id = 0;
  int index = -1;  // in the world's list
  // The contact hooks listened to on its object and its body's object, in the listening
  // epoch `hooksEpoch`.
  uint32_t hooks = 0;
  uint64_t hooksEpoch = ~0ull;
  ColliderShape kind = ColliderShape::Box;
  bool trigger = false;

  // Where it lives: on a body, as a static solid (in Bullet) or a static trigger (in the grid).
  BodyRec* body = nullptr;
  bool placed = false;
  bool queued = false;  // waiting in the world's list of colliders to place
  bool hull = false;    // a mesh built as a convex hull

  // The shape, in the shape frame: the collider's object frame moved to the scaled centre.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btVector3> meshVerts;  // scaled, in the shape frame
  std::vector<int> meshIndices;
  std::shared_ptr<const PhysicsMesh> mesh;
  Pose shapeInObject;
  Vector3 half;             // box half extents; for meshes the half size of their box
  Vector3 meshCenter;       // centre of a mesh's box in the shape frame
  float radius = 0.0f;      // sphere, capsule
  float halfHeight = 0.0f;  // capsule: half length of the straight part
  int axis = 1;             // capsule
  float volume = 0.0f;
  Vector3 scale;            // the object's world scale the shape was built for

  // A static solid lives in Bullet as this object; a trigger on a body uses it for its
  // per-step contact test.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  int grid = -1;
  uint64_t gridSince = 0;  // static triggers: the count of steps gathered when it took its place
  int child = -1;    // index in the body's compound
  Pose localInBody;  // the shape frame in the body object's frame
  uint32_t version = 0;
  WorldShape world;  // triggers and body colliders: this step's world shape
  Aabb aabb;
  // Body colliders: the static triggers near them, gathered for a box a little larger than
  // theirs and reused until they leave it or the grid changes.
  std::vector<int> gridNear;
  Aabb gridNearBox;
  uint64_t gridNearRevision = ~0ull;
  // The world's listening epoch the list was sorted for, keeping only the triggers someone
  // listens to (for a collider nobody hears), or ~0 for a list kept whole.
  uint64_t gridNearSorted = ~0ull - 1;
  // How far the shape has moved since the list was gathered (bounds: along the world's axes,
  // in all, and how much its distance along each of its own axes can have changed, see
  // MotionBetween), and for each nearby trigger how far it may move before the two can touch:
  // a trigger is tested again once `moved[gridNearAxis[i]]` reaches `gridNearClear[i]`.
  double moved[kMotionKinds] = {};
  float lastMotion[kMotionKinds] = {};  // the last step's, to guess the axis that stays clear longest
  float gridLever = 0.0f;               // the lever of the local bounds, for the list's triggers
  std::vector<double> gridNearClear;
  std::vector<uint8_t> gridNearAxis;
  bool worldKnown = false;  // `world` holds a placement to measure the next one's motion from
  // Body colliders: the placement of the step before (`world` is this step's), and the steps
  // the two were gathered in.
  WorldShape prevWorld;
  uint64_t worldStep = 0, prevWorldStep = 0;
  ListenerCache listeners;
  int staticIndex = -1;
  bool mobile = false;       // a static collider that has been moved by code
  bool movedListed = false;  // waiting in the world's list of moved statics
};

struct BodyRec {
  Rigidbody* comp = nullptr;
  Transform* tr = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // stands in while the body has no solid collider
  std::vector<ColliderRec*> colliders;         // everything attached, wheels included
  std::vector<ColliderRec*> solids;            // compound children, in order
  std::vector<ColliderRec*> triggers;
  std::vector<ColliderRec*> wheels;
  bool dirty = true;
  bool inWorld = false;
  bool builtKinematic = false;
  bool builtPlaceholder = false;
  Vector3 com;            // centre of mass in the object's frame
  Vector3 unitInertia{1, 1, 1};  // inertia per kilogram, diagonal in the object's axes
  uint32_t version = 0;
  int depth = 0;
  ListenerCache listeners;
  bool movePosition = false;  // MovePosition / MoveRotation waiting for the next step
  bool moveRotation = false;
  Pose moveTarget;
  bool writeBack = false;  // placement goes back to the object after this step
  // Before the step: for impact velocities and for freezes.
  Vector3 preVelocity, preSpin, preCom;
  Pose prePose;
  int index = -1;
};

struct JointConfig {
  ConfigurableJointMotion motion[6] = {};
  SoftJointLimit linear, lowX, highX, limY, limZ;
  bool enableCollision = false;
  Vector3 anchor, axis, secondaryAxis, connectedAnchor;
  bool autoAnchor = true;
  const void* connected = nullptr;
  bool SameFrames(const JointConfig& o) const;
  bool SameLimits(const JointConfig& o) const;
};

struct JointRec {
  ConfigurableJoint* comp = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRec* own = nullptr;
  BodyRec* other = nullptr;   // null: the world
  Pose frameOwn, frameOther;  // in each object's frame (the other: world when no body)
  JointConfig built;
  int index = -1;
};

// One touching pair of colliders (a has the lower id).
struct PairRec {
  uint64_t key = 0;
  bool trigger = false;
  bool entered = false;
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
  int firstContact = 0;
  int contactCount = 0;
};

struct RawContact {
  Vector3 point;
  Vector3 normal;  // from b toward a
  float separation = 0.0f;
  float impulse = 0.0f;
};

// One touch found in this step, before pairs are merged; its contact point, if any, waits in
// the world's list of raw contacts.
struct Touch {
  uint64_t key = 0;
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
  int contact = -1;
  bool trigger = false;
  bool carried = false;  // touched unheard the step before too: taken as entered, like a pair that was kept
};

enum class ContactPhase : uint8_t { Exit = 0, Enter = 1, Stay = 2 };

// A message to deliver after the step. Records outlive the step (removed ones wait in the
// world's dead lists) and lose their component pointer when it goes, so a handler that
// destroys anything leaves no dangling call behind.
struct ContactEvent {
  ContactPhase phase = ContactPhase::Stay;
  bool trigger = false;
  uint64_t key = 0;
  ColliderRec* recA = nullptr;
  ColliderRec* recB = nullptr;
  BodyRec* bodyRecA = nullptr;
  BodyRec* bodyRecB = nullptr;
  int firstContact = 0;
  int contactCount = 0;
  Vector3 relativeVelocityA;  // b's velocity minus a's at the contact, before the step
  Vector3 impulseA;           // impulse on a
};

// Grants the world access to the components' private state.
struct WorldAccess {
  static ColliderRec*& Rec(Collider& c) { return c.m_rec; }
  static BodyRec*& Rec(Rigidbody& b) { return b.m_rec; }
  static JointRec*& Rec(ConfigurableJoint& j) { return j.m_rec; }
  static bool ComSet(const Rigidbody& b) { return b.m_comSet; }
  static Vector3 ComValue(const Rigidbody& b) { return b.m_centerOfMass; }
  static Vector3& PendingVelocity(Rigidbody& b) { return b.m_velocity; }
  static Vector3& PendingSpin(Rigidbody& b) { return b.m_angularVelocity; }
  static WheelCollider& Wheel(Collider& c) { return static_cast<WheelCollider&>(c); }
  // Wheel state written by the step.
  static void SetWheelState(WheelCollider& w, bool grounded, const WheelHit& hit, float compression, float rpm,
                            float spin, float sprungAuto) {
    w.m_grounded = grounded;
    w.m_hit = hit;
    w.m_compression = compression;
    w.m_rpm = rpm;
    w.m_spinDegrees = spin;
    w.m_sprungMassAuto = sprungAuto;
  }
  static float WheelSpin(const WheelCollider& w) { return w.m_spinDegrees; }
  static float WheelRpm(const WheelCollider& w) { return w.m_rpm; }
};

// A hit from the simulation's own ray test (solid colliders only).
struct SolidHit {
  ColliderRec* rec = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  int triangle = -1;
};

}  // namespace furrow::physics_detail

namespace furrow {

struct PhysicsWorld::Impl {
  using ColliderRec = physics_detail::ColliderRec;
  using BodyRec = physics_detail::BodyRec;
  using JointRec = physics_detail::JointRec;
  using PairRec = physics_detail::PairRec;
  using RawContact = physics_detail::RawContact;
  using SolidHit = physics_detail::SolidHit;
  using Pose = physics_detail::Pose;

  Impl();
  ~Impl();

  // Bullet, in construction order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btCollisionObject queryObject;  // stand-in for ray and overlap tests of shapes outside Bullet

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<ColliderRec*> statics;  // static solids and static triggers
  std::vector<ColliderRec*> mobiles;  // statics seen moving; checked every step
  // Statics whose transform's watch went off since the last step (their first move by code).
  std::vector<ColliderRec*> movedStatics;
  std::vector<ColliderRec*> wheels;
  std::vector<ColliderRec*> toPlace;
  // Shapes Bullet may still point at until the next step; freed after it.
  struct RetiredShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btVector3> verts;
    std::vector<int> indices;
  };
  std::vector<RetiredShape> graveyard;
  std::vector<std::unique_ptr<ColliderRec>> deadColliders;
  std::vector<std::unique_ptr<BodyRec>> deadBodies;
  physics_detail::TriggerGrid grid;
  bool dirty = false;
  uint32_t nextId = 1;
  Vector3 appliedGravity;
  bool dispatching = false;  // delivering one step's messages
  uint64_t stepCount = 0;
  // GameObject::ComponentsRevision() at this step's gathering and at the one before.
  uint64_t gatherRevision = 0, prevGatherRevision = 0;
  // Who listens to which collider can have changed whenever this changes: it counts steps
  // that saw components come or go, and colliders taking or leaving their place.
  uint64_t listenEpoch = 0;

  // Touching pairs of the last step (sorted by key) and this step's scratch.
  std::vector<PairRec> pairs;
  std::vector<RawContact> contacts;
  std::vector<PairRec> scratchPairs;
  std::vector<RawContact> scratchContacts;
  std::vector<ColliderRec*> bodyTriggers;
  std::vector<physics_detail::Touch> touches;
  std::vector<RawContact> touchContacts;
  std::vector<physics_detail::ContactEvent> events;
  std::vector<ColliderRec*> overlapScratch;
  std::vector<Behaviour*> listenerScratch;

  // ---- registration (world.cpp)
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void ColliderChanged(ColliderRec* r);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void BodyChanged(BodyRec* b, bool rebuild);
  void AddJoint(ConfigurableJoint* j);
  void RemoveJoint(ConfigurableJoint* j);
  void Flush();
  void Queue(ColliderRec* r);
  // The body a collider belongs to; `memo` (one flush's answers per object) saves walking the
  // same objects again.
  BodyRec* FindBody(const ColliderRec* r, std::unordered_map<const Transform*, BodyRec*>* memo = nullptr) const;
  void Place(ColliderRec* r, BodyRec* body);
  void Unplace(ColliderRec* r);
  void BuildShape(ColliderRec* r, bool hull);
  void RebuildBody(BodyRec* b);
  void ApplyBodyProps(BodyRec* b);
  void PlaceStatic(ColliderRec* r);
  physics_detail::WorldShape WorldShapeOf(const ColliderRec* r, const Pose& shapePose) const;
  Pose StaticShapePose(const ColliderRec* r) const;
  Pose BodyShapePose(const ColliderRec* r) const;  // from the simulated body's current placement
  Pose BodyObjectPose(const BodyRec* b) const;
  void CheckStatic(ColliderRec* r);
  // Statics whose first move was reported by their transform's watch, and the hook that
  // reports it.
  void CheckMovedStatics();
  static void OnWatchedMove(Transform* t);
  void CheckAllStatics();

  // ---- joints (joints.cpp)
  void UpdateJoints();
  void Join(JointRec* j, BodyRec* own, BodyRec* other);
  void Unjoin(JointRec* j);
  void ApplyJointLimits(JointRec* j);
  void RefreshJointFrames(BodyRec* b);
  btTransform BulletFrame(const BodyRec* b, const Pose& frameInObject) const;

  // ---- the step (step.cpp)
  // Before the behaviours' fixed step: the world in place, the wheels' rays and pushes.
  void PrepareStep(float dt);
  // After it (prepares first when nobody did).
  void Step(float dt);
  bool prepared = false;
  void PreStepBodies();
  void StepWheels(float dt);
  void PostStepBodies();
  Vector3 PointVelocity(const BodyRec* b, const Vector3& worldPoint) const;

  // ---- contacts (contacts.cpp)
  void GatherContacts();
  void AddTouch(ColliderRec* x, ColliderRec* y, bool trigger, const RawContact* contact);
  // Whether the touch's pair was kept from the step before.
  bool Tracked(const physics_detail::Touch& t) const;
  void DispatchEvents();
  // Takes every pair of the collider out of the touching set; exits for those already entered.
  void CollectExits(ColliderRec* r, std::vector<physics_detail::ContactEvent>& out);
  void Deliver(const physics_detail::ContactEvent& e);
  // Whether a listener on the collider's object or its body's object overrides one of `hooks`.
  bool HasListeners(ColliderRec* r, uint32_t hooks = kHookContacts);
  physics_detail::ContactEvent MakeEvent(physics_detail::ContactPhase phase, const PairRec& p);

  // ---- queries (queries.cpp)
  // The nearest solid along a ray (unit direction); `exclude` skips a body (a wheel's own).
  bool CastSolid(const Vector3& from, const Vector3& dir, float maxDistance, uint32_t mask, const BodyRec* exclude,
                 SolidHit& out);
  void CastSolidAll(const Vector3& from, const Vector3& dir, float maxDistance, uint32_t mask,
                    std::vector<SolidHit>& out);
  // A ray against one collider's shape placed at `shapePose`: exact for boxes and spheres,
  // Bullet's for the rest.
  bool RayShape(const ColliderRec* r, const Pose& shapePose, const Vector3& from, const Vector3& dir,
                float maxDistance, bool acceptInside, SolidHit& out);
  // Solid colliders touching a probe shape (`probeObject` holds the same shape for the tests
  // Bullet does: meshes); `exclude` skips a body.
  void OverlapSolids(const physics_detail::WorldShape& probe, btCollisionObject* probeObject, bool probeIsMesh,
                     const BodyRec* exclude, std::vector<ColliderRec*>& out);
  void FillHit(const SolidHit& h, RaycastHit& hit) const;
};

namespace physics_detail {
PhysicsWorld::Impl* CurrentImpl();
bool LayersCollide(int a, int b);
int LayerOf(const ColliderRec* r);
// True while no layer pair is set to ignore each other (the usual case: no layer lookups).
bool AllLayersCollide();
inline bool RecsCollide(const ColliderRec* a, const ColliderRec* b) {
  return AllLayersCollide() || LayersCollide(LayerOf(a), LayerOf(b));
}
// The collider behind a shape Bullet reports (a compound's child, or a static object).
const ColliderRec* RecOfWrapper(const btCollisionObjectWrapper* w);
// Sets the body's centre of mass (the one set by code, else the centroid of its solid
// colliders by volume; of its triggers when it has no solid) and its inertia per kilogram,
// from the colliders sorted into solids and triggers.
void ComputeMassDistribution(BodyRec* b);
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}
}  // namespace physics_detail

}  // namespace furrow
