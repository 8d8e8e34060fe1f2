/*
 * Turns named parameter values into local poses, once per frame. Update first runs Advance, which
 * takes in new declarations, moves the tracks and then the loops, so a loop wins over a track that
 * writes the same channel. SolveIK follows, because limbs reach for world-space goals and need
 * their parents already in place. Values sit in one list that only grows, and the state of tracks,
 * loops and limbs is matched to the public lists by index. Loops and limbs start each frame from a
 * stored rest pose, not from the last result.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/anim/two_bone.h"
#include "engine/core/log.h"

namespace furrow {

float AnimEaseValue(AnimEase ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case AnimEase::Linear: return t;
    case AnimEase::SmoothStep: return t * t * (3.0f - 2.0f * t);
    case AnimEase::EaseIn: return t * t;
    case AnimEase::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
  }
  return t;
}

// --- parameters ---

void Animator::EnsureValues() const {
  // Declarations may grow after the first look-up (code that builds an animator); new ones
  // are taken in with their defaults, values already set stay.
  if (m_valuesReady && m_seenParameters == parameters.size() && m_seenTracks == tracks.size() &&
      m_seenLoops == loops.size())
    return;
  // The list lengths are the only sign of change, so a name edited in place does not trigger
  // another pass.
  m_valuesReady = true;
  m_seenParameters = parameters.size();
  m_seenTracks = tracks.size();
  m_seenLoops = loops.size();
  auto known = [this](const std::string& n) {
    for (auto& v : m_values)
      if (v.name == n) return true;
    return false;
  };
  for (const AnimatorParameter& p : parameters) {
    // Keeps names unique, which Bound relies on. With duplicate declarations the first one wins.
    if (p.name.empty() || known(p.name)) continue;
    float v = Mathf::IsFinite(p.defaultValue) ? p.defaultValue : 0.0f;
    if (p.type == AnimatorParameterType::Bool) v = v != 0.0f ? 1.0f : 0.0f;
    if (p.type == AnimatorParameterType::Int) v = std::nearbyint(v);
    m_values.push_back({p.name, p.type, v});
  }
  // A parameter that a track or loop names but nobody declared is a bool at false.
  auto declare = [&](const std::string& n) {
    if (!n.empty() && !known(n)) m_values.push_back({n, AnimatorParameterType::Bool, 0.0f});
  };
  // Runs after the declared parameters, so a declared type takes precedence over the implied bool.
  for (const AnimTrack& t : tracks) declare(t.parameter);
  for (const AnimLoop& l : loops) declare(l.parameter);
}

// The pointer leads into m_values and holds only until the next value is added.
Animator::Value* Animator::Find(const std::string& name) {
  EnsureValues();
  for (auto& v : m_values)
    if (v.name == name) return &v;
  return nullptr;
}

const Animator::Value* Animator::Find(const std::string& name) const {
  EnsureValues();
  for (auto& v : m_values)
    if (v.name == name) return &v;
  return nullptr;
}

// An existing value keeps its own type whatever setter is used: writing 0.7 to a bool or an int
// stores 1.
void Animator::Write(const std::string& name, AnimatorParameterType type, float value) {
  if (!Mathf::IsFinite(value)) {
    Log::Warning("Animator on \"" + gameObject()->name + "\": parameter \"" + name + "\" refused a non-finite value");
    return;
  }
  if (Value* v = Find(name)) {
    if (v->type == AnimatorParameterType::Bool) value = value != 0.0f ? 1.0f : 0.0f;
    else if (v->type == AnimatorParameterType::Int) value = std::nearbyint(value);
    v->value = value;
    return;
  }
  Log::Warning("Animator on \"" + gameObject()->name + "\": parameter \"" + name + "\" does not exist; adding it");
  m_values.push_back({name, type, value});
}

void Animator::SetBool(const std::string& name, bool value) { Write(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f); }
bool Animator::GetBool(const std::string& name) const {
  const Value* v = Find(name);
  return v && v->value != 0.0f;
}
void Animator::SetFloat(const std::string& name, float value) { Write(name, AnimatorParameterType::Float, value); }
float Animator::GetFloat(const std::string& name) const {
  const Value* v = Find(name);
  return v ? v->value : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  Write(name, AnimatorParameterType::Int, static_cast<float>(value));
}
// The cast drops the fraction, so a float parameter at 1.9 reads as 1, whereas writing 1.9 to an
// int parameter stores 2.
int Animator::GetInteger(const std::string& name) const {
  const Value* v = Find(name);
  return v ? static_cast<int>(v->value) : 0;
}
bool Animator::HasParameter(const std::string& name) const { return Find(name) != nullptr; }

// --- tracks and loops ---

Transform* Animator::TargetOf(const Ref<Transform>& ref) const {
  // Only a reference that was never set falls back to the own transform; otherwise losing a target
  // would make the track or loop move the animator's own object.
  if (ref.Control()) return ref.Get();  // set, possibly destroyed since
  return transform();
}

// No value means 0, so a track without a parameter rests at its from pose.
float Animator::WantedFrom(const Value* v) {
  if (!v) return 0.0f;
  if (v->type == AnimatorParameterType::Bool) return v->value != 0.0f ? 1.0f : 0.0f;
  return Mathf::Clamp01(v->value);
}

float Animator::Wanted(const AnimTrack& track) const { return WantedFrom(Find(track.parameter)); }

const Animator::Value* Animator::Bound(const std::string& name, int& slot) const {
  // Names are unique among the values and values are never removed, so a match is the one.
  const size_t i = static_cast<size_t>(slot);
  if (slot >= 0 && i < m_values.size() && m_values[i].name == name) return &m_values[i];
  const Value* v = Find(name);
  // An index is kept rather than a pointer because it stays good when the vector reallocates.
  slot = v ? static_cast<int>(v - m_values.data()) : -1;
  return v;
}

void Animator::Prepare() {
  EnsureValues();
  m_tracks.resize(tracks.size());
  m_trackSlots.resize(tracks.size(), -1);
  m_loopSlots.resize(loops.size(), -1);
  if (m_loops.size() != loops.size()) m_loops.resize(loops.size());
  for (size_t i = 0; i < loops.size(); ++i) {
    LoopState& s = m_loops[i];
    Transform* t = TargetOf(loops[i].target);
    // The rest pose is taken when a target is first seen or changes, before this pass moves
    // anything. Later calls keep it, since by then the loop itself may have displaced the target.
    if (t != s.target) {
      s = LoopState{};
      s.target = t;
      if (t) {
        s.position = t->localPosition();
        s.rotation = t->localRotation();
        s.scale = t->localScale();
      }
    }
  }
}

void Animator::Apply(const AnimTrack& track, float t) {
  Transform* target = TargetOf(track.target);
  if (!target) return;
  float e = AnimEaseValue(track.ease, t);
  // The eased value already lies in 0 to 1, so the blend needs no clamp of its own.
  if (track.position) target->set_localPosition(Vector3::LerpUnclamped(track.from.position, track.to.position, e));
  if (track.rotation)
    target->set_localRotation(Quaternion::Slerp(Quaternion::Euler(track.from.rotation), Quaternion::Euler(track.to.rotation), e));
  if (track.scale) target->set_localScale(Vector3::LerpUnclamped(track.from.scale, track.to.scale, e));
}

void Animator::ApplyLoop(const AnimLoop& loop, LoopState& s) {
  Transform* t = s.target;
  if (!t) return;
  // With frequency 2, phase 0 and time 0.125 this is 0.25 cycles, where the sine peaks at 1 and
  // Bob is a full amplitude from rest.
  float cycles = loop.frequency * s.time + loop.phase;
  float wave = std::sin(2.0f * Mathf::PI * cycles);
  Vector3 axis = loop.axis.SqrMagnitude() > 1e-12f ? loop.axis.Normalized() : Vector3::up();
  switch (loop.kind) {
    case AnimLoopKind::Bob: t->set_localPosition(s.position + axis * (loop.amplitude * wave)); break;
    case AnimLoopKind::Spin:
      // Spin ignores the amplitude; 2.25 cycles wrap to a quarter turn, 90 degrees.
      t->set_localRotation(s.rotation * Quaternion::AngleAxis(360.0f * Mathf::Repeat(cycles, 1.0f), axis));
      break;
    case AnimLoopKind::Swing: t->set_localRotation(s.rotation * Quaternion::AngleAxis(loop.amplitude * wave, axis)); break;
    case AnimLoopKind::Pulse: t->set_localScale(s.scale * (1.0f + loop.amplitude * wave)); break;
  }
  s.moved = true;
}

void Animator::RestoreLoops() {
  for (size_t i = 0; i < m_loops.size() && i < loops.size(); ++i) {
    LoopState& s = m_loops[i];
    // Resolving the reference again confirms that the stored raw pointer is still the loop's
    // target before anything is written through it.
    if (!s.moved || !s.target || TargetOf(loops[i].target) != s.target) continue;
    switch (loops[i].kind) {
      case AnimLoopKind::Bob: s.target->set_localPosition(s.position); break;
      case AnimLoopKind::Spin:
      case AnimLoopKind::Swing: s.target->set_localRotation(s.rotation); break;
      case AnimLoopKind::Pulse: s.target->set_localScale(s.scale); break;
    }
    s.moved = false;
    s.time = 0;
  }
}

void Animator::Advance(float dt) {
  // Zero passes on purpose: OnEnable uses it to pose everything without letting time run.
  if (!Mathf::IsFinite(dt) || dt < 0.0f) return;
  dt *= Mathf::IsFinite(speed) ? Mathf::Max(speed, 0.0f) : 0.0f;
  Prepare();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const AnimTrack& track = tracks[i];
    TrackState& s = m_tracks[i];
    float wanted = WantedFrom(Bound(track.parameter, m_trackSlots[i]));
    // The first pass jumps straight to the wanted pose, so an object does not play its tracks when
    // it appears.
    if (!s.applied) {
      s.t = wanted;
      s.applied = true;
      Apply(track, s.t);
      continue;
    }
    // A track that has arrived writes nothing, which leaves its target free for other code.
    if (s.t == wanted) continue;
    // A duration of 0.8 with dt 0.02 gives steps of 0.025, so 40 for the full way. Without a
    // usable duration the rate of 1 spans the whole range in one call.
    float rate = track.duration > 0.0f && Mathf::IsFinite(track.duration) ? dt / track.duration : 1.0f;
    s.t = Mathf::MoveTowards(s.t, wanted, rate);
    Apply(track, s.t);
  }
  for (size_t i = 0; i < loops.size(); ++i) {
    const AnimLoop& loop = loops[i];
    LoopState& s = m_loops[i];
    const Value* condition = loop.parameter.empty() ? nullptr : Bound(loop.parameter, m_loopSlots[i]);
    // Any non-zero value runs the loop at full strength; unlike a track, it is not scaled by a
    // float parameter.
    bool running = loop.parameter.empty() || (condition && condition->value != 0.0f);
    if (!running) {
      if (s.moved && s.target) {
        // Settle back to rest when the condition ends.
        if (loop.kind == AnimLoopKind::Bob) s.target->set_localPosition(s.position);
        else if (loop.kind == AnimLoopKind::Pulse) s.target->set_localScale(s.scale);
        else s.target->set_localRotation(s.rotation);
        s.moved = false;
      }
      s.time = 0;
      continue;
    }
    s.time += dt;
    // Wrapping to one period, 0.5 seconds at frequency 2, keeps the time small and precise in long
    // sessions. The guard avoids dividing by zero.
    if (loop.frequency > 0.0f && Mathf::IsFinite(loop.frequency)) s.time = Mathf::Repeat(s.time, 1.0f / loop.frequency);
    ApplyLoop(loop, s);
  }
}

// Gives the progress before easing. A track not yet applied reports its wanted value, since that
// is where its first pass will put it.
float Animator::TrackProgress(const std::string& track) const {
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].name == track) return i < m_tracks.size() && m_tracks[i].applied ? m_tracks[i].t : Wanted(tracks[i]);
  return -1.0f;
}

bool Animator::IsMoving() const {
  for (size_t i = 0; i < tracks.size() && i < m_tracks.size(); ++i)
    if (m_tracks[i].applied && m_tracks[i].t != Wanted(tracks[i])) return true;
  return false;
}

// Writes every track even if its progress is unchanged, and leaves the loops alone.
void Animator::Snap() {
  Prepare();
  for (size_t i = 0; i < tracks.size(); ++i) {
    m_tracks[i].t = Wanted(tracks[i]);
    m_tracks[i].applied = true;
    Apply(tracks[i], m_tracks[i].t);
  }
}

void Animator::OnEnable() {
  Prepare();
  Advance(0.0f);  // tracks take the pose of their parameter at once
}

// Only loops go back to rest; tracks and limbs stay as they were last posed.
void Animator::OnDisable() { RestoreLoops(); }

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
  SolveIK();
}

void Animator::SolveIK() {
  // The callbacks run before the limbs so that goals set in them take effect in the same frame.
  if (ikPass)
    for (auto& c : gameObject()->Components()) {
      auto* b = ComponentAs<Behaviour>(c.get());
      if (b && b != this && b->isActiveAndEnabled()) b->OnAnimatorIK(0);
    }
  if (limbs.empty()) return;
  m_limbs.resize(limbs.size());
  for (size_t i = 0; i < limbs.size(); ++i) {
    const AnimLimb& limb = limbs[i];
    LimbState& s = m_limbs[i];
    Transform* upper = limb.upper.Get();
    Transform* lower = limb.lower.Get();
    Transform* end = limb.end.Get();
    if (!upper || !lower || !end) continue;
    // New bones have their current local rotations stored as the rest pose, before the limb is
    // first turned.
    if (s.upper != upper || s.lower != lower || s.end != end) {
      s = {upper, lower, end, upper->localRotation(), lower->localRotation(), end->localRotation()};
    }
    // Back to the authored pose, then reach from there.
    upper->set_localRotation(s.upperRest);
    // This reset happens even at zero weight, so a track or loop that rotates one of these joints
    // is overridden here.
    lower->set_localRotation(s.lowerRest);
    end->set_localRotation(s.endRest);
    const Goal& g = m_goals[static_cast<int>(limb.goal) & 3];
    if (g.positionWeight > 0) {
      const Transform* hint = limb.hint.Get();
      // Without a hint the middle joint's position, read after the reset, keeps the authored bend.
      ApplyTwoBone(upper, lower, end, g.position, hint ? hint->position() : lower->position(), g.positionWeight);
    }
    // Comes after the reach, because turning the upper joints also changes the end's world
    // rotation.
    if (g.rotationWeight > 0) end->set_rotation(Quaternion::Slerp(end->rotation(), g.rotation, g.rotationWeight));
  }
}

// --- inverse kinematics goals ---

namespace {
// Setters and getters share this mapping, so an out-of-range goal reads back what was written to
// it, in slot 0.
int GoalIndex(AvatarIKGoal g) {
  int i = static_cast<int>(g);
  return i < 0 || i > 3 ? 0 : i;
}
float Weight(float w) { return Mathf::IsFinite(w) ? Mathf::Clamp01(w) : 0.0f; }
}  // namespace

// A non-finite position is dropped and the previous goal stays in force.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& p) {
  if (p.IsFinite()) m_goals[GoalIndex(goal)].position = p;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& r) {
  if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w))
    m_goals[GoalIndex(goal)].rotation = r;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) { m_goals[GoalIndex(goal)].positionWeight = Weight(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) { m_goals[GoalIndex(goal)].rotationWeight = Weight(w); }
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].rotationWeight; }
void Animator::SetLookAtWeight(float w) { m_lookAtWeight = Weight(w); }

}  // namespace furrow
