// Things that move about the farm on their own: a train that runs along its track, stops
// once at the station and leaves; animals that idle and wander between waypoints; props
// that swing or bob on sine and cosine curves; a part that copies one angle of another; and
// an object that switches another one on when it is created.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Animator;

class TrainMovement : public Behaviour {
 public:
  struct TrainPart {
    static constexpr bool kIsRecord = true;
    Ref<Transform> Part;  // one carriage
    int CurruntPoint = 0; // the waypoint it heads for
  };

  std::vector<TrainPart> TrainParts;
  std::vector<Ref<Transform>> waypoints;  // along the track, in order
  float Speed = 10;                       // metres per second
  float delay = 4;                        // seconds of the station stop
  bool isTrainMove = false;
  int Direction = 1;  // 1 runs forward through the waypoints, anything else backward
  // The waypoint whose approach stops the train (4 until a waypoint has been reached).
  int Stationindex = 4;
  bool isStopedTrain = false;  // the station stop has happened

  // Sends the train: it runs in `_Direction` and stops `_delay` seconds at the station.
  void TrainComes(int _Direction, float _delay);
  void StartTrain() { isTrainMove = true; }
  void FixedUpdate() override;

 private:
  void EndOfTrack(int index);
};

// Sends a train now and then: a copy of `train` enters at one end of the track, in file
// behind its first waypoint, while no other train of this timetable is on the track.
// Directions alternate when `alternate` is set. The train's carriages keep the spacing they
// have in the template (lined up behind the first carriage, along its -Z).
class TrainTimetable : public Behaviour {
 public:
  Ref<GameObject> train;                  // the template
  std::vector<Ref<Transform>> waypoints;  // handed to each train
  float firstTrain = 20;  // seconds before the first one
  float interval = 80;    // seconds between one train leaving and the next arriving
  float stationStop = 6;  // seconds each train waits at the station
  int firstDirection = 1;
  bool alternate = true;

  // Sends a train at once (null when the track or the template is missing).
  TrainMovement* Dispatch(int direction);
  TrainMovement* current() const { return m_current.Get(); }
  void Start() override;
  void Update() override;

 private:
  Ref<TrainMovement> m_current;
  float m_wait = 0;
  int m_next = 1;
};

// A farm animal: every 3 seconds, while standing, it picks one of four things to do (three
// ways of idling, or walking to a random waypoint of `WayPointMananger`'s children).
class AnimalController : public Behaviour {
 public:
  Ref<Transform> WayPointMananger;
  std::vector<Ref<Transform>> WayPoints;  // its children, gathered on the first frame
  Ref<Animator> anim;
  float AnimSpeed = 0;  // the animator's "Speed": 0, 1, 2 idle, 3 walks
  int currentwaypoint = 0;
  float Delaytime = 3;  // seconds to the next decision
  bool isMove = false;
  // How far the animal turns per second while it walks (it turns toward its waypoint
  // instead of snapping round).
  float turnSpeed = 220;

  // Uniform random whole number from lo to hi, both included. Tests replace it; null uses
  // a generator with a fixed seed, so headless runs repeat.
  static std::function<int(int lo, int hi)> RandomRange;

  // Picks what to do next.
  void Decision();
  void Update() override;
  // Meeting another animal (a collider tagged "Cow") stops the walk and asks again.
  void OnTriggerEnter(Collider* other) override;

 private:
  bool m_gathered = false;
};

// The animation side of an animal: one bool of `anim` per value of its "Speed" parameter
// (rounded), so that tracks and loops can follow idle and walking states. `states[i]` is set
// while the parameter reads i and cleared otherwise (an empty name sets nothing).
class AnimalGait : public Behaviour {
 public:
  Ref<Animator> anim;
  std::string parameter = "Speed";
  std::vector<std::string> states;
  void Update() override;

 private:
  int m_shown = -1;
};

// A prop that swings along each axis on a cosine about where it stood on its first frame:
// position.a = start.a + distance.a * cos(t * frequency.a), t the game time.
class PingPongMovement : public Behaviour {
 public:
  enum class MoveSpace { World = 0, Local = 1 };  // Local: in the parent's space
  Vector3 distance;
  Vector3 frequency;
  MoveSpace space = MoveSpace::World;

  // The position at game time `t` (after the first frame has recorded the start).
  Vector3 PositionAt(float t) const;
  void Update() override;

 private:
  Vector3 m_start;
  bool m_started = false;
};

// A prop that moves and turns on sine (flag set) or cosine curves about its start placement.
class TrignometricMovement : public Behaviour {
 public:
  bool CheckForSin_X_Move = false, CheckForSin_Y_Move = false, CheckForSin_Z_Move = false;
  Vector3 MovementDistance, MovementFrequency;
  bool CheckForSin_X_Rotate = false, CheckForSin_Y_Rotate = false, CheckForSin_Z_Rotate = false;
  Vector3 RoationAngle, RotationFrequency;  // degrees; the curve's argument in radians
  Vector3 StartingPosition, Startingrotation;

  // World position and Euler angles at game time `t`.
  Vector3 PositionAt(float t) const;
  Vector3 EulerAt(float t) const;
  void Start() override;
  void Update() override;
};

// Copies one local angle of `Target`: x if `X`, else y if `Y`, else z if `Z`.
class FollowAngle : public Behaviour {
 public:
  Ref<Transform> Target;
  bool X = false, Y = false, Z = false;
  void Update() override;
};

// Switches `Target` on when its own object is created.
class Activator : public Behaviour {
 public:
  Ref<GameObject> Target;
  void Awake() override;
};

// Registers the movers above with reflection.
void RegisterAmbientMoverTypes();

}  // namespace furrow
