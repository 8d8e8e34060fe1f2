/*
 * Drives the moving scenery: a train on a timetable, wandering animals, wave and angle movers, and
 * a switch that turns an object on. TrainTimetable clones a train, gives it the waypoints and a
 * heading, then starts it; TrainMovement steps its parts along the track, halts once and destroys
 * its object at the far end, which lets the timetable count down again. AnimalController picks
 * random speeds and goals and passes the speed to an Animator, whose float parameter AnimalGait
 * can turn into one bool per state. Registration at the end exposes fields and methods by name.
 */
#include "game/world/ambient_movers.h"

#include <cmath>
#include <random>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/templates.h"

namespace furrow {

namespace {
// Gives null for an index outside the list, so callers check one pointer instead of testing the
// range themselves.
Transform* At(const std::vector<Ref<Transform>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].Get();
}

// Turns `t` to look at `target` when there is somewhere to look.
void Face(Transform* t, const Vector3& target) {
  // The squared length is compared, so 1e-8 means a distance of 0.0001. Closer than that there is
  // no usable direction, and the old rotation stays.
  if ((target - t->position()).SqrMagnitude() > 1e-8f) t->LookAt(target, Vector3::up());
}
}  // namespace

// ---------------------------------------------------------------- train

void TrainMovement::TrainComes(int _Direction, float _delay) {
  // Clearing isStopedTrain re-arms the station halt for this run. Waypoints and part indices are
  // not touched here, so Dispatch sets them first.
  Direction = _Direction;
  delay = _delay;
  isTrainMove = true;
  isStopedTrain = false;
}

// Called from inside the loop over TrainParts, so the caller returns straight afterwards and moves
// no further part of a train that is being destroyed.
void TrainMovement::EndOfTrack(int index) {
  isTrainMove = false;
  for (TrainPart& p : TrainParts) p.CurruntPoint = index;
  Object::Destroy(gameObject());
}

// Each part follows the waypoints by its own index, so carriages bend round the track one after
// another. The first part to reach the station index or the track's end decides for the whole
// train.
void TrainMovement::FixedUpdate() {
  if (!isTrainMove || waypoints.empty()) return;
  const int last = static_cast<int>(waypoints.size()) - 1;
  const float step = Speed * Time::deltaTime();
  for (TrainPart& p : TrainParts) {
    Transform* car = p.Part.Get();
    if (!car) continue;
    // A carriage set to head for a waypoint the track does not have heads for the nearest end.
    p.CurruntPoint = Mathf::Clamp(p.CurruntPoint, 0, last);
    Transform* goal = At(waypoints, p.CurruntPoint);
    // Within 1 unit counts as arrived. The index then moves on, and the goal is read again below
    // so that this same step already heads for the new waypoint.
    if (goal && Vector3::Distance(car->position(), goal->position()) < 1.0f) {
      if (Direction == 1) {
        // The halt is tested against the waypoint being headed for, not the one reached. With 8
        // waypoints, a forward train halts on turning from 4 towards 5, and a backward one on
        // turning from 4 towards 3, so both stop near waypoint 4.
        Stationindex = 5;
        ++p.CurruntPoint;
        if (p.CurruntPoint > last) {
          // Reached only by a part that was already heading for the last waypoint: it jumps to the
          // first one. A part that advances to the last index ends the run instead, so the train
          // goes as it nears the waypoint before the end.
          p.CurruntPoint = 0;
          if (Transform* first = At(waypoints, 0)) car->set_position(first->position());
        } else if (p.CurruntPoint == last) {
          EndOfTrack(last);
          return;
        }
      } else {
        --p.CurruntPoint;
        Stationindex = 3;
        // The mirror case: a part already heading for waypoint 0 jumps to the far end, while
        // stepping down from 1 to 0 ends the run.
        if (p.CurruntPoint < 0) {
          p.CurruntPoint = last;
          if (Transform* end = At(waypoints, last)) car->set_position(end->position());
        } else if (p.CurruntPoint == 0) {
          EndOfTrack(0);
          return;
        }
      }
      goal = At(waypoints, p.CurruntPoint);
    }
    if (goal) {
      const Vector3 to = goal->position();
      car->set_position(Vector3::MoveTowards(car->position(), to, step));
      Face(car, to);
    }
    // The part's index still equals Stationindex after the halt, so isStopedTrain has to be set or
    // the same waypoint would stop the train again. Parts later in the list skip their move in
    // this step.
    if (p.CurruntPoint == Stationindex && !isStopedTrain) {
      // The whole train halts together at the platform.
      isTrainMove = false;
      isStopedTrain = true;
      Invoke([this] { StartTrain(); }, delay);
      return;
    }
  }
}

