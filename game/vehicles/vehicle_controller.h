// The drive controller of every player vehicle. The control code writes steer, throttle,
// brake and handbrake demands into it; each physics step it turns them into tyre, drive,
// brake and aerodynamic forces on the vehicle's body. The engine's ray-cast wheels give the
// suspension and the ground contact only (their own friction is set to zero); everything in
// the tyre's contact plane is this controller's own tyre model, applied at the contact point.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/controls/interfaces.h"
#include "game/vehicles/tire_math.h"

namespace furrow {

class SkidMarks;
class ParticleSystem;

enum class CenterOfMassMode { Transform = 0, Parametric = 1 };
enum class BrakeMode { Slip = 0, Ratio = 1 };
enum class UpdateRate { OnUpdate = 0, OnFixedUpdate = 1, Disabled = 2 };
enum class PositionMode { Accurate = 0, Fast = 1 };
enum class SurfaceType { Hard = 0, Soft = 1 };

// One wheel of the vehicle, as set up in content.
struct Wheel {
  static constexpr bool kIsRecord = true;
  Ref<WheelCollider> wheelCollider;
  Ref<Transform> wheelTransform;    // the visible wheel
  Ref<Transform> caliperTransform;  // the visible brake caliper (optional)
  bool steer = false;
  bool drive = false;
  bool brake = true;
  bool handbrake = false;
};

// How a kind of ground grips and drags, and which effects it leaves.
struct GroundMaterial {
  static constexpr bool kIsRecord = true;
  std::shared_ptr<PhysicMaterial> physicMaterial;
  float grip = 1.0f;
  float drag = 0.1f;
  Ref<SkidMarks> marksRenderer;
  Ref<ParticleSystem> particleEmitter;
  SurfaceType surfaceType = SurfaceType::Hard;
};

// The scene's table of ground materials.
class GroundMaterialManager : public Behaviour {
 public:
  std::vector<GroundMaterial> groundMaterials;
  // The first record for the material, or null.
  const GroundMaterial* GetGroundMaterial(const PhysicMaterial* physicMaterial) const;
};

// Per-wheel state of the running controller, index-aligned with `wheels`.
struct WheelData {
  Wheel wheel;
  WheelCollider* collider = nullptr;
  Transform* transform = nullptr;  // the ray-cast wheel's transform
  Vector3 origin;                  // world position of the wheel's mount
  float forceDistance = 0;
  float steerAngle = 0;
  bool grounded = false;
  WheelHit hit;
  const GroundMaterial* groundMaterial = nullptr;
  float suspensionCompression = 0;  // 0 .. 1
  float downforce = 0;              // N
  Vector3 velocity;                 // contact-plane velocity
  Vector2 localVelocity;            // x sideways, y forward, m/s
  Vector2 localRigForce;            // the force that would hold the contact still
  bool isBraking = false;
  float finalInput = 0;
  Vector2 tireSlip;
  Vector2 tireForce;
  Vector2 dragForce;
  Vector2 rawTireForce;
  float angularVelocity = 0;  // rad/s
  float angularPosition = 0;  // rad
  std::shared_ptr<PhysicMaterial> lastPhysicMaterial;
  bool hasLastPhysicMaterial = false;
  RaycastHit rayHit;
  float positionRatio = 0;  // 1 front, 0 rear
  bool isWheelChildOfCaliper = false;
  float combinedTireSlip = 0;
  float downforceRatio = 0;
};

// The wheel layout, in the vehicle's local space.
struct VehicleFrame {
  float frontPosition = 0;
  float rearPosition = 0;
  float baseHeight = 0;
  float frontWidth = 0;
  float rearWidth = 0;
  float middlePoint = 0;
};

// A hit strong enough for effects (dust, a thud).
struct VehicleImpact {
  Vector3 point;
  Vector3 normal;
  Vector3 velocity;  // relative speed of the impact
};
using OnImpact = Multicast<void(const VehicleImpact&)>;

class VehicleController : public Behaviour, public VehicleDemands {
 public:
  std::vector<Wheel> wheels;
  CenterOfMassMode centerOfMassMode = CenterOfMassMode::Parametric;
  float centerOfMassPosition = 0.5f;  // 0 rear axle line .. 1 front axle line
  float centerOfMassHeightOffset = 0.0f;
  Ref<Transform> centerOfMassTransform;
  float maxSpeedForward = 27.78f;
  float maxSpeedReverse = 12.0f;
  float tireFriction = 1.0f;
  float rollingResistance = 0.05f;
  float antiRoll = 0.2f;
  float maxSteerAngle = 35.0f;
  float aeroDrag = 0.0f;
  float aeroDownforce = 1.0f;
  float driveBalance = 0.5f;
  float brakeBalance = 0.5f;
  float tireFrictionBalance = 0.5f;
  float aeroBalance = 0.5f;
  float handlingBias = 0.5f;
  float maxDriveForce = 2000.0f;
  float forceCurveShape = 0.5f;
  float maxDriveSlip = 4.0f;
  float driveForceToMaxSlip = 1000.0f;
  float maxBrakeForce = 3000.0f;
  float brakeForceToMaxSlip = 1000.0f;
  BrakeMode brakeMode = BrakeMode::Slip;
  float maxBrakeSlip = 2.0f;
  float maxBrakeRatio = 0.5f;
  BrakeMode handbrakeMode = BrakeMode::Slip;
  float maxHandbrakeSlip = 10.0f;
  float maxHandbrakeRatio = 1.0f;
  bool tractionControl = false;
  float tractionControlRatio = 1.0f;
  bool brakeAssist = false;
  float brakeAssistRatio = 1.0f;
  bool steeringLimit = false;
  float steeringLimitRatio = 0.5f;
  bool steeringAssist = true;
  float steeringAssistRatio = 0.5f;
  UpdateRate wheelUpdateRate = UpdateRate::OnUpdate;
  PositionMode wheelPositionMode = PositionMode::Accurate;
  float sleepVelocity = 0.2f;
  float defaultGroundGrip = 1.0f;
  float defaultGroundDrag = 0.0f;
  bool disallowRuntimeChanges = false;
  bool disableSteerAngleCorrection = false;
  bool processContacts = false;
  float impactThreeshold = 0.6f;
  float impactInterval = 0.2f;
  float impactIntervalRandom = 0.4f;
  float impactMinSpeed = 2.0f;
  bool computeExtendedTireData = false;
  OnImpact onImpact;

