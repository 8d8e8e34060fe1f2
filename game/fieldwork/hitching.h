// Implements join a working vehicle at its "Huk" collider: jointed implements on their own
// wheels through a physics joint, mounted ones by becoming a child of the mount point. On
// joining they publish their detach and work operations to the vehicle's action slots.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "game/controls/interfaces.h"
#include "game/vehicles/vx_trailler.h"

namespace furrow {

class Collider;
class ConfigurableJoint;
class AudioSourceComponent;

// A point on the vehicle where implements join. The hook carries entry 0 (the joint's
// point and body), the vehicle's root entry 1 (its controls, and the mount point).
class AttachmentPoint : public Behaviour {
 public:
  Ref<Transform> attamentPoint;
  bool isAttached = false;
  Ref<Rigidbody> connnetedBody;

  // The points of `col`'s object and its ancestors, nearest first.
  static std::vector<Ref<AttachmentPoint>> Collect(Collider* col);
};

// The vehicle's controls and action slots, found on entry 1's object.
IVehicleInput* VehicleInputOf(AttachmentPoint* p);
IMachineActions* MachineActionsOf(AttachmentPoint* p);

class IJointAble : public vx_Trailler, public IHitchable {
 public:
  bool isAttached = false;
  bool IsHitched() const override { return isAttached; }
  Ref<Transform> attachmentPoint;
  std::vector<Ref<AttachmentPoint>> OthervehicleAttachmentPoint;
  Ref<GameObject> Stand;
  Ref<ConfigurableJoint> _joint;
  Ref<Collider> _Hukcolider;
  Ref<Component> actions;  // IMachineActions
  CommonDelgate StorageAmountDelegate;
  boolReturnDelatage TaskDelgate;
  bool isTask = false;
  int Gap = 0;
  Ref<AudioSourceComponent> AttachShound;
  bool stuck = false;

  void Start() override { JointStart(); }
  void FixedUpdate() override { JointFixedUpdate(); }
  virtual void JointStart();
  virtual void JointFixedUpdate();
  virtual void Attach();

  void Receiver(Collider* col);
  void Detach();
  void ResetRig();
  void ActiveCollider();
  void boolinvoker();

  IMachineActions* machineActions() const { return dynamic_cast<IMachineActions*>(actions.Get()); }
  // Distance between the implement's hitch point and the hook it hangs on (0 when unhitched).
  float HitchGap() const;

 protected:
  Rigidbody* Body();

 private:
  bool m_stallCheckPending = false;
};

class FixedAttach : public Behaviour, public IHitchable {
 public:
  bool isAttached = false;
  bool IsHitched() const override { return isAttached; }
  Ref<Collider> _collider;
  Ref<Transform> attachmentPoint;
  bool isTask = false;
  CommonDelgate SeedChangerDelegate;
  boolReturnDelatage TaskDelegate;
  int Gap = 0;
  Ref<Component> actions;  // IMachineActions
  Ref<AudioSourceComponent> AttachSound;

  void FixedReciver(Collider* col);
  void Attach();
  void Detach();
  void SetCollider();

  IMachineActions* machineActions() const { return dynamic_cast<IMachineActions*>(actions.Get()); }

 protected:
  // Runs at the end of a successful mount.
  virtual void Mounted() {}

 private:
  std::vector<Ref<AttachmentPoint>> point;
};

void RegisterHitchingTypes();

}  // namespace furrow
