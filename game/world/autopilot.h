// The autopilot that works a rectangular field with the player's own vehicle, and the planner
// that lays its back-and-forth route of waypoints over the field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "game/controls/interfaces.h"

namespace furrow {

class AutopilotRoute;
class Collider;
class Rigidbody;

enum class AIStatus { AI = 0, Player = 1 };
enum class AITurns { One = 0, Two = 1 };

// Marks a waypoint object of a route.
class WPoint : public Behaviour {};

// Marks the ground a field's autopilot covers: an unrotated 10 x 10 plane scaled to the field,
// on the field's object or a child of it.
class FieldArea : public Behaviour {};

// One rectangle of ground as the planner reads it: corners B0..B3 (x-z plane), from a
// transform taken as an unrotated 10 x 10 plane scaled to the field.
std::array<Vector3, 4> FieldCorners(const Vector3& position, const Vector3& worldScale);

class WPManager : public Behaviour {
 public:
  Ref<GameObject> waypointTemplate;
  std::vector<Ref<WPoint>> waypoints;
  Ref<Transform> firstFieldPoint;
  int incrmenter = 0;
  Ref<Transform> meshTrasfrom;
  Ref<Transform> WapParent;
  std::array<Vector3, 4> _intercepts{};
  std::array<Vector3, 4> _meshBoundary{};
  int waypointgap = 0;
  // The entry edge of the last plan (0 left, 1 near, 2 right, 3 far).
  int entryEdge = 0;

  // The route from the vehicle over the field: the vehicle's place, the entry point on the
  // edge it faces, then row starts (even indices) and row ends (odd), stepping from the entry
  // point toward the far corner of that edge.
  std::vector<Ref<Transform>> GenerateWaypoints(int gap, Transform* field, Transform* vehicle);
  // The route that covers the whole field: the same rows, laid from the corner of the entry
  // edge nearer the vehicle half a gap inside it across to the far corner, each row running
  // `overrun` metres past both edges so the working width crosses them.
  std::vector<Ref<Transform>> GenerateCover(int gap, Transform* field, Transform* vehicle, float overrun);
  // The places of that route, laying nothing (the route shown before the autopilot starts).
  static std::vector<Vector3> PlanCover(int gap, Transform* field, Transform* vehicle, float overrun);

  void Generate();
  std::array<Vector3, 4> MeshBoundary() const;
  std::array<Vector3, 4> Intercepts(const Vector3& v) const;
  // The feet of the perpendiculars from v onto the four edges of the corners B0..B3.
  static std::array<Vector3, 4> EdgePoints(const std::array<Vector3, 4>& corners, const Vector3& v);
  // The edge whose foot point lies closest to straight ahead of the vehicle.
  static int EntryEdge(const std::array<Vector3, 4>& intercepts, const Vector3& v, const Vector3& forward);
  void CreateWaypoints(int width, int length, int step, Transform* vehicle, const Vector3& F);
  Transform* AddToList(const Vector3& position);

  // Called with the route's container each time a route is laid (the route's drawing, the map).
  std::vector<std::function<void(Transform*)>> onRoute;

 private:
  void Begin(int gap, Transform* field, Transform* vehicle);
  std::vector<Ref<Transform>> Finish();
  // Rows of `length` along `along` (flipping each row), `count` of them, each one `step` from
  // the last, after the vehicle's place and the entry point F.
  void LayRows(const Vector3& vehicleAt, const Vector3& F, int count, const Vector3& step, const Vector3& along,
               float length);
};

class vx_VehichleAI : public Behaviour, public IAutopilot {
 public:
  AIStatus vehicleStats = AIStatus::Player;
  float waypointMaxDistance = 2;
  int gap = 4;
  Ref<Component> controller;  // IVehicleInput
  float steerInput = 0, accelInput = 0, brakeInput = 0, handbrakeInput = 0;
  Ref<WPManager> wpManager;
  Vector3 target;
  std::vector<Ref<Transform>> wayPoints;
  int currentWayPoint = 1;
  Ref<Transform> MeshTransfrom;
  bool isReversing = false;
  bool isBrake = false;
  bool isTurn = false;
  float stopTime = 0;
  float maxdistance = 0;
  float SteerInverse = 1;
  bool isPaused = false;
  AITurns aITurn = AITurns::One;
  bool isTractor = true;  // not used
  Ref<Rigidbody> m_rigidbody;
  Ref<Component> actions;  // IMachineActions
  // Where the route is drawn (found with the planner).
  Ref<AutopilotRoute> routeDrawing;
  // Plan the whole field (from the nearer corner) rather than only the side beyond the entry
  // point; rows run this far past the field's edges.
  bool coverWholeField = true;
  float rowOverrun = 1;
  // Seconds of one unbroken hold after which the autopilot hands the vehicle back, and
  // whether the last run ended so (the HUD tells the player).
  float giveUpAfter = 15;
  bool blockedStop = false;

  void Start() override;
  void FixedUpdate() override;

  // The field to cover: a field object (its FieldArea is used) or the area itself.
  void SetFieldArea(Transform* area) override;
  void StartAI() override;
  void StopAI();
  void reset();
  void CollisionEnter(Collider* col);
  void CollisionExit(Collider* col);

  void CheckfalseAI();
  void CheckTrueAI();

  IVehicleInput* vehicle() const { return ComponentAs<IVehicleInput>(controller.Get()); }
  IMachineActions* machine() const { return ComponentAs<IMachineActions>(actions.Get()); }

 private:
  void FindParts();
  void MovementStep();
  void WriteDemands();
  void SetTarget(int index);
  Routine TurnOne();
  Routine TurnTwo();
  // The time one physics step adds to a turn's wait: none while something blocks the way.
  float TurnStep() const;
  bool Blocked();
  // The route on the ground: what is left of it while driving, the route it would take while offered.
  void DrawRoute();

  uint64_t m_turn = 0;
  bool m_stopping = false;  // the second after StopAI, while the brake holds
  int m_drawSteps = 0;
  float m_heldFor = 0;
  std::vector<Ref<Collider>> m_obstacles;
};

// The area a field's autopilot covers: the field's FieldArea if it has one, else the field itself.
Transform* FieldAreaOf(Transform* field);

void RegisterAutopilotTypes();

}  // namespace furrow
