// A small animator: named bool, float and int parameters; tracks that tween a transform
// between two local poses when a parameter flips; loops (bob, spin, swing, pulse) that run
// while the animator is enabled; inverse-kinematics goals stored for the behaviours that
// use them (they read them back in OnAnimatorIK); and two-bone limbs that reach for the
// goals of the hands and feet after the IK pass.
//
// In content:
//   {"type": "Animator",
//    "parameters": [{"name": "LiftUp", "type": "Bool"}],
//    "tracks": [{"name": "Lift", "target": "hitch", "parameter": "LiftUp", "duration": 0.8,
//                "rotation": true, "from": {"rotation": [0, 0, 0]}, "to": {"rotation": [-25, 0, 0]}}],
//    "loops": [{"target": "arrow", "kind": "Bob", "axis": [0, 1, 0], "amplitude": 0.25,
//               "frequency": 1.2}]}
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace furrow {

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4 };
enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };
// How a track's progress maps to the blend between its two poses.
enum class AnimEase { Linear = 0, SmoothStep = 1, EaseIn = 2, EaseOut = 3 };
enum class AnimLoopKind { Bob = 0, Spin = 1, Swing = 2, Pulse = 3 };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorParameter {
  static constexpr bool kIsRecord = true;
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0.0f;  // bools: non-zero is true; ints: rounded
};

// A local placement; rotation as Euler degrees.
struct AnimPose {
  static constexpr bool kIsRecord = true;
  Vector3 position;
  Vector3 rotation;
  Vector3 scale{1, 1, 1};
};

// Moves `target` from `from` (parameter false / 0) to `to` (true / 1) over `duration`
// seconds, and back when the parameter returns. A float or int parameter sets the wanted
// blend directly, clamped to [0, 1]. Only the channels switched on are written.
struct AnimTrack {
  static constexpr bool kIsRecord = true;
  std::string name;
  Ref<Transform> target;  // none: the animator's own object
  std::string parameter;
  float duration = 0.5f;
  AnimEase ease = AnimEase::SmoothStep;
  bool position = false;
  bool rotation = true;
  bool scale = false;
  AnimPose from;
  AnimPose to;
};

// A repeating motion about the target's pose at the moment the animator was enabled. With a
// parameter it runs only while that parameter is true (non-zero) and settles back otherwise.
struct AnimLoop {
  static constexpr bool kIsRecord = true;
  std::string name;
  Ref<Transform> target;
  AnimLoopKind kind = AnimLoopKind::Bob;
  Vector3 axis{0, 1, 0};   // local axis of the motion
  float amplitude = 0.25f; // Bob: metres; Swing: degrees; Pulse: fraction of the scale
  float frequency = 1.0f;  // cycles (Spin: turns) per second
  float phase = 0.0f;      // fraction of a cycle
  std::string parameter;   // empty: always while enabled
};

// A limb of three joints that reaches for an IK goal: `upper` (shoulder, hip) turns, `lower`
// (elbow, knee; a descendant of upper) turns, `end` (wrist, ankle; a descendant of lower)
// takes the goal's rotation by its rotation weight. The middle joint bends toward `hint`.
// Each frame the limb starts from the bones' authored local rotations, so nothing drifts.
struct AnimLimb {
  static constexpr bool kIsRecord = true;
  AvatarIKGoal goal = AvatarIKGoal::RightHand;
  Ref<Transform> upper;
  Ref<Transform> lower;
  Ref<Transform> end;
  Ref<Transform> hint;  // none: the limb keeps its authored bend
};

class Animator : public Behaviour {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimTrack> tracks;
  std::vector<AnimLoop> loops;
  std::vector<AnimLimb> limbs;
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Calls OnAnimatorIK(0) of the object's other behaviours after each update.
  bool ikPass = false;

  // Parameters. A name that was never declared is added on first write (with a warning);
  // reading one gives false / 0.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // Progress of a track by name, 0 (from) .. 1 (to); -1 when there is no such track.
  float TrackProgress(const std::string& track) const;
  // True while any track is still moving toward its wanted pose.
  bool IsMoving() const;
  // Puts every track at its wanted pose at once.
  void Snap();

  // Inverse-kinematics goals: world placements and weights in [0, 1].
  void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
  void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const;
  Quaternion GetIKRotation(AvatarIKGoal goal) const;
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetLookAtPosition(const Vector3& position) { m_lookAt = position; }
  void SetLookAtWeight(float weight);
  Vector3 GetLookAtPosition() const { return m_lookAt; }
  float GetLookAtWeight() const { return m_lookAtWeight; }

  // Advances by `dt` seconds (the frame update calls it with the frame time).
  void Advance(float dt);
  // Runs the IK pass of the object's other behaviours (when `ikPass`) and then turns the
  // limbs toward their goals; the frame update calls it after Advance.
  void SolveIK();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Value {
    std::string name;
    AnimatorParameterType type;
    float value;
  };
  struct TrackState {
    float t = 0;
    bool applied = false;
  };
  struct LoopState {
    Transform* target = nullptr;  // whose rest pose is held below
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    float time = 0;
    bool moved = false;  // the target is away from its rest pose
  };
  struct LimbState {
    Transform* upper = nullptr;  // whose authored rotations are held below
    Transform* lower = nullptr;
    Transform* end = nullptr;
    Quaternion upperRest, lowerRest, endRest;
  };
  struct Goal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  void EnsureValues() const;
  Value* Find(const std::string& name);
  const Value* Find(const std::string& name) const;
  void Write(const std::string& name, AnimatorParameterType type, float value);
  float Wanted(const AnimTrack& track) const;
  static float WantedFrom(const Value* v);
  // The value named `name`, through `slot`: the index it was found at last time, kept while
  // the name there still matches (-1 before the first look-up).
  const Value* Bound(const std::string& name, int& slot) const;
  Transform* TargetOf(const Ref<Transform>& ref) const;
  void Prepare();
  void Apply(const AnimTrack& track, float t);
  void ApplyLoop(const AnimLoop& loop, LoopState& s);
  void RestoreLoops();

  mutable std::vector<Value> m_values;
  mutable bool m_valuesReady = false;
  mutable size_t m_seenParameters = 0, m_seenTracks = 0, m_seenLoops = 0;
  std::vector<int> m_trackSlots, m_loopSlots;  // see Bound
  std::vector<TrackState> m_tracks;
  std::vector<LoopState> m_loops;
  std::vector<LimbState> m_limbs;
  Goal m_goals[4];
  Vector3 m_lookAt;
  float m_lookAtWeight = 0;
};

// Blend of an eased progress t in [0, 1].
float AnimEaseValue(AnimEase ease, float t);

// Registers Animator and its records with the reflection registry (idempotent).
void RegisterAnimTypes();

}  // namespace furrow