// Any firstDirection other than 1 becomes -1, so flipping the sign in Update has just two values
// to deal with.
void TrainTimetable::Start() {
  m_wait = firstTrain;
  m_next = firstDirection == 1 ? 1 : -1;
}

// The countdown stands still while a train is running, so interval is the gap after one train has
// gone, not the time between departures. If Dispatch yields nothing, the next try comes a full
// interval later, and the direction still flips when alternate is set.
void TrainTimetable::Update() {
  if (m_current.Get()) return;
  m_wait -= Time::deltaTime();
  if (m_wait > 0) return;
  m_wait = interval;
  Dispatch(m_next);
  if (alternate) m_next = m_next == 1 ? -1 : 1;
}

// Returns null when there is no prefab, too short a track, an empty end waypoint or no
// TrainMovement in the copy; in that last case the copy is destroyed again.
TrainMovement* TrainTimetable::Dispatch(int direction) {
  const int n = static_cast<int>(waypoints.size());
  if (!train || n < 3) return nullptr;
  // The train enters between the track's end and the next waypoint in, heading inward.
  const bool forward = direction == 1;
  // With 8 waypoints, a forward train enters between 0 and 1 heading for 1, and a backward one
  // between 7 and 6 heading for 6. At least 3 are needed so that a waypoint lies between the ends.
  const int entry = forward ? 1 : n - 2;
  Transform* end = At(waypoints, forward ? 0 : n - 1);
  Transform* in = At(waypoints, entry);
  if (!end || !in) return nullptr;
  GameObject* copy = Instantiate(train.Get(), transform());
  if (!copy) return nullptr;
  TrainMovement* tm = copy->GetComponentInChildren<TrainMovement>();
  if (!tm) {
    Object::Destroy(copy);
    return nullptr;
  }
  const Vector3 back = (end->position() - in->position()).Normalized();
  Transform* root = copy->transform();
  // 1.5 units is more than the 1 unit arrival distance in FixedUpdate, so a part sitting at the
  // root does not count as having arrived on its first step.
  root->set_position(in->position() + back * 1.5f);
  Face(root, in->position());
  tm->waypoints = waypoints;
  for (TrainMovement::TrainPart& p : tm->TrainParts) {
    p.CurruntPoint = entry;
    if (Transform* car = p.Part.Get()) Face(car, in->position());
  }
  // Comes last because it sets the train moving, by which time the waypoints, indices and facings
  // are in place.
  tm->TrainComes(direction, stationStop);
  m_current = Ref<TrainMovement>(tm);
  return tm;
}

// ---------------------------------------------------------------- animals

std::function<int(int, int)> AnimalController::RandomRange;

// Draws 0 to 3, both ends included, as the new AnimSpeed; only 3 starts a walk. RandomRange, when
// set, replaces the generator and its result is clamped. Otherwise all animals share one generator
// with a fixed seed, so a run repeats the same sequence of draws.
void AnimalController::Decision() {
  auto pick = [](int lo, int hi) {
    if (RandomRange) return Mathf::Clamp(RandomRange(lo, hi), lo, hi);
    static std::mt19937 generator(20241);
    return std::uniform_int_distribution<int>(lo, hi)(generator);
  };
  const int d = pick(0, 3);
  AnimSpeed = static_cast<float>(d);
  // The empty check also keeps the range valid, since no waypoints would make its upper bound -1.
  if (d == 3 && !WayPoints.empty()) {
    currentwaypoint = pick(0, static_cast<int>(WayPoints.size()) - 1);
    isMove = true;
  }
}

void AnimalController::Update() {
  Transform* manager = WayPointMananger.Get();
  if (!manager) return;
  // The children are gathered once, on the first update that has a manager. Waypoints added under
  // it later are not picked up.
  if (!m_gathered) {
    m_gathered = true;
    WayPoints.clear();
    for (Transform* child : manager->Children()) WayPoints.emplace_back(child);
  }
  // Runs before the movement and the decision below, so a speed changed there reaches the Animator
  // on the next update.
  if (Animator* a = anim.Get()) a->SetFloat("Speed", AnimSpeed);
  const float dt = Time::deltaTime();
  if (isMove) {
    Transform* goal = At(WayPoints, currentwaypoint);
    Transform* self = transform();
    if (goal && Vector3::Distance(self->position(), goal->position()) > 0.5f) {
      const Vector3 to = goal->position();
      self->set_position(Vector3::MoveTowards(self->position(), to, 2.0f * dt));
      // Height is dropped so the animal turns without tilting on a slope. The length check skips
      // the turn when the goal is straight above or below, where no heading exists.
      Vector3 flat{to.x - self->position().x, 0, to.z - self->position().z};
      if (flat.SqrMagnitude() > 1e-6f)
        self->set_rotation(Quaternion::RotateTowards(self->rotation(), Quaternion::LookRotation(flat), turnSpeed * dt));
    } else {
      AnimSpeed = 0;
      isMove = false;
    }
  }
  // The timer also runs during a walk and restarts without a decision, so the pause after arriving
  // lasts anything up to 3 seconds.
  Delaytime -= dt;
  if (Delaytime <= 0) {
    Delaytime = 3;
    if (!isMove) Decision();
  }
}

