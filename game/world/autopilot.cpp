/*
 * Plans a back-and-forth route over a rectangular field and drives a vehicle along it. StartAI has
 * WPManager lay waypoint objects; FixedUpdate then steers at `target`, moves on when it is close,
 * runs a turn coroutine before each new row and passes the demands to the vehicle. A route holds
 * the vehicle's place, the entry point, then a start and an end per row, and the driver relies on
 * that order. StopAI ends the run and destroys the waypoints. The two rebind AIDelegate to each
 * other, so one control both starts and stops.
 */
#include "game/world/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/templates.h"
#include "game/vehicles/harvester_controller.h"
#include "game/world/autopilot_route.h"

namespace furrow {

namespace {
Vector3 AtHeight(Vector3 p, float y) {
  p.y = y;
  return p;
}
Vector3 Flat(Vector3 v) {
  v.y = 0;
  return v;
}

// True for a harvester whose grain store is full (it cannot take another tile).
bool StoreIsFull(GameObject* go) {
  auto* h = go->GetComponent<HarvesterController>();
  return h && (h->isFilled || h->AmountStorage >= h->MaxUnitStorage);
}
}  // namespace

// The half-size is 5 times the scale, so a scale of 1 spans 10 units. Scale (4, 1, 6) at the
// origin gives (-20, -30), (20, -30), (20, 30), (-20, 30) in x and z. The planner depends on this
// order: edge k joins corner k - 1 to corner k. Rotation plays no part.
std::array<Vector3, 4> FieldCorners(const Vector3& p, const Vector3& s) {
  return {Vector3(p.x - 5 * s.x, p.y, p.z - 5 * s.z), Vector3(p.x + 5 * s.x, p.y, p.z - 5 * s.z),
          Vector3(p.x + 5 * s.x, p.y, p.z + 5 * s.z), Vector3(p.x - 5 * s.x, p.y, p.z + 5 * s.z)};
}

Transform* FieldAreaOf(Transform* field) {
  if (!field) return nullptr;
  if (auto* a = field->gameObject()->GetComponentInChildren<FieldArea>(true)) return a->transform();
  return field;
}

// ---------------------------------------------------------------- the planner

std::array<Vector3, 4> WPManager::MeshBoundary() const {
  Transform* f = meshTrasfrom.Get();
  return f ? FieldCorners(f->position(), f->lossyScale()) : std::array<Vector3, 4>{};
}

std::array<Vector3, 4> WPManager::Intercepts(const Vector3& v) const { return EdgePoints(_meshBoundary, v); }

// Projects v onto the line of each edge, keeping its z on the two edges of constant x and its x on
// the other two. The points are not clamped, so from beside the field one may lie beyond the
// edge's corners.
std::array<Vector3, 4> WPManager::EdgePoints(const std::array<Vector3, 4>& b, const Vector3& v) {
  return {Vector3(b[0].x, b[0].y, v.z), Vector3(v.x, b[1].y, b[1].z), Vector3(b[2].x, b[2].y, v.z),
          Vector3(v.x, b[3].y, b[3].z)};
}

// Picks the edge whose point lies closest to straight ahead, with height ignored. Equal angles
// keep the lower index, because only a smaller angle replaces the best.
int WPManager::EntryEdge(const std::array<Vector3, 4>& intercepts, const Vector3& v, const Vector3& forward) {
  int best = 0;
  float bestAngle = 0;
  for (int k = 0; k < 4; ++k) {
    float a = std::fabs(Vector3::SignedAngle(Flat(intercepts[static_cast<size_t>(k)] - v), Flat(forward), Vector3::up()));
    if (k == 0 || a < bestAngle) {
      best = k;
      bestAngle = a;
    }
  }
  return best;
}

void WPManager::Begin(int gap, Transform* field, Transform* vehicle) {
  std::string name = vehicle ? vehicle->gameObject()->name : std::string();
  auto* container = new GameObject(name + "Waypoints", gameObject()->scene());
  WapParent = Ref<Transform>(container->transform());
  meshTrasfrom = Ref<Transform>(field);
  waypointgap = gap;
  firstFieldPoint = Ref<Transform>(vehicle);
  waypoints.clear();
}

std::vector<Ref<Transform>> WPManager::Finish() {
  std::vector<Ref<Transform>> out;
  out.reserve(waypoints.size());
  for (auto& w : waypoints)
    if (WPoint* p = w.Get()) out.emplace_back(p->transform());
  if (Transform* c = WapParent.Get())
    for (auto& f : onRoute) f(c);
  return out;
}

std::vector<Ref<Transform>> WPManager::GenerateWaypoints(int gap, Transform* field, Transform* vehicle) {
  Begin(gap, field, vehicle);
  Generate();
  return Finish();
}

// Rows cover only the larger part of the entry edge, from the vehicle's intercept to the farther
// corner. With corners 7 and 23 units away and a gap of 4, 23 / 4 gives 5 rows toward the farther
// one. PlanCover is the planner that spans the whole edge.
void WPManager::Generate() {
  Transform* vehicle = firstFieldPoint.Get();
  if (!vehicle || !meshTrasfrom) return;
  const Vector3 V = vehicle->position();
  _meshBoundary = MeshBoundary();
  _intercepts = Intercepts(V);
  const auto& B = _meshBoundary;
  int f = EntryEdge(_intercepts, V, vehicle->forward());
  entryEdge = f;
  size_t F = static_cast<size_t>(f), g = (F + 1) % 4, h = (F + 3) % 4;
  int length = Mathf::RoundToInt(Vector3::Distance(B[g], B[F]));
  int a = Mathf::RoundToInt(Vector3::Distance(_intercepts[F], B[F]));
  int b = Mathf::RoundToInt(Vector3::Distance(_intercepts[F], B[h]));
  int width = b;
  Vector3 R = B[h];
  if (a > b) {
    width = a;
    R = B[F];
  }
  Vector3 v = _intercepts[F] - R;
  // v points away from the chosen corner R, so a positive component needs a negative step to move
  // toward it.
  int s = (v.x > 0 || (v.x == 0 && v.z > 0)) ? -1 : 1;
  CreateWaypoints(width, length, s * waypointgap, vehicle, _intercepts[F]);
}

void WPManager::CreateWaypoints(int width, int length, int step, Transform* vehicle, const Vector3& F) {
  const Vector3 at = vehicle ? vehicle->position() : F;
  const Vector3 v = at - F;
  int n = step == 0 ? 0 : width / std::abs(step);
  // Entry on an edge of constant x: rows run along x and step along z; otherwise the other way.
  if (v.x != 0) {
    float d = v.x > 0 ? 1.0f : -1.0f;
    LayRows(at, F, n, Vector3::forward() * static_cast<float>(step), Vector3::right() * d, static_cast<float>(length));
  } else {
    float d = v.z > 0 ? 1.0f : -1.0f;
    LayRows(at, F, n, Vector3::right() * static_cast<float>(step), Vector3::forward() * d, static_cast<float>(length));
  }
}

// Each pass adds a sideways step and then a full row, and flips the direction so that the next row
// comes back. This yields the start and end pairs that MovementStep counts on.
void WPManager::LayRows(const Vector3& vehicleAt, const Vector3& F, int count, const Vector3& step,
                        const Vector3& along, float length) {
  AddToList(vehicleAt);
  AddToList(F);
  Vector3 p = F;
  Vector3 d = along;
  for (int i = 0; i < count; ++i) {
    Vector3 p1 = p + step;
    AddToList(p1);
    Vector3 p2 = p1 + d * length;
    AddToList(p2);
    p = p2;
    d = d * -1.0f;
  }
}

// PlanCover gives nothing for a gap of zero or less, so that case goes to Generate, which for zero
// still yields the vehicle's place and the entry point.
std::vector<Ref<Transform>> WPManager::GenerateCover(int gap, Transform* field, Transform* vehicle, float overrun) {
  Begin(gap, field, vehicle);
  if (vehicle && field && gap <= 0) {
    Generate();
    return Finish();
  }
  for (const Vector3& p : PlanCover(gap, field, vehicle, overrun)) AddToList(p);
  return Finish();
}

// Works out the points without creating objects or touching the current route, which lets
// DrawRoute call it repeatedly for a preview. It starts at the corner nearer the vehicle's
// intercept and steps across the whole edge, not just to one side of the entry.
std::vector<Vector3> WPManager::PlanCover(int gap, Transform* field, Transform* vehicle, float overrun) {
  std::vector<Vector3> route;
  if (!vehicle || !field || gap <= 0) return route;
  const Vector3 V = vehicle->position();
  const auto B = FieldCorners(field->position(), field->lossyScale());
  const auto I = EdgePoints(B, V);
  int f = EntryEdge(I, V, vehicle->forward());
  size_t F = static_cast<size_t>(f), g = (F + 1) % 4, h = (F + 3) % 4;
  // The entry edge runs from corner B[h] to corner B[f]; rows cross the field toward B[g].
  float toF = Vector3::Distance(I[F], B[F]);
  float toH = Vector3::Distance(I[F], B[h]);
  Vector3 nearCorner = toF > toH ? B[h] : B[F];
  Vector3 farCorner = toF > toH ? B[F] : B[h];
  float edge = Vector3::Distance(nearCorner, farCorner);
  float length = Vector3::Distance(B[g], B[F]);
  if (edge <= 0 || length <= 0) return route;
  Vector3 e = (farCorner - nearCorner) / edge;
  Vector3 in = (B[g] - B[F]) / length;
  float w = static_cast<float>(gap);
  // Rounds up so that a narrow remainder gets its own row; the 1e-4 keeps float noise, such as
  // 20.0001 / 4, from adding one. An edge of 22 with a gap of 4 gives 6 rows, at 2, 6, 10, 14, 18
  // and 20, the last pulled in from 22.
  int count = std::max(1, static_cast<int>(std::ceil(edge / w - 1e-4f)));
  // The first row half a gap inside the near corner; the entry point one gap before it, out
  // past the edge. A last row that would hang over the far edge is pulled in to its half gap.
  auto offset = [&](int i) {
    if (i < 0) return -0.5f * w;
    return std::min((static_cast<float>(i) + 0.5f) * w, std::max(0.5f * w, edge - 0.5f * w));
  };
  Vector3 p = nearCorner + e * offset(-1) - in * overrun;
  route.push_back(V);
  route.push_back(p);
  Vector3 d = in;
  for (int i = 0; i < count; ++i) {
    // The difference of offsets is used instead of the gap because the last step can be shorter,
    // such as 2 from 18 to 20.
    Vector3 p1 = p + e * (offset(i) - offset(i - 1));
    Vector3 p2 = p1 + d * (length + 2 * overrun);
    route.push_back(p1);
    route.push_back(p2);
    p = p2;
    d = d * -1.0f;
  }
  return route;
}

Transform* WPManager::AddToList(const Vector3& position) {
  ++incrmenter;
  GameObject* go = nullptr;
  if (GameObject* t = waypointTemplate.Get()) {
    go = Instantiate(t, position, Quaternion::identity(), WapParent.Get());
    if (go) {
      go->name = t->name + std::to_string(incrmenter);
      go->SetActive(true);
    }
  }
  if (!go) {
    go = new GameObject("WayPoint" + std::to_string(incrmenter), gameObject()->scene());
    go->transform()->SetParent(WapParent.Get(), false);
    // The world position is set after parenting, so the container's own placement cannot shift it.
    go->transform()->set_position(position);
  }
  WPoint* w = go->GetComponent<WPoint>();
  if (!w) w = go->AddComponent<WPoint>();
  waypoints.emplace_back(w);
  return go->transform();
}

// ---------------------------------------------------------------- the autopilot

void vx_VehichleAI::FindParts() {
  // Only empty references are filled, so ones already set are kept, and StartAI calls this again
  // to pick up parts that were absent at Start. The planner comes first because the route drawing
  // is looked for on its object.
  if (!wpManager) wpManager = Ref<WPManager>(FindObjectOfType<WPManager>());
  if (!routeDrawing && wpManager) routeDrawing = Ref<AutopilotRoute>(wpManager->GetComponent<AutopilotRoute>());
  if (!controller) controller = Ref<Component>(dynamic_cast<Component*>(GetComponent<IVehicleInput>()));
  if (!m_rigidbody) m_rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
  if (!actions) actions = Ref<Component>(dynamic_cast<Component*>(GetComponent<IMachineActions>()));
}

void vx_VehichleAI::Start() { FindParts(); }

void vx_VehichleAI::SetFieldArea(Transform* area) { MeshTransfrom = Ref<Transform>(area); }

// The double call fits a delegate that flips the work and returns its new state. If the work was
// off, the first call turns it on and returns true; if it was on, the first call turns it off,
// returns false, and the second turns it on again. Either way it ends on. The calls have effects,
// so the result must not be fetched an extra time.
void vx_VehichleAI::CheckfalseAI() {
  IMachineActions* a = machine();
  if (!a || a->TaskCheckDelegate().empty()) return;
  if (!a->TaskCheckDelegate()()) a->TaskCheckDelegate()();
}

// The mirror of CheckfalseAI: with the same kind of delegate the work ends off.
void vx_VehichleAI::CheckTrueAI() {
  IMachineActions* a = machine();
  if (!a || a->TaskCheckDelegate().empty()) return;
  if (a->TaskCheckDelegate()()) a->TaskCheckDelegate()();
}

// The target takes the vehicle's present height, so the distance is measured on the level. A bad
// index or a destroyed waypoint keeps the previous target.
void vx_VehichleAI::SetTarget(int index) {
  if (index < 0 || index >= static_cast<int>(wayPoints.size())) return;
  Transform* w = wayPoints[static_cast<size_t>(index)].Get();
  if (!w) return;
  Vector3 here = transform()->position();
  target = AtHeight(w->position(), here.y);
  maxdistance = Vector3::Distance(here, target);
}

void vx_VehichleAI::StartAI() {
  FindParts();
  if (StoreIsFull(gameObject())) return;
  IVehicleInput* v = vehicle();
  WPManager* planner = wpManager.Get();
  Transform* area = FieldAreaOf(MeshTransfrom.Get());
  if (!v || !planner || !area) {
    Log::Warning("Autopilot on " + gameObject()->name + ": no vehicle, route planner or field to work");
    return;
  }
  v->set_IsAIActive(true);
  blockedStop = false;
  m_heldFor = 0;
  SteerInverse = 1;
  isPaused = Blocked();  // a hurdle still in the sensor holds the new run too
  m_stopping = false;
  wayPoints = coverWholeField ? planner->GenerateCover(gap, area, transform(), rowOverrun)
                              : planner->GenerateWaypoints(gap, area, transform());
  // A starting index past the end falls back to the last waypoint; an empty route makes it -1,
  // which SetTarget ignores.
  if (currentWayPoint >= static_cast<int>(wayPoints.size())) currentWayPoint = static_cast<int>(wayPoints.size()) - 1;
  SetTarget(currentWayPoint);
  vehicleStats = AIStatus::AI;
  if (IMachineActions* a = machine()) a->AIDelegate() = CommonDelgate::Fn::Bind(this, &vx_VehichleAI::StopAI);
  CheckfalseAI();
}

// Control goes back at once, but isBrake and m_stopping hold the vehicle for a second until reset
// runs. The waypoint container is reached through the first waypoint's parent, so it has to be
// destroyed before the list is cleared.
void vx_VehichleAI::StopAI() {
  isBrake = true;
  m_stopping = true;
  Invoke([this] { reset(); }, 1.0f);
  // A turn cut short must not switch the work back on afterwards.
  if (m_turn) StopCoroutine(m_turn);
  m_turn = 0;
  isTurn = false;
  isReversing = false;
  vehicleStats = AIStatus::Player;
  if (!wayPoints.empty())
    if (Transform* first = wayPoints[0].Get())
      if (Transform* container = first->parent()) Object::Destroy(container->gameObject());
  wayPoints.clear();
  if (AutopilotRoute* line = routeDrawing.Get()) line->Hide();
  currentWayPoint = 0;
  isPaused = false;
  if (IVehicleInput* v = vehicle()) v->set_IsAIActive(false);
  if (IMachineActions* a = machine()) a->AIDelegate() = CommonDelgate::Fn::Bind(this, &vx_VehichleAI::StartAI);
  CheckTrueAI();
}

// Writes the zeros out itself, because in player mode FixedUpdate sends no demands once m_stopping
// is cleared and so would not replace the held brake.
void vx_VehichleAI::reset() {
  isBrake = false;
  m_stopping = false;
  steerInput = accelInput = brakeInput = handbrakeInput = 0;
  WriteDemands();
}

void vx_VehichleAI::WriteDemands() {
  IVehicleInput* v = vehicle();
  if (!v) return;
  v->set_throttleInput(accelInput);
  v->set_steerInput(steerInput);
  v->set_brakeInput(brakeInput);
  v->set_handbrakeInput(brakeInput);
}

// Drops destroyed colliders before answering. An obstacle removed while it blocks the way may
// never report leaving, and would otherwise hold the vehicle until giveUpAfter.
bool vx_VehichleAI::Blocked() {
  m_obstacles.erase(std::remove_if(m_obstacles.begin(), m_obstacles.end(), [](const Ref<Collider>& c) { return !c.Get(); }),
                    m_obstacles.end());
  return !m_obstacles.empty();
}

void vx_VehichleAI::FixedUpdate() {
  if (isPaused && !Blocked()) isPaused = false;  // the obstacle went away without leaving
  if (vehicleStats == AIStatus::Player) {
    if (m_stopping) {
      // The second after the route ends: the vehicle is held where it stopped.
      steerInput = accelInput = 0;
      brakeInput = handbrakeInput = 1;
      WriteDemands();
    } else if (++m_drawSteps >= 10) {
      m_drawSteps = 0;
      DrawRoute();
    }
    return;
  }
  // Held so long that whatever blocks the way is not moving off: the player takes over.
  m_heldFor = isPaused ? m_heldFor + Time::fixedDeltaTime() : 0.0f;
  // The limit has to be above zero: on a free step m_heldFor is 0, and a limit of 0 would end the
  // run there.
  if (m_heldFor >= giveUpAfter) {
    m_heldFor = 0;
    blockedStop = true;
    StopAI();
    return;
  }
  MovementStep();
  WriteDemands();
  if (++m_drawSteps >= 10) {
    m_drawSteps = 0;
    DrawRoute();
  }
}

// The preview needs AIDelegate to be set and waits out the second of braking after a stop. Fewer
// than two points make no line, so the drawing is hidden.
void vx_VehichleAI::DrawRoute() {
  AutopilotRoute* line = routeDrawing.Get();
  if (!line) return;
  std::vector<Vector3> points;
  if (vehicleStats == AIStatus::AI) {
    // What is left of the route: from here through the waypoint ahead to the end.
    points.push_back(transform()->position());
    for (size_t i = static_cast<size_t>(std::max(0, currentWayPoint)); i < wayPoints.size(); ++i)
      if (Transform* w = wayPoints[i].Get()) points.push_back(w->position());
  } else if (IMachineActions* a = machine(); a && !a->AIDelegate().empty() && wpManager && !m_stopping) {
    // Offered: the route it would take from where the vehicle stands now.
    if (Transform* area = FieldAreaOf(MeshTransfrom.Get()))
      points = wpManager->PlanCover(gap, area, transform(), rowOverrun);
  }
  if (points.size() < 2) {
    line->Hide();
  } else {
    line->Show(points);
  }
}

void vx_VehichleAI::MovementStep() {
  Transform* t = transform();
  float d = Vector3::Distance(t->position(), target);
  int last = static_cast<int>(wayPoints.size()) - 1;
  bool advanced = false;
  // Waypoint 0 is the vehicle's own place, so a run from 0 soon moves on to 1, the entry point.
  // Reaching 1 makes the index 2, and an even index means a row start lies ahead, so the turn
  // begins. isTurn blocks further advances while the turn steers.
  if (d < waypointMaxDistance && currentWayPoint < last && !isTurn) {
    advanced = true;
    ++currentWayPoint;
    SetTarget(currentWayPoint);
    if (currentWayPoint % 2 == 0) {
      isBrake = true;
      isTurn = true;
      m_turn = StartCoroutine(aITurn == AITurns::One ? TurnOne() : TurnTwo());
    }
  }
  // The end of the route is the last waypoint reached, not the one just set out for: measured
  // against the step's own distance, reaching the last row's start would end the route there.
  if (!advanced && d < waypointMaxDistance && currentWayPoint == last && vehicleStats == AIStatus::AI) {
    StopAI();
    return;
  }
  IVehicleInput* v = vehicle();
  if (isBrake || isPaused) {
    steerInput = 0;
    accelInput = 0;
    brakeInput = 1;
    handbrakeInput = 1;
    // The velocity is zeroed on every held step, so the vehicle does not roll on while the brakes
    // take hold.
    if (Rigidbody* rb = m_rigidbody.Get()) rb->set_velocity(Vector3());
  } else if (isReversing) {
    accelInput = -0.5f;
    brakeInput = handbrakeInput = 0;
  } else {
    accelInput = 0.5f;
    brakeInput = handbrakeInput = 0;
  }
  Vector3 p = t->InverseTransformPoint(AtHeight(target, t->position().y));
  float speed = v ? v->speed() : 0.0f;
  // Steering is a tenth per degree off the target, with full lock from 10 degrees: a target 5
  // degrees to the right gives 0.5. A negative speed flips the sign, because in reverse the wheels
  // must turn the other way to swing the nose to the same side.
  steerInput = Mathf::Clamp(std::atan2(p.x, p.z) * 57.29578f * 0.1f, -1.0f, 1.0f) * Mathf::Sign(speed);
  if (SteerInverse == 0) steerInput = 0;
}

// The turn timers add this on each step, so an obstacle freezes the manoeuvre and it resumes with
// the time it had left.
float vx_VehichleAI::TurnStep() const { return isPaused ? 0.0f : Time::fixedDeltaTime(); }

// A turn by the clock, about 10 seconds when nothing holds it: brake 1, forward 4, brake 1,
// reverse 3, brake 1. The target stays the next row's start throughout; only the brake and reverse
// flags change, and MovementStep turns them into demands. Work goes off first and comes back on
// last.
Routine vx_VehichleAI::TurnOne() {
  CheckTrueAI();
  // The 1e-4 absorbs rounding in the summed steps; without it fifty steps of 0.02 could fall just
  // short of 1 and cost one more.
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = false;
  steerInput = accelInput = brakeInput = 0;
  for (float waited = 0; waited + 1e-4f < 4.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = true;
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  steerInput = accelInput = brakeInput = 0;
  isReversing = true;
  isBrake = false;
  for (float waited = 0; waited + 1e-4f < 3.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = true;
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = false;
  isTurn = false;
  isReversing = false;
  steerInput = accelInput = brakeInput = 0;
  m_turn = 0;
  CheckfalseAI();
}

// Turns without reversing, by moving the target: brake 1 second, drive 4, brake 1, drive 2, brake
// 1. After a row from (0, 0) to (0, 40), with the next starting at (4, 40), it aims at (-4, 43),
// swinging away from the next row, then at (0, 48), then at (4, 40). Each leg ends on time,
// whether or not its point is reached.
Routine vx_VehichleAI::TurnTwo() {
  int c = currentWayPoint;
  auto at = [this](int i) {
    Transform* w = i >= 0 && i < static_cast<int>(wayPoints.size()) ? wayPoints[static_cast<size_t>(i)].Get() : nullptr;
    return w ? w->position() : transform()->position();
  };
  Vector3 A = at(c - 2), E = at(c - 1), W = at(c);
  Vector3 u = Flat(E - A).Normalized();
  float y = transform()->position().y;
  CheckTrueAI();
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = false;
  steerInput = accelInput = brakeInput = 0;
  target = AtHeight(E + u * 3.0f - (W - E), y);
  for (float waited = 0; waited + 1e-4f < 4.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = true;
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = false;
  steerInput = accelInput = brakeInput = 0;
  target = AtHeight(E + u * 8.0f, y);
  for (float waited = 0; waited + 1e-4f < 2.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = true;
  for (float waited = 0; waited + 1e-4f < 1.0f; waited += TurnStep()) co_await WaitForFixedUpdate();
  isBrake = false;
  steerInput = accelInput = brakeInput = 0;
  // The real waypoint is put back by hand, because SetTarget runs only at the start and when the
  // index advances.
  target = AtHeight(W, y);
  isTurn = false;
  m_turn = 0;
  CheckfalseAI();
}

namespace {
// An obstacle: the collider's object or one above it (up to its root) is on the "Hurdles"
// layer; a fence post in the farm counts as well as a tree standing alone.
bool IsHurdle(Collider* col) {
  if (!col) return false;
  const int hurdles = Layers::NameToLayer("Hurdles");
  for (Transform* t = col->transform(); t; t = t->parent())
    if (t->gameObject()->layer == hurdles) return true;
  return false;
}
}  // namespace

// The list is kept while the player drives as well, which is how StartAI knows of a hurdle already
// in the way. Each collider is stored once, however often it reports entering.
void vx_VehichleAI::CollisionEnter(Collider* col) {
  if (!IsHurdle(col)) return;
  if (std::find_if(m_obstacles.begin(), m_obstacles.end(), [col](const Ref<Collider>& c) { return c.Get() == col; }) ==
      m_obstacles.end())
    m_obstacles.emplace_back(col);
  isPaused = true;
}

void vx_VehichleAI::CollisionExit(Collider* col) {
  if (!IsHurdle(col)) return;
  m_obstacles.erase(std::remove_if(m_obstacles.begin(), m_obstacles.end(),
                                   [col](const Ref<Collider>& c) { return !c.Get() || c.Get() == col; }),
                    m_obstacles.end());
  // Held while any obstacle is still in the way.
  isPaused = !m_obstacles.empty();
}

// Run state such as target, isPaused and blockedStop is not registered. The names are strings
// apart from the members, so renaming a member leaves its reflected name as it was.
void RegisterAutopilotTypes() {
  Reflect::Enum<AIStatus>("AIStatus", {{"AI", 0}, {"Player", 1}});
  Reflect::Enum<AITurns>("AITurns", {{"One", 0}, {"Two", 1}});
  Reflect::Component<WPoint>("WPoint", [](auto&) {});
  Reflect::Component<FieldArea>("FieldArea", [](auto&) {});
  Reflect::Component<WPManager>("WPManager", [](auto& f) {
    f.Field("waypointTemplate", &WPManager::waypointTemplate);
    f.Field("firstFieldPoint", &WPManager::firstFieldPoint);
    f.Field("incrmenter", &WPManager::incrmenter);
    f.Field("meshTrasfrom", &WPManager::meshTrasfrom);
    f.Field("WapParent", &WPManager::WapParent);
    f.Field("waypointgap", &WPManager::waypointgap);
  });
  Reflect::Component<vx_VehichleAI>("vx_VehichleAI", [](auto& f) {
    f.Field("vehicleStats", &vx_VehichleAI::vehicleStats);
    f.Field("waypointMaxDistance", &vx_VehichleAI::waypointMaxDistance);
    f.Field("gap", &vx_VehichleAI::gap);
    f.Field("wpManager", &vx_VehichleAI::wpManager);
    f.Field("currentWayPoint", &vx_VehichleAI::currentWayPoint);
    f.Field("MeshTransfrom", &vx_VehichleAI::MeshTransfrom);
    f.Field("SteerInverse", &vx_VehichleAI::SteerInverse);
    f.Field("aITurn", &vx_VehichleAI::aITurn);
    f.Field("isTractor", &vx_VehichleAI::isTractor);
    f.Field("routeDrawing", &vx_VehichleAI::routeDrawing);
    f.Field("coverWholeField", &vx_VehichleAI::coverWholeField);
    f.Field("rowOverrun", &vx_VehichleAI::rowOverrun);
    f.Field("giveUpAfter", &vx_VehichleAI::giveUpAfter);
    f.Method("StartAI", &vx_VehichleAI::StartAI);
    f.Method("StopAI", &vx_VehichleAI::StopAI);
    f.Method("reset", &vx_VehichleAI::reset);
    f.Method("CollisionEnter", &vx_VehichleAI::CollisionEnter);
    f.Method("CollisionExit", &vx_VehichleAI::CollisionExit);
  });
}

}  // namespace furrow