  static constexpr float RpmToW = 0.10471976f;
  static constexpr float WToRpm = 9.549297f;
  // The controller enabled last.
  static VehicleController* current();

  // --- IVehicleInput ---
  GameObject* game_Object() override { return gameObject(); }
  float speed() const override { return m_speed; }
  WheelCollider* wheelCollider() override;

  // --- read-only state ---
  float speedAngle() const { return m_speedAngle; }
  float steerAngle() const { return m_steerAngle; }
  const std::vector<WheelData>& wheelData() const { return m_wheelData; }
  std::vector<WheelData>& wheelData() { return m_wheelData; }
  Rigidbody* cachedRigidbody() const { return m_rigidbody.Get(); }
  Transform* cachedTransform() const { return m_transform; }
  const VehicleFrame& vehicleFrame() const { return m_frame; }
  // The body other than the ground that speeds are measured against (a moving platform).
  Rigidbody* referenceBody() const { return m_referenceBody.Get(); }
  int groundedWheelCount() const { return m_groundedWheels; }

  // --- the steps of the model (public so each can be checked on its own) ---
  void ComputeSteerAngle();
  // The brake a wheel takes from the brake and handbrake demands.
  struct BrakeValues {
    float input = 0;
    float slip = 0;
    float ratio = 1;
    bool handbrakeParameters = false;
  };
  BrakeValues ComputeBrakeValues(const Wheel& wheel, float forwardVelocity) const;
  void ComputeTireForces(WheelData& wd);
  float ComputeDriveForce(float demandedForce, float limit);
  // The centre of mass the settings ask for, in the body's local space.
  Vector3 ComputeCenterOfMass() const;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;

 private:
  void ComputeVehicleFrame();
  void UpdateCenterOfMass();
  void UpdateWheelCollider(WheelCollider* wc);
  void UpdateSteering(WheelData& wd);
  void UpdateSuspension(WheelData& wd, float dt);
  void UpdateLocalFrame(WheelData& wd, float dt);
  void UpdateGroundMaterial(WheelData& wd);
  void ApplyTireForces(WheelData& wd);
  void UpdateWheelSleep(WheelData& wd);
  void UpdateTransform(WheelData& wd, float dt);
  void ComputeExtendedTireData(WheelData& wd);
  void ApplyAerodynamics();
  void CollectContact(const Collision& c);
  void HandleImpacts();
  float WheelForceDistance(const WheelData& wd) const;
  float SanitisedInput(float v, float lo, float hi);

  float m_speed = 0;
  float m_speedAngle = 0;
  float m_steerAngle = 0;
  float m_nominalDownforce = 0;
  int m_groundedWheels = 0;
  bool m_usesHandbrake = false;
  bool m_warnedBadInput = false;
  Ref<Rigidbody> m_rigidbody;
  Transform* m_transform = nullptr;
  Ref<GroundMaterialManager> m_groundMaterials;
  std::vector<Ref<Collider>> m_ownColliders;
  VehicleFrame m_frame;
  std::vector<WheelData> m_wheelData;
  Ref<Rigidbody> m_referenceBody;
  Ref<Rigidbody> m_referenceCandidate;
  int m_referenceCandidateCount = 0;
  TireMath::BiasCache m_driveCurve;
  std::vector<VehicleImpact> m_impacts;
  float m_lastImpactTime = -1e9f;
  float m_nextImpactTime = 0;
  float m_lastStrongImpactTime = -1e9f;
};

// Registers VehicleController with its wheels, ground materials and their enumerations, and GroundMaterialManager, with reflection.
void RegisterVehicleControllerTypes();

}  // namespace furrow