void AnimalController::OnTriggerEnter(Collider* other) {
  if (!other || !other->CompareTag("Cow")) return;
  // Decision can set isMove but does not clear it, so the current walk has to be cancelled first.
  // The new draw may start another walk at once.
  isMove = false;
  AnimSpeed = 0;
  Decision();
}

void AnimalGait::Update() {
  Animator* a = anim.Get();
  if (!a) return;
  // Rounds to the nearest whole number, so 2.6 selects states[3]. A value with no matching entry
  // turns every named state off.
  const int now = static_cast<int>(std::lround(a->GetFloat(parameter)));
  // The bools are written only when the rounded value changes, not on every update.
  if (now == m_shown) return;
  m_shown = now;
  for (size_t i = 0; i < states.size(); ++i)
    if (!states[i].empty()) a->SetBool(states[i], static_cast<int>(i) == now);
}

// ---------------------------------------------------------------- curve movers

Vector3 PingPongMovement::PositionAt(float t) const {
  // Cosine starts at 1, so at time 0 the object is at m_start plus distance, not at m_start. A
  // start of 5 and a distance of 2 swing between 7 and 3. Frequency is in radians per second, so 1
  // takes about 6.28 seconds per cycle.
  return {m_start.x + distance.x * std::cos(t * frequency.x), m_start.y + distance.y * std::cos(t * frequency.y),
          m_start.z + distance.z * std::cos(t * frequency.z)};
}

void PingPongMovement::Update() {
  Transform* t = transform();
  const bool local = space == MoveSpace::Local;
  // The centre is read on the first update, in the same space that is written below. The position
  // is then worked out from time alone, so it does not drift, and moves made by other code are
  // overwritten.
  if (!m_started) {
    m_started = true;
    m_start = local ? t->localPosition() : t->position();
  }
  const Vector3 p = PositionAt(Time::time());
  if (local) {
    t->set_localPosition(p);
  } else {
    t->set_position(p);
  }
}

namespace {
float Curve(bool sine, float x) { return sine ? std::sin(x) : std::cos(x); }
}  // namespace

// Sine begins at the starting position and cosine at the full offset, chosen per axis. At
// frequency 0, sine leaves the axis still while cosine holds it at the full distance.
Vector3 TrignometricMovement::PositionAt(float t) const {
  return {StartingPosition.x + MovementDistance.x * Curve(CheckForSin_X_Move, t * MovementFrequency.x),
          StartingPosition.y + MovementDistance.y * Curve(CheckForSin_Y_Move, t * MovementFrequency.y),
          StartingPosition.z + MovementDistance.z * Curve(CheckForSin_Z_Move, t * MovementFrequency.z)};
}

Vector3 TrignometricMovement::EulerAt(float t) const {
  return {Startingrotation.x + RoationAngle.x * Curve(CheckForSin_X_Rotate, t * RotationFrequency.x),
          Startingrotation.y + RoationAngle.y * Curve(CheckForSin_Y_Rotate, t * RotationFrequency.y),
          Startingrotation.z + RoationAngle.z * Curve(CheckForSin_Z_Rotate, t * RotationFrequency.z)};
}

// The world pose taken here is the centre of both swings, so it must be read before the first
// Update overwrites it.
void TrignometricMovement::Start() {
  StartingPosition = transform()->position();
  Startingrotation = transform()->eulerAngles();
}

void TrignometricMovement::Update() {
  const float t = Time::time();
  transform()->SetPositionAndRotation(PositionAt(t), Quaternion::Euler(EulerAt(t)));
}

// Copies one axis at most: X wins over Y, and Y over Z, when several are set. The other two local
// angles keep their values.
void FollowAngle::Update() {
  Transform* target = Target.Get();
  if (!target) return;
  Vector3 e = transform()->localEulerAngles();
  const Vector3 from = target->localEulerAngles();
  if (X) {
    e.x = from.x;
  } else if (Y) {
    e.y = from.y;
  } else if (Z) {
    e.z = from.z;
  }
  transform()->set_localEulerAngles(e);
}

