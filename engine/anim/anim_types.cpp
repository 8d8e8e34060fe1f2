// The animator's registration: its fields, records and enumerations for content.
#include "engine/anim/animator.h"
#include "engine/reflect/registry.h"

namespace furrow {

// Ties the names that content uses to enumeration values and member pointers. A member can be
// renamed freely as long as its string stays; changing a string changes the key that content must
// write.
void RegisterAnimTypes() {
  // The numbers repeat the enum in the header, gaps included, so they are not positions in the
  // list and both places must change together.
  Reflect::Enum<AnimatorParameterType>("AnimatorParameterType", {{"Float", 1}, {"Int", 3}, {"Bool", 4}});
  Reflect::Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", 0}, {"UnscaledTime", 2}});
  Reflect::Enum<AnimEase>("AnimEase", {{"Linear", 0}, {"SmoothStep", 1}, {"EaseIn", 2}, {"EaseOut", 3}});
  Reflect::Enum<AnimLoopKind>("AnimLoopKind", {{"Bob", 0}, {"Spin", 1}, {"Swing", 2}, {"Pulse", 3}});
  Reflect::Record<AnimatorParameter>("AnimatorParameter", [](auto& f) {
    f.Field("name", &AnimatorParameter::name);
    f.Field("type", &AnimatorParameter::type);
    f.Field("defaultValue", &AnimatorParameter::defaultValue);
  });
  Reflect::Record<AnimPose>("AnimPose", [](auto& f) {
    f.Field("position", &AnimPose::position);
    f.Field("rotation", &AnimPose::rotation);
    f.Field("scale", &AnimPose::scale);
  });
  // The three flags pick the channels that Apply writes; from and to are whole AnimPose records,
  // so a channel switched off can stay unset in both.
  Reflect::Record<AnimTrack>("AnimTrack", [](auto& f) {
    f.Field("name", &AnimTrack::name);
    f.Field("target", &AnimTrack::target);
    f.Field("parameter", &AnimTrack::parameter);
    f.Field("duration", &AnimTrack::duration);
    f.Field("ease", &AnimTrack::ease);
    f.Field("position", &AnimTrack::position);
    f.Field("rotation", &AnimTrack::rotation);
    f.Field("scale", &AnimTrack::scale);
    f.Field("from", &AnimTrack::from);
    f.Field("to", &AnimTrack::to);
  });
  Reflect::Record<AnimLoop>("AnimLoop", [](auto& f) {
    f.Field("name", &AnimLoop::name);
    f.Field("target", &AnimLoop::target);
    f.Field("kind", &AnimLoop::kind);
    f.Field("axis", &AnimLoop::axis);
    f.Field("amplitude", &AnimLoop::amplitude);
    f.Field("frequency", &AnimLoop::frequency);
    f.Field("phase", &AnimLoop::phase);
    f.Field("parameter", &AnimLoop::parameter);
  });
  // These values double as indices into the animator's four stored goals, so they have to stay
  // within 0 to 3.
  Reflect::Enum<AvatarIKGoal>("AvatarIKGoal", {{"LeftFoot", 0}, {"RightFoot", 1}, {"LeftHand", 2}, {"RightHand", 3}});
  // SolveIK skips a limb unless upper, lower and end all resolve; only the hint may be left out.
  Reflect::Record<AnimLimb>("AnimLimb", [](auto& f) {
    f.Field("goal", &AnimLimb::goal);
    f.Field("upper", &AnimLimb::upper);
    f.Field("lower", &AnimLimb::lower);
    f.Field("end", &AnimLimb::end);
    f.Field("hint", &AnimLimb::hint);
  });
  // Only settings are registered. Parameter values, track progress and rest poses are runtime
  // state that the animator builds from these lists.
  Reflect::Component<Animator>("Animator", [](auto& f) {
    f.Field("parameters", &Animator::parameters);
    f.Field("tracks", &Animator::tracks);
    f.Field("loops", &Animator::loops);
    f.Field("limbs", &Animator::limbs);
    f.Field("speed", &Animator::speed);
    f.Field("updateMode", &Animator::updateMode);
    f.Field("ikPass", &Animator::ikPass);
  });
}

}  // namespace furrow
