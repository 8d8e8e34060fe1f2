/*
 * Drives a vehicle by working out the tyre forces itself and applying them to the rigidbody; the
 * engine's wheel colliders supply only suspension and ground contact. OnEnable measures the wheel
 * layout and switches the colliders' own friction off. Each FixedUpdate cleans the demands, then
 * takes wheel after wheel through suspension, contact frame, ground material, tyre forces and
 * sleep, where each stage reads what the earlier ones left in WheelData. Aerodynamic forces and
 * gathered impacts follow. Steering and the visible wheels are handled in Update, or in the
 * physics step when OnFixedUpdate and Fast are both chosen.
 */
#include "game/vehicles/vehicle_controller.h"

#include <cmath>
#include <random>

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_types.h"
#include "engine/render/skid_marks.h"

namespace furrow {

namespace {
// The vehicle that was enabled last, shared by all controllers.
Ref<VehicleController> s_current;

// Below this a slip or velocity has no direction.
constexpr float kTinyVector = 1e-5f;
}  // namespace

VehicleController* VehicleController::current() { return s_current.Get(); }

// The first match wins, and null is returned when nothing matches. The result points into
// groundMaterials and wheels hold on to it between steps, so the list must not be resized while
// vehicles are driving.
const GroundMaterial* GroundMaterialManager::GetGroundMaterial(const PhysicMaterial* physicMaterial) const {
  for (const GroundMaterial& g : groundMaterials)
    if (g.physicMaterial.get() == physicMaterial) return &g;
  return nullptr;
}

WheelCollider* VehicleController::wheelCollider() {
  return wheels.empty() ? nullptr : wheels[0].wheelCollider.Get();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void VehicleController::OnEnable() {
  // Cache the transform and body, the scene's ground table and the vehicle's own colliders.
  m_transform = transform();
  m_rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
  // Looked up only here, so a table added to the scene later is noticed at the next enable.
  // Without one, every wheel uses the default grip and drag.
  m_groundMaterials = Ref<GroundMaterialManager>(FindObjectOfType<GroundMaterialManager>());
  m_ownColliders.clear();
  for (Collider* c : GetComponentsInChildren<Collider>(true)) m_ownColliders.push_back(Ref<Collider>(c));
  if (!m_rigidbody) Log::Error("VehicleController on \"" + gameObject()->name + "\" has no Rigidbody on its object");

  // Limits that keep a hard landing from spinning the body up.
  if (Rigidbody* rb = m_rigidbody.Get()) {
    rb->set_maxAngularVelocity(14.0f);
    rb->set_maxDepenetrationVelocity(8.0f);
  }

  // The vehicle's frame and centre of mass.
  ComputeVehicleFrame();
  // Has to follow ComputeVehicleFrame, whose axle positions the parametric centre is built from,
  // and to precede the wheel loop, where WheelForceDistance reads the body's centre of mass.
  UpdateCenterOfMass();
  m_usesHandbrake = false;

  // Each wheel's state.
  m_wheelData.clear();
  m_wheelData.resize(wheels.size());
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelData& wd = m_wheelData[i];
    // A copy, so later edits to the wheels list do not reach the running wheel state.
    wd.wheel = wheels[i];
    wd.collider = wheels[i].wheelCollider.Get();
    // The entry stays in the list so that indices match wheels; the per-wheel steps skip it by its
    // null collider.
    if (!wd.collider) {
      Log::Error("VehicleController on \"" + gameObject()->name + "\": wheel " + std::to_string(i) +
                 " has no WheelCollider");
      continue;
    }
    wd.transform = wd.collider->transform();
    Transform* wheelT = wheels[i].wheelTransform.Get();
    Transform* caliperT = wheels[i].caliperTransform.Get();
    wd.isWheelChildOfCaliper = wheelT && caliperT && wheelT->IsChildOf(caliperT);
    if (wheelT && caliperT && caliperT->IsChildOf(wheelT))
      Log::Warning("VehicleController on \"" + gameObject()->name + "\": caliper \"" + caliperT->gameObject()->name +
                   "\" is a child of its wheel \"" + wheelT->gameObject()->name + "\"; the visuals may be wrong");
    if (wheels[i].handbrake) m_usesHandbrake = true;
    // Sets the spring's rest point, which WheelForceDistance on the next line reads.
    UpdateWheelCollider(wd.collider);
    wd.forceDistance = WheelForceDistance(wd);
    float z = m_transform->InverseTransformPoint(wd.transform->TransformPoint(wd.collider->center())).z;
    // 1 for a wheel at or ahead of the middle of the wheels, 0 behind it; the force balances and
    // the steering direction are chosen by it. With wheels at z 1.6 and -1.4 the middle is 0.1.
    wd.positionRatio = z >= m_frame.middlePoint ? 1.0f : 0.0f;
  }

  // Nothing to drive on.
  if (wheels.empty()) {
    Log::Warning("VehicleController on \"" + gameObject()->name + "\" has no wheels; it disables itself");
    // Leaving here also keeps a vehicle without wheels from becoming the current one.
    set_enabled(false);
    return;
  }

  // The engine's wheels give suspension only.
  for (WheelData& wd : m_wheelData) {
    if (!wd.collider) continue;
    WheelFrictionCurve f = wd.collider->forwardFriction();
    // With no stiffness the collider makes no grip of its own. Otherwise its friction would add to
    // the forces from ApplyTireForces.
    f.stiffness = 0.0f;
    wd.collider->set_forwardFriction(f);
    WheelFrictionCurve s = wd.collider->sidewaysFriction();
    s.stiffness = 0.0f;
    wd.collider->set_sidewaysFriction(s);
    // A tiny torque that is not zero keeps the wheel awake; UpdateWheelSleep sets it to zero once
    // the vehicle may rest.
    wd.collider->set_motorTorque(0.00001f);
    wd.collider->ConfigureVehicleSubsteps(1000.0f, 1, 1);
  }
  s_current = Ref<VehicleController>(this);
}

void VehicleController::OnDisable() {
  // If A is enabled and then B, disabling A must leave B as the current vehicle.
  if (s_current.Get() == this) s_current.Reset();
}

// Needs two passes, as the middle is the mean z of all wheels and only then can each be put in
// front or rear. Wheels at z 1.6, 1.6, -1.4 and -1.4 give middle 0.1, front 1.6 and rear -1.4. The
// widths are mean distances from the centre line, so half the track. With no colliders the frame
// keeps its defaults.
void VehicleController::ComputeVehicleFrame() {
  VehicleFrame f;
  int front = 0, rear = 0, all = 0;
  float sumZ = 0, sumY = 0;
  std::vector<Vector3> local;
  for (const Wheel& w : wheels) {
    WheelCollider* wc = w.wheelCollider.Get();
    if (!wc) continue;
    Vector3 p = m_transform->InverseTransformPoint(wc->transform()->TransformPoint(wc->center()));
    local.push_back(p);
    sumZ += p.z;
    sumY += p.y;
    ++all;
  }
  if (all > 0) {
    f.middlePoint = sumZ / all;
    f.baseHeight = sumY / all;
    for (const Vector3& p : local) {
      if (p.z >= f.middlePoint) {
        f.frontPosition += p.z;
        f.frontWidth += std::fabs(p.x);
        ++front;
      } else {
        f.rearPosition += p.z;
        f.rearWidth += std::fabs(p.x);
        ++rear;
      }
    }
    if (front > 0) {
      f.frontPosition /= front;
      f.frontWidth /= front;
    }
    if (rear > 0) {
      f.rearPosition /= rear;
      f.rearWidth /= rear;
    } else {
      // All wheels stand at the same z: both axles coincide, so blends between them give that one
      // place.
      f.rearPosition = f.frontPosition;
      f.rearWidth = f.frontWidth;
    }
  }
  m_frame = f;
}

Vector3 VehicleController::ComputeCenterOfMass() const {
  if (centerOfMassMode == CenterOfMassMode::Transform) {
    if (Transform* t = centerOfMassTransform.Get())
      return m_transform ? m_transform->InverseTransformPoint(t->position()) : t->localPosition();
    Rigidbody* rb = m_rigidbody.Get();
    return rb ? rb->centerOfMass() : Vector3{};
  }
  return {0.0f, m_frame.baseHeight + centerOfMassHeightOffset,
          Mathf::Lerp(m_frame.rearPosition, m_frame.frontPosition, centerOfMassPosition)};
}

void VehicleController::UpdateCenterOfMass() {
  Rigidbody* rb = m_rigidbody.Get();
  if (!rb) return;
  if (centerOfMassMode == CenterOfMassMode::Transform && !centerOfMassTransform.Get()) return;
  Vector3 com = ComputeCenterOfMass();
  // A NaN or infinite centre would spoil the body's whole motion, so the old one stays.
  if (!com.IsFinite()) return;
  // Written only on a change, because this runs on each physics step unless run-time changes are
  // disallowed.
  if (rb->centerOfMass() != com) rb->set_centerOfMass(com);
}

void VehicleController::UpdateWheelCollider(WheelCollider* wc) {
  if (!wc || !wc->enabled()) return;
  JointSpring spring = wc->suspensionSpring();
  float weight = wc->sprungMass() * -Physics::gravity.y;
  float d = wc->suspensionDistance();
  if (!Mathf::IsFinite(weight) || weight < 0.0f) weight = 0.0f;
  // The rest point where the spring alone carries the wheel's share of the weight, so the
  // suspension acts as a plain spring from full extension.
  float deflection = spring.spring > 0.0f ? weight / spring.spring : (weight > 0.0f ? Mathf::Infinity : 0.0f);
  // The target is the compressed share of the travel. A sprung mass of 300 under gravity 9.81
  // weighs 2943; a spring of 30000 gives way by 0.098, which is 0.49 of a 0.2 travel.
  float target = d > 0.0f ? Mathf::Clamp01(deflection / d) : (deflection > 0.0f ? 1.0f : 0.0f);
  JointSpring next = spring;
  next.targetPosition = target;
  // A spring too weak to carry the load within its travel is raised to the least that can. In the
  // same example a spring of 10000 becomes 2943 / 0.2 = 14715, with the target at 1.
  if (d > 0.0f) next.spring = Mathf::Max(spring.spring, weight / d);
  if (next.spring != spring.spring || next.targetPosition != spring.targetPosition) wc->set_suspensionSpring(next);
}

// Height of the centre of mass over the contact point with the suspension at rest: the radius,
// plus the centre's height over the mount, plus the travel left below the mount. Radius 0.4,
// centre 0.1 under the mount, travel 0.2 and target 0.5 give 0.4 - 0.1 + 0.1 = 0.4.
// ApplyTireForces scales it by antiRoll.
float VehicleController::WheelForceDistance(const WheelData& wd) const {
  WheelCollider* wc = wd.collider;
  Rigidbody* rb = m_rigidbody.Get();
  if (!wc || !m_transform) return 0.0f;
  float comHeight = rb ? rb->centerOfMass().y : 0.0f;
  float wheelHeight = m_transform->InverseTransformPoint(wd.transform->TransformPoint(wc->center())).y;
  return wc->radius() + (comHeight - wheelHeight) + wc->suspensionDistance() * (1.0f - wc->suspensionSpring().targetPosition);
}

// ---------------------------------------------------------------------------------------------
// The physics step

float VehicleController::SanitisedInput(float v, float lo, float hi) {
  // A NaN would pass through the force sums into the rigidbody, so it counts as no demand. The
  // flag keeps a demand that stays bad from logging on every step.
  if (!Mathf::IsFinite(v)) {
    if (!m_warnedBadInput)
      Log::Warning("VehicleController on \"" + gameObject()->name + "\": a non-finite demand was read as 0");
    m_warnedBadInput = true;
    return 0.0f;
  }
  return Mathf::Clamp(v, lo, hi);
}

void VehicleController::FixedUpdate() {
  // No fuel: no forces at all.
  if (m_isFuelEnded) return;
  Rigidbody* rb = m_rigidbody.Get();
  if (!rb || !m_transform) return;
  float dt = Time::deltaTime();
  // The holding force in UpdateLocalFrame divides by the step length; written this way the test
  // turns NaN away too.
  if (!(dt > 0.0f)) return;

  // Follow changes to the centre of mass made at run time.
  if (!disallowRuntimeChanges) UpdateCenterOfMass();

  // Limit the demands.
  m_steerInput = SanitisedInput(m_steerInput, -1.0f, 1.0f);
  // The limited value is written back, so the rest of the step works with the same demands.
  m_throttleInput = SanitisedInput(m_throttleInput, -1.0f, 1.0f);
  m_brakeInput = SanitisedInput(m_brakeInput, 0.0f, 1.0f);
  m_handbrakeInput = SanitisedInput(m_handbrakeInput, 0.0f, 1.0f);

  // A body that more than half the wheels stood on in the last step is the ground
  // reference; once fewer stand on it, speeds are measured against the world again.
  if (m_referenceCandidateCount > static_cast<int>(m_wheelData.size()) / 2) m_referenceBody = m_referenceCandidate;
  else m_referenceBody.Reset();

  // Speed along the vehicle and the angle of the motion.
  Vector3 forward = m_transform->forward();
  Vector3 velocity = rb->velocity();
  if (Rigidbody* ref = m_referenceBody.Get()) velocity -= ref->GetPointVelocity(rb->worldCenterOfMass());
  m_speed = Vector3::Dot(velocity, forward);
  // Positive when the vehicle drifts to its right, the same sign as a right-hand steer angle, so
  // the steering assist can add it directly.
  m_speedAngle = Vector3::Angle(forward, velocity) * Mathf::Sign(Vector3::Dot(velocity, m_transform->right()));

  // The load each wheel would carry on level ground, for the extended tyre data.
  float gravity = Physics::gravity.Magnitude();
  if (computeExtendedTireData)
    m_nominalDownforce = m_wheelData.empty() ? 0.0f : rb->mass() * gravity / static_cast<float>(m_wheelData.size());

  // Count the wheels' ground bodies afresh; steer now when the wheels move in this step.
  m_referenceCandidateCount = 0;
  // Must come after the reference body was chosen above from the last step's count, as
  // UpdateLocalFrame counts anew from here. With four wheels three have to stand on the body,
  // since 4 / 2 = 2 is not exceeded by two.
  m_referenceCandidate.Reset();
  // Update returns early for exactly this pair of settings, so the wheels are not turned twice.
  bool stepVisuals = wheelUpdateRate == UpdateRate::OnFixedUpdate && wheelPositionMode == PositionMode::Fast;
  if (stepVisuals) ComputeSteerAngle();

  // Each wheel: suspension, local frame, ground, tyre forces, sleep and visuals.
  m_groundedWheels = 0;
  // The order matters. The suspension supplies the contact and load, the local frame the
  // velocities and holding force, the ground the grip; only then can the tyre forces be found.
  // Sleep reads the braking result, and the visible wheel turns by the angular velocity just
  // computed.
  for (WheelData& wd : m_wheelData) {
    if (!wd.collider) continue;
    if (!disallowRuntimeChanges) UpdateWheelCollider(wd.collider);
    if (stepVisuals) UpdateSteering(wd);
    UpdateSuspension(wd, dt);
    UpdateLocalFrame(wd, dt);
    UpdateGroundMaterial(wd);
    ComputeTireForces(wd);
    ApplyTireForces(wd);
    UpdateWheelSleep(wd);
    if (stepVisuals) UpdateTransform(wd, dt);
    // ApplyAerodynamics gives downforce only if this count is above zero.
    if (wd.grounded) ++m_groundedWheels;
    if (computeExtendedTireData) ComputeExtendedTireData(wd);
  }

  // Drag and downforce on the body.
  ApplyAerodynamics();

  // Report the step's impacts.
  if (processContacts) HandleImpacts();
}

void VehicleController::UpdateSuspension(WheelData& wd, float dt) {
  WheelCollider* wc = wd.collider;
  wd.grounded = wc->GetGroundHit(wd.hit);
  wd.origin = wd.transform->TransformPoint(wc->center());
  // The wheels cast their rays at the start of this step, from where the body is now, so the
  // hit point is used as it is (moving it ahead by a step of motion would put the contact a
  // step into the future).
  if (wd.grounded) {
    float d = wc->suspensionDistance();
    // How far the contact lies under the mount along the wheel's own axis. With radius 0.4 and
    // travel 0.2, a contact 0.5 below leaves 0.1 of extension, so the compression is 0.5.
    float below = -(wd.transform->InverseTransformPoint(wd.hit.point).y - wc->center().y);
    wd.suspensionCompression = d > 0.0f ? Mathf::Clamp01(1.0f - (below - wc->radius()) / d) : 1.0f;
    // Negative or NaN loads become 0, since the load multiplies the grip.
    if (!(wd.hit.force > 0.0f)) wd.hit.force = 0.0f;
    wd.downforce = wd.hit.force;
  } else {
    wd.suspensionCompression = 0.0f;
    wd.downforce = 0.0f;
  }
}

// Works out how the contact point moves over the ground, and the force that would hold it in
// place. ComputeTireForces later limits that force to the available grip.
void VehicleController::UpdateLocalFrame(WheelData& wd, float dt) {
  WheelCollider* wc = wd.collider;
  Rigidbody* rb = m_rigidbody.Get();
  Vector3 up = wd.transform->up();
  if (!wd.grounded) {
    // A virtual contact at full extension, straight below the mount.
    Quaternion steered = wd.transform->rotation() * Quaternion::Euler(0, wc->steerAngle(), 0);
    // The cleared hit has no collider, so a wheel in the air counts no ground body below.
    wd.hit = WheelHit{};
    wd.hit.point = wd.origin - up * (wc->suspensionDistance() + wc->radius());
    wd.hit.normal = up;
    wd.hit.forwardDir = steered * Vector3::forward();
    wd.hit.sidewaysDir = steered * Vector3::right();
  }

  Vector3 contactVelocity = rb->GetPointVelocity(wd.hit.point);
  Collider* ground = wd.hit.collider.Get();
  if (Rigidbody* body = ground ? ground->attachedRigidbody() : nullptr) {
    // Measured against the ground's own motion: a vehicle standing on a moving platform has no
    // slip.
    contactVelocity -= body->GetPointVelocity(wd.hit.point);
    // Count the wheels on a moving body; more than half of them make it the reference.
    if (!m_referenceCandidate || m_referenceCandidate.Get() == body) {
      // The first body met in this step becomes the candidate. Wheels on a different body are not
      // counted, so two bodies cannot add up to a majority.
      m_referenceCandidate = Ref<Rigidbody>(body);
      ++m_referenceCandidateCount;
    }
  }

  wd.velocity = contactVelocity - Vector3::Project(contactVelocity, wd.hit.normal);
  // In all the wheel's two-part vectors y runs along the wheel and x sideways.
  wd.localVelocity.y = Vector3::Dot(wd.velocity, wd.hit.forwardDir);
  wd.localVelocity.x = Vector3::Dot(wd.velocity, wd.hit.sidewaysDir);

  if (wd.grounded) {
    // At a crawl the tyre also holds what would make a standing wheel slide: the slope's pull
    // on the load it carries, and the in-plane part of the suspension's push (our wheel
    // pushes along its mount's axis, which leans when the body pitches or rolls).
    float t = Mathf::InverseLerp(1.0f, 0.25f, wd.velocity.SqrMagnitude());
    Vector2 base;
    // The hold is full up to 0.5 m/s (0.25 squared) and gone from 1 m/s on, so it does not act on
    // a rolling vehicle.
    if (t > 0.0f) {
      const Vector3 worldUp = Vector3::up();
      float n = Vector3::Dot(worldUp, wd.hit.normal);
      Vector3 support;
      if (n > 0.000001f) {
        // The upright force whose part along the normal equals the suspension's. With the body
        // square to a 10 degree slope and a force of 3000 this is 3046, and the part left in the
        // plane, about 529, points uphill.
        float load = wd.hit.force * Vector3::Dot(up, wd.hit.normal) / n;
        support = worldUp * load;
        support -= Vector3::Project(support, wd.hit.normal);
        Vector3 push = up * wd.hit.force;
        support -= push - Vector3::Project(push, wd.hit.normal);
      } else {
        // On a wall or overhang the division would blow up. A large upward force stands in, and
        // the grip limit cuts it down later.
        support = worldUp * 100000.0f;
      }
      base = Vector2(Vector3::Dot(support, wd.hit.sidewaysDir), Vector3::Dot(support, wd.hit.forwardDir)) * t;
    }
    float g = -Physics::gravity.y;
    // The mass resting on this contact, at most the wheel's sprung share, so a landing spike does
    // not inflate the holding force.
    float staticMass = g > 0.0f ? Mathf::Clamp(wd.hit.force / g, 0.0f, wc->sprungMass()) : wc->sprungMass();
    // Takes away half the contact's velocity per step rather than all of it, which lets the wheel
    // settle. At 300 of mass, 1 m/s and a 0.02 s step it is 7500.
    wd.localRigForce = base + wd.localVelocity * (-0.5f * staticMass) / dt;
  } else {
    wd.localRigForce = Vector2{};
  }
}

void VehicleController::UpdateGroundMaterial(WheelData& wd) {
  if (!wd.grounded) return;
  Collider* ground = wd.hit.collider.Get();
  std::shared_ptr<PhysicMaterial> m = ground ? ground->sharedMaterial() : nullptr;
  // The table is searched only when the material changes. The flag is needed because null is a
  // valid material, and the first null must still be looked up.
  if (wd.hasLastPhysicMaterial && m == wd.lastPhysicMaterial) return;
  wd.lastPhysicMaterial = m;
  wd.hasLastPhysicMaterial = true;
  GroundMaterialManager* table = m_groundMaterials.Get();
  wd.groundMaterial = table ? table->GetGroundMaterial(m.get()) : nullptr;
}

// A wheel on both brakes follows the stronger input, and a tie goes to the handbrake. A wheel on
// neither keeps the input its default gives.
VehicleController::BrakeValues VehicleController::ComputeBrakeValues(const Wheel& wheel, float forwardVelocity) const {
  BrakeValues b;
  if (wheel.brake && wheel.handbrake) {
    b.input = Mathf::Max(m_brakeInput, m_handbrakeInput);
    b.handbrakeParameters = m_handbrakeInput >= m_brakeInput;
  } else if (wheel.brake) {
    b.input = m_brakeInput;
  } else if (wheel.handbrake) {
    b.input = m_handbrakeInput;
    b.handbrakeParameters = true;
  }
  BrakeMode mode = b.handbrakeParameters ? handbrakeMode : brakeMode;
  // Slip mode caps the slip at a fixed speed, Ratio mode ties it to the wheel's speed. At 10 m/s a
  // fully overbraked wheel slips 2 m/s with a maximum slip of 2, or 5 m/s with a ratio of 0.5.
  if (mode == BrakeMode::Slip) {
    b.slip = b.handbrakeParameters ? maxHandbrakeSlip : maxBrakeSlip;
    b.ratio = 1.0f;
  } else {
    b.slip = std::fabs(forwardVelocity);
    b.ratio = b.handbrakeParameters ? maxHandbrakeRatio : maxBrakeRatio;
  }
  return b;
}

// Fades by the whole vehicle's speed, not the wheel's, so a spinning wheel does not lose its drive
// force. The curve's cached exponent is shared by the wheels, as they use one shape.
float VehicleController::ComputeDriveForce(float demandedForce, float limit) {
  return TireMath::DriveForce(demandedForce, limit, m_speed, maxSpeedForward, maxSpeedReverse, forceCurveShape,
                              m_driveCurve);
}

// Turns the pedals into one force demand, shares the grip between the two directions by the slip,
// and spins the wheel up or down by what the tyre could not pass on. The angular velocity found at
// the end is what the next step's slip is measured from.
void VehicleController::ComputeTireForces(WheelData& wd) {
  const Wheel& wheel = wd.wheel;
  WheelCollider* wc = wd.collider;
  float radius = wc ? wc->radius() : 0.5f;
  if (!(radius > 0.0f)) radius = 0.5f;
  Vector2 v = wd.localVelocity;

  // Drive.
  float driveInput = wheel.drive ? m_throttleInput : 0.0f;
  float maxSlip = maxDriveSlip;
  // Driving against the motion, the wheel must first make up the vehicle's speed. At -4 m/s with
  // forward throttle a limit of 4 becomes 8, which still leaves the tyre surface at +4.
  if (Mathf::Sign(driveInput) != Mathf::Sign(v.y)) maxSlip -= v.y * Mathf::Sign(driveInput);

  // Brake.
  BrakeValues brake = ComputeBrakeValues(wheel, v.y);
  float brakeSlip = brake.slip;
  float brakeRatio = brake.ratio;

  // One demand: positive drives, negative brakes (rolling resistance brakes a little).
  float demand = std::fabs(driveInput) * (1.0f + rollingResistance) - rollingResistance -
                 brake.input * (1.0f - rollingResistance);
  // The demand lies within -1 and 1. With a rolling resistance of 0.05, no pedals give -0.05, full
  // throttle 1.05 - 0.05 = 1, and full brake -0.05 - 0.95 = -1.
  wd.isBraking = demand < 0.0f;
  // While braking this is a size without direction; while driving its sign is the direction.
  float F;
  if (wd.isBraking) {
    wd.finalInput = -demand;
    F = TireMath::RampBalanced(maxBrakeForce, brakeBalance, wd.positionRatio) * wd.finalInput;
  } else {
    wd.finalInput = demand * Mathf::Sign(driveInput);
    float limit = TireMath::RampBalanced(maxDriveForce, driveBalance, wd.positionRatio);
    // Above top speed this can come back pointing against the demand.
    F = ComputeDriveForce(limit * wd.finalInput, limit);
  }

  float wheelSlip = 0.0f;
  if (!wd.grounded) {
    // In the air: no slip and no force.
    wd.tireSlip = wd.tireForce = wd.dragForce = Vector2{};
  } else {
    // Assists.
    if (tractionControl) maxSlip = Mathf::Lerp(maxSlip, 0.1f, tractionControlRatio);
    // Left out when the handbrake is the stronger one, so pulling it can still lock the wheels.
    if (brakeAssist && m_brakeInput > m_handbrakeInput) {
      brakeSlip = Mathf::Lerp(brakeSlip, 0.1f, brakeAssistRatio);
      brakeRatio = Mathf::Lerp(brakeRatio, brakeRatio * 0.1f, brakeAssistRatio);
    }

    // Slip of the contact against the tyre's surface.
    wd.tireSlip.x = v.x;
    // Uses the spin from the step before. Ground at 10 m/s under a surface turning at 12 gives -2
    // (wheelspin); a positive value at forward speed means the wheel lags.
    wd.tireSlip.y = v.y - wd.angularVelocity * radius;

    // Grip.
    float grip = wd.groundMaterial ? wd.groundMaterial->grip : defaultGroundGrip;
    float drag = wd.groundMaterial ? wd.groundMaterial->drag : defaultGroundDrag;
    // The whole grip of this tyre, to be shared by both directions.
    float fMax = grip * TireMath::Balanced(tireFriction, tireFrictionBalance, wd.positionRatio) * wd.downforce;

    // The longitudinal slip this demand needs at least.
    float sideways = std::fabs(F * wd.tireSlip.x);
    // A tyre sliding sideways needs enough slip lengthways to win its share of the grip: F 2000,
    // sideways slip 0.5 and fMax 4000 ask for 0.25. Without grip the answer is infinite and the
    // limits below cut it.
    float share = fMax > 0.0f ? sideways / fMax : (sideways > 0.0f ? Mathf::Infinity : 0.0f);
    float demandedSlip;
    if (wd.isBraking) {
      demandedSlip = Mathf::Clamp(share, 0.0f, Mathf::Max(std::fabs(v.y * brakeRatio), brakeSlip));
    } else {
      demandedSlip = Mathf::Min(share, maxSlip);
      // A standing wheel has no slip and so no direction to put its grip along; without this floor
      // it could not pull away.
      if (F != 0.0f && demandedSlip < 0.1f) demandedSlip = 0.1f;
    }
    if (std::fabs(wd.tireSlip.y) < demandedSlip) wd.tireSlip.y = demandedSlip * Mathf::Sign(wd.tireSlip.y);

    // The grip divides along the slip; each force is what holds the contact, within it.
    Vector2 dir = wd.tireSlip.Normalized();
    // Slip (0.3, 0.4) with a grip of 5000 allows 3000 sideways and 4000 lengthways.
    wd.rawTireForce = Vector2(std::fabs(-fMax * dir.x), std::fabs(-fMax * dir.y));
    wd.tireForce.x = Mathf::Clamp(wd.localRigForce.x, -wd.rawTireForce.x, wd.rawTireForce.x);
    if (wd.isBraking) {
      float m = Mathf::Min(wd.rawTireForce.y, F);
      // Brakes apply only what stops the contact, up to their force and the grip, so they cannot
      // push a stopped vehicle backwards.
      wd.tireForce.y = Mathf::Clamp(wd.localRigForce.y, -m, m);
    } else {
      wd.tireForce.y = Mathf::Clamp(F, -wd.rawTireForce.y, wd.rawTireForce.y);
    }
    // Grows with the square of the speed: at 10 m/s, drag 1 and fMax 4000 it is 400 against the
    // motion.
    wd.dragForce = v * (-0.001f * drag * fMax * v.Magnitude());

    // What the tyre could not pass on spins the wheel up (or locks it).
    float toMaxSlip = wd.isBraking ? brakeForceToMaxSlip : driveForceToMaxSlip;
    float excess = std::fabs(F) - std::fabs(wd.tireForce.y);
    // With F 5000, 4000 of it passed on and 2000 to maximum slip, the ratio is 0.5: half the slip
    // limit.
    float ratio = toMaxSlip > 0.0f ? Mathf::Clamp01(excess / toMaxSlip) : (excess > 0.0f ? 1.0f : 0.0f);
    if (wd.isBraking) wheelSlip = Mathf::Clamp(-(ratio * v.y * brakeRatio), -brakeSlip, brakeSlip);
    else wheelSlip = maxSlip * ratio * Mathf::Sign(F);
  }

  // The wheel turns with the ground plus its own slip.
  wd.angularVelocity = (wheelSlip + v.y) / radius;
}

// Puts the forces on the body, and the opposite ones on a movable body underneath, so that a
// vehicle pushes what it drives on.
void VehicleController::ApplyTireForces(WheelData& wd) {
  if (!wd.grounded) return;
  Rigidbody* rb = m_rigidbody.Get();
  if (!disallowRuntimeChanges) wd.forceDistance = WheelForceDistance(wd);
  Vector3 forwardForce = wd.hit.forwardDir * (wd.tireForce.y + wd.dragForce.y);
  Vector3 sidewaysForce = wd.hit.sidewaysDir * (wd.tireForce.x + wd.dragForce.x);
  // One non-finite force would ruin the body for good, so the wheel is skipped for this step.
  if (!forwardForce.IsFinite() || !sidewaysForce.IsFinite()) return;
  // Sideways forces act above the ground, less tipping; steered wheels shift theirs along.
  Vector3 sidewaysPoint = wd.hit.point + wd.transform->up() * (antiRoll * wd.forceDistance);
  // Moves the sideways force along the vehicle by part of the wheelbase: 3.0 with a bias of 0.3
  // shifts it 0.6 back, and 0.5 not at all.
  if (wd.wheel.steer && wd.steerAngle != 0.0f && Mathf::Sign(wd.steerAngle) != Mathf::Sign(wd.tireSlip.x))
    sidewaysPoint += wd.transform->forward() * ((m_frame.frontPosition - m_frame.rearPosition) * (handlingBias - 0.5f));
  rb->AddForceAtPosition(forwardForce, wd.hit.point);
  rb->AddForceAtPosition(sidewaysForce, sidewaysPoint);
  Collider* ground = wd.hit.collider.Get();
  if (Rigidbody* body = ground ? ground->attachedRigidbody() : nullptr; body && !body->isKinematic()) {
    body->AddForceAtPosition(-forwardForce, wd.hit.point);
    body->AddForceAtPosition(-sidewaysForce, sidewaysPoint);
  }
}

// Lets the wheel sleep by setting the torque to exactly zero. The wheel must be slow, 0.2 s must
// have passed since a strong impact, and either the brakes hold within the grip or the handbrake
// is on. The handbrake counts for every wheel, even those it does not act on.
void VehicleController::UpdateWheelSleep(WheelData& wd) {
  bool still = wd.localVelocity.Magnitude() < sleepVelocity;
  bool calm = Time::time() - m_lastStrongImpactTime > 0.2f;
  bool held = wd.isBraking && wd.rawTireForce.x >= std::fabs(wd.localRigForce.x) &&
              wd.rawTireForce.y >= std::fabs(wd.localRigForce.y);
  bool parked = m_usesHandbrake && m_handbrakeInput > 0.1f;
  wd.collider->set_motorTorque(still && calm && (held || parked) ? 0.0f : 0.00001f);
}

void VehicleController::ComputeExtendedTireData(WheelData& wd) {
  wd.combinedTireSlip = wd.tireSlip.Magnitude();
  // 1 means the wheel carries an even share of the weight; the nominal load is refreshed in
  // FixedUpdate under the same switch.
  wd.downforceRatio = m_nominalDownforce > 0.0f ? wd.hit.force / m_nominalDownforce : 0.0f;
}

// Both forces grow with the square of the world speed and act at the centre of mass's height, at a
// point between the axles set by aeroBalance. At 20 m/s a drag of 0.5 gives 200.
void VehicleController::ApplyAerodynamics() {
  Rigidbody* rb = m_rigidbody.Get();
  Vector3 v = rb->velocity();
  float sq = v.SqrMagnitude();
  Vector3 d = v.Normalized();
  float comHeight = rb->centerOfMass().y;
  Vector3 point = m_transform->TransformPoint(
      {0.0f, comHeight, Mathf::Lerp(m_frame.rearPosition, m_frame.frontPosition, aeroBalance)});
  Vector3 dragForce = d * (-sq * aeroDrag);
  if (dragForce.IsFinite()) rb->AddForceAtPosition(dragForce, point);
  if (m_groundedWheels > 0) {
    // Scaled by how far the motion points forward: sliding sideways gives none, and reversing
    // turns it upward.
    Vector3 down = m_transform->up() * (-Vector3::Dot(m_transform->forward(), d) * sq * aeroDownforce);
    if (down.IsFinite()) rb->AddForceAtPosition(down, point);
  }
}

// ---------------------------------------------------------------------------------------------
// Steering and the visible wheels

void VehicleController::ComputeSteerAngle() {
  // Checked again here, because Update also calls this and FixedUpdate leaves before its own check
  // when the fuel has run out.
  float input = Mathf::IsFinite(m_steerInput) ? Mathf::Clamp(m_steerInput, -1.0f, 1.0f) : 0.0f;
  float angle = maxSteerAngle * input;
  // 0 up to 0.1 m/s and 1 from 3 m/s forward. It is 0 in reverse, so the limit and the assist do
  // not act there.
  float t = Mathf::InverseLerp(0.1f, 3.0f, m_speed);
  if (steeringLimit) {
    float denom = t * m_speed * steeringLimitRatio;
    float s = denom > 0.0f ? Mathf::Clamp01(3.0f / denom) : 1.0f;
    // At 12 m/s with a ratio of 0.5 the sine is 3 / 6, a limit of 30 degrees. In a slide the limit
    // opens up to the slide angle, so the driver can still countersteer.
    float limit = Mathf::Min(maxSteerAngle, Mathf::Max(std::asin(s) * Mathf::Rad2Deg, std::fabs(m_speedAngle)));
    angle = Mathf::Clamp(angle, -limit, limit);
  }
  // Steers toward the direction of travel, starting at 2 degrees of slide and full from 3: a 10
  // degree slide at ratio 0.5 adds 5 degrees.
  float assist = steeringAssist
                     ? Mathf::InverseLerp(2.0f, 3.0f, std::fabs(m_speedAngle)) * t * m_speedAngle * steeringAssistRatio
                     : 0.0f;
  m_steerAngle = Mathf::Clamp(angle + assist, -maxSteerAngle, maxSteerAngle);
}

void VehicleController::UpdateSteering(WheelData& wd) {
  if (!wd.collider) return;
  // Steered rear wheels turn the opposite way, so both axles help the same turn.
  if (wd.wheel.steer) wd.steerAngle = wd.positionRatio < 0.5f ? -m_steerAngle : m_steerAngle;
  else wd.steerAngle = 0.0f;
  float angle = wd.steerAngle;
  if (!disableSteerAngleCorrection && m_transform) {
    // A tilted mount: steer so the wheel's heading, seen from above the vehicle, is the angle.
    Vector3 up = m_transform->up();
    Vector3 dir = Quaternion::AngleAxis(angle, wd.transform->up()) * wd.transform->forward();
    dir -= Vector3::Project(dir, up);
    angle = Vector3::Angle(m_transform->forward(), dir) * Mathf::Sign(Vector3::Dot(dir, m_transform->right()));
  }
  // Only the collider gets the corrected angle; wd.steerAngle keeps the plain one, which the
  // visible wheel and handlingBias use.
  wd.collider->set_steerAngle(angle);
}

void VehicleController::UpdateTransform(WheelData& wd, float dt) {
  if (!wd.collider) return;
  // Kept within one turn, as a growing angle would lose precision over a long drive.
  wd.angularPosition = std::fmod(wd.angularPosition + wd.angularVelocity * dt, 2.0f * Mathf::PI);
  if (!Mathf::IsFinite(wd.angularPosition)) wd.angularPosition = 0.0f;
  Transform* wheelT = wd.wheel.wheelTransform.Get();
  Transform* caliperT = wd.wheel.caliperTransform.Get();
  if (!wheelT && !caliperT) return;
  Vector3 centre;
  Quaternion pose;
  wd.collider->GetWorldPose(centre, pose);
  // The pose's rotation is not used: the spin comes from the tyre model's angular velocity.
  Quaternion steered = wd.transform->rotation() * Quaternion::Euler(0, wd.steerAngle, 0);
  Quaternion spun = steered * Quaternion::Euler(wd.angularPosition * Mathf::Rad2Deg, 0, 0);
  // A wheel under its caliper moves with it: place the caliper first.
  if (caliperT && wd.isWheelChildOfCaliper) caliperT->SetPositionAndRotation(centre, steered);
  if (wheelT) wheelT->SetPositionAndRotation(centre, spun);
  if (caliperT && !wd.isWheelChildOfCaliper) caliperT->SetPositionAndRotation(centre, steered);
}

void VehicleController::Update() {
  float dt = Time::deltaTime();
  switch (wheelUpdateRate) {
    case UpdateRate::OnUpdate:
    case UpdateRate::OnFixedUpdate:
      // Already done in the physics step. OnFixedUpdate with Accurate goes on and moves the wheels
      // here on each frame.
      if (wheelUpdateRate == UpdateRate::OnFixedUpdate && wheelPositionMode == PositionMode::Fast) return;
      ComputeSteerAngle();
      for (WheelData& wd : m_wheelData) {
        UpdateSteering(wd);
        UpdateTransform(wd, dt);
      }
      break;
    case UpdateRate::Disabled:
      ComputeSteerAngle();
      // The colliders are still steered, or the vehicle would not turn; only the visible wheels
      // are left alone.
      for (WheelData& wd : m_wheelData) UpdateSteering(wd);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Impacts, for effects

void VehicleController::OnCollisionEnter(const Collision& c) {
  if (processContacts) CollectContact(c);
}
void VehicleController::OnCollisionStay(const Collision& c) {
  if (processContacts) CollectContact(c);
}

// Keeps a contact only if it is fast enough, direct enough and not too soon after the last one
// kept. Kept impacts wait in m_impacts until FixedUpdate hands them out.
void VehicleController::CollectContact(const Collision& c) {
  if (c.contacts.empty()) return;
  float now = Time::time();
  Vector3 rel = c.relativeVelocity;
  float speed = rel.Magnitude();
  // The speed divides below, so impactMinSpeed has to stay above 0 to keep out contacts without
  // motion.
  if (speed < impactMinSpeed) return;
  const ContactPoint& cp = c.contacts[0];
  // Head-on enough to count as a hit rather than a scrape.
  float along = std::fabs(Vector3::Dot(rel, cp.normal)) / speed;
  // 1 is a straight hit and 0 a pure slide; a threshold of 0.6 accepts hits within about 53
  // degrees of the normal.
  if (along < impactThreeshold) return;
  // Set ahead of the interval test, because UpdateWheelSleep needs to know of strong hits that are
  // not reported.
  m_lastStrongImpactTime = now;
  if (now < m_nextImpactTime) return;
  static std::minstd_rand rng(12345);
  // Spreads the reports out: an interval of 0.2 with 0.4 random waits between 0.2 and just under
  // 0.6 seconds. The fixed seed repeats the same sequence on each run.
  float jitter = impactIntervalRandom * static_cast<float>(rng() % 1000) / 1000.0f;
  m_nextImpactTime = now + impactInterval + jitter;
  m_lastImpactTime = now;
  m_impacts.push_back({cp.point, cp.normal, rel});
}

void VehicleController::HandleImpacts() {
  if (m_impacts.empty()) return;
  // Taken out before the calls, so an impact added by a handler waits for the next round and does
  // not disturb this loop.
  auto impacts = std::move(m_impacts);
  m_impacts.clear();
  for (const VehicleImpact& i : impacts) onImpact(i);
}

// Lists the controller's settings and the types they are made of, under the same names and numbers
// as RegisterVehicleTypes; a change to one list belongs in the other as well.
void RegisterVehicleControllerTypes() {
  Reflect::Enum<CenterOfMassMode>("CenterOfMassMode", {{"Transform", 0}, {"Parametric", 1}});
  Reflect::Enum<BrakeMode>("BrakeMode", {{"Slip", 0}, {"Ratio", 1}});
  Reflect::Enum<UpdateRate>("UpdateRate", {{"OnUpdate", 0}, {"OnFixedUpdate", 1}, {"Disabled", 2}});
  Reflect::Enum<PositionMode>("PositionMode", {{"Accurate", 0}, {"Fast", 1}});
  Reflect::Enum<SurfaceType>("SurfaceType", {{"Hard", 0}, {"Soft", 1}});
  Reflect::Record<Wheel>("Wheel", [](auto& f) {
    f.Field("wheelCollider", &Wheel::wheelCollider);
    f.Field("wheelTransform", &Wheel::wheelTransform);
    f.Field("caliperTransform", &Wheel::caliperTransform);
    f.Field("steer", &Wheel::steer);
    f.Field("drive", &Wheel::drive);
    f.Field("brake", &Wheel::brake);
    f.Field("handbrake", &Wheel::handbrake);
  });
  Reflect::Record<GroundMaterial>("GroundMaterial", [](auto& f) {
    f.Field("physicMaterial", &GroundMaterial::physicMaterial);
    f.Field("grip", &GroundMaterial::grip);
    f.Field("drag", &GroundMaterial::drag);
    f.Field("marksRenderer", &GroundMaterial::marksRenderer);
    f.Field("particleEmitter", &GroundMaterial::particleEmitter);
    f.Field("surfaceType", &GroundMaterial::surfaceType);
  });
  Reflect::Component<GroundMaterialManager>("GroundMaterialManager", [](auto& f) {
    f.Field("groundMaterials", &GroundMaterialManager::groundMaterials);
  });
  Reflect::Component<VehicleController>("VehicleController", [](auto& f) {
    using V = VehicleController;
    f.Field("wheels", &V::wheels);
    f.Field("_IsAIActive", &V::_IsAIActive);
    f.Field("centerOfMassMode", &V::centerOfMassMode);
    f.Field("centerOfMassPosition", &V::centerOfMassPosition);
    f.Field("centerOfMassHeightOffset", &V::centerOfMassHeightOffset);
    f.Field("centerOfMassTransform", &V::centerOfMassTransform);
    f.Field("maxSpeedForward", &V::maxSpeedForward);
    f.Field("maxSpeedReverse", &V::maxSpeedReverse);
    f.Field("tireFriction", &V::tireFriction);
    f.Field("rollingResistance", &V::rollingResistance);
    f.Field("antiRoll", &V::antiRoll);
    f.Field("maxSteerAngle", &V::maxSteerAngle);
    f.Field("aeroDrag", &V::aeroDrag);
    f.Field("aeroDownforce", &V::aeroDownforce);
    f.Field("driveBalance", &V::driveBalance);
    f.Field("brakeBalance", &V::brakeBalance);
    f.Field("tireFrictionBalance", &V::tireFrictionBalance);
    f.Field("aeroBalance", &V::aeroBalance);
    f.Field("handlingBias", &V::handlingBias);
    f.Field("maxDriveForce", &V::maxDriveForce);
    f.Field("forceCurveShape", &V::forceCurveShape);
    f.Field("maxDriveSlip", &V::maxDriveSlip);
    f.Field("driveForceToMaxSlip", &V::driveForceToMaxSlip);
    f.Field("maxBrakeForce", &V::maxBrakeForce);
    f.Field("brakeForceToMaxSlip", &V::brakeForceToMaxSlip);
    f.Field("brakeMode", &V::brakeMode);
    f.Field("maxBrakeSlip", &V::maxBrakeSlip);
    f.Field("maxBrakeRatio", &V::maxBrakeRatio);
    f.Field("handbrakeMode", &V::handbrakeMode);
    f.Field("maxHandbrakeSlip", &V::maxHandbrakeSlip);
    f.Field("maxHandbrakeRatio", &V::maxHandbrakeRatio);
    f.Field("tractionControl", &V::tractionControl);
    f.Field("tractionControlRatio", &V::tractionControlRatio);
    f.Field("brakeAssist", &V::brakeAssist);
    f.Field("brakeAssistRatio", &V::brakeAssistRatio);
    f.Field("steeringLimit", &V::steeringLimit);
    f.Field("steeringLimitRatio", &V::steeringLimitRatio);
    f.Field("steeringAssist", &V::steeringAssist);
    f.Field("steeringAssistRatio", &V::steeringAssistRatio);
    f.Field("wheelUpdateRate", &V::wheelUpdateRate);
    f.Field("wheelPositionMode", &V::wheelPositionMode);
    f.Field("sleepVelocity", &V::sleepVelocity);
    f.Field("defaultGroundGrip", &V::defaultGroundGrip);
    f.Field("defaultGroundDrag", &V::defaultGroundDrag);
    f.Field("disallowRuntimeChanges", &V::disallowRuntimeChanges);
    f.Field("disableSteerAngleCorrection", &V::disableSteerAngleCorrection);
    f.Field("processContacts", &V::processContacts);
    f.Field("impactThreeshold", &V::impactThreeshold);
    f.Field("impactInterval", &V::impactInterval);
    f.Field("impactIntervalRandom", &V::impactIntervalRandom);
    f.Field("impactMinSpeed", &V::impactMinSpeed);
    f.Field("computeExtendedTireData", &V::computeExtendedTireData);
    f.Property("isFuelEnded", &V::isFuelEnded, &V::set_isFuelEnded);
  });
}

}  // namespace furrow