void Activator::Awake() {
  if (GameObject* g = Target.Get()) g->SetActive(true);
}

// The strings are the names by which these types and members are looked up, odd spellings
// included, so renaming a C++ member does not require changing them. Working state such as m_wait,
// m_current and m_start is left out.
void RegisterAmbientMoverTypes() {
  Reflect::Record<TrainMovement::TrainPart>("TrainMovement.TrainPart", [](auto& f) {
    f.Field("Part", &TrainMovement::TrainPart::Part);
    f.Field("CurruntPoint", &TrainMovement::TrainPart::CurruntPoint);
  });
  Reflect::Component<TrainMovement>("TrainMovement", [](auto& f) {
    f.Field("TrainParts", &TrainMovement::TrainParts);
    f.Field("waypoints", &TrainMovement::waypoints);
    f.Field("Speed", &TrainMovement::Speed);
    f.Field("delay", &TrainMovement::delay);
    f.Field("isTrainMove", &TrainMovement::isTrainMove);
    f.Field("Direction", &TrainMovement::Direction);
    f.Field("Stationindex", &TrainMovement::Stationindex);
    f.Field("isStopedTrain", &TrainMovement::isStopedTrain);
    f.Method("StartTrain", &TrainMovement::StartTrain);
  });
  Reflect::Component<TrainTimetable>("TrainTimetable", [](auto& f) {
    f.Field("train", &TrainTimetable::train);
    f.Field("waypoints", &TrainTimetable::waypoints);
    f.Field("firstTrain", &TrainTimetable::firstTrain);
    f.Field("interval", &TrainTimetable::interval);
    f.Field("stationStop", &TrainTimetable::stationStop);
    f.Field("firstDirection", &TrainTimetable::firstDirection);
    f.Field("alternate", &TrainTimetable::alternate);
  });
  Reflect::Component<AnimalController>("AnimalController", [](auto& f) {
    f.Field("WayPointMananger", &AnimalController::WayPointMananger);
    f.Field("anim", &AnimalController::anim);
    f.Field("AnimSpeed", &AnimalController::AnimSpeed);
    f.Field("currentwaypoint", &AnimalController::currentwaypoint);
    f.Field("Delaytime", &AnimalController::Delaytime);
    f.Field("isMove", &AnimalController::isMove);
    f.Field("turnSpeed", &AnimalController::turnSpeed);
    f.Method("Decision", &AnimalController::Decision);
  });
  Reflect::Component<AnimalGait>("AnimalGait", [](auto& f) {
    f.Field("anim", &AnimalGait::anim);
    f.Field("parameter", &AnimalGait::parameter);
    f.Field("states", &AnimalGait::states);
  });
  // The numbers have to match the MoveSpace enumerators, because the names are mapped to them by
  // value.
  Reflect::Enum<PingPongMovement::MoveSpace>("PingPongMovement.Space", {{"World", 0}, {"Local", 1}});
  Reflect::Component<PingPongMovement>("PingPongMovement", [](auto& f) {
    f.Field("distance", &PingPongMovement::distance);
    f.Field("frequency", &PingPongMovement::frequency);
    f.Field("space", &PingPongMovement::space);
  });
  Reflect::Component<TrignometricMovement>("TrignometricMovement", [](auto& f) {
    f.Field("CheckForSin_X_Move", &TrignometricMovement::CheckForSin_X_Move);
    f.Field("CheckForSin_Y_Move", &TrignometricMovement::CheckForSin_Y_Move);
    f.Field("CheckForSin_Z_Move", &TrignometricMovement::CheckForSin_Z_Move);
    f.Field("MovementDistance", &TrignometricMovement::MovementDistance);
    f.Field("MovementFrequency", &TrignometricMovement::MovementFrequency);
    f.Field("CheckForSin_X_Rotate", &TrignometricMovement::CheckForSin_X_Rotate);
    f.Field("CheckForSin_Y_Rotate", &TrignometricMovement::CheckForSin_Y_Rotate);
    f.Field("CheckForSin_Z_Rotate", &TrignometricMovement::CheckForSin_Z_Rotate);
    f.Field("RoationAngle", &TrignometricMovement::RoationAngle);
    f.Field("RotationFrequency", &TrignometricMovement::RotationFrequency);
  });
  Reflect::Component<FollowAngle>("FollowAngle", [](auto& f) {
    f.Field("Target", &FollowAngle::Target);
    f.Field("X", &FollowAngle::X);
    f.Field("Y", &FollowAngle::Y);
    f.Field("Z", &FollowAngle::Z);
  });
  Reflect::Component<Activator>("Activator", [](auto& f) { f.Field("Target", &Activator::Target); });
}

}  // namespace furrow
