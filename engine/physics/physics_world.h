// The physics world: owns the simulation and takes its turn in the engine's fixed step.
//
//   PhysicsWorld world;   // becomes the current world and joins the running engine
//
// Each physics step, before the behaviours' fixed step: new and changed bodies, colliders and
// joints are put in place; placements that code changed go to the simulation; ray-cast wheels
// cast their ground rays and push their bodies. After it: what the behaviours moved goes to
// the simulation, which takes exactly one step of the fixed length; bodies' placements come
// back to their objects; then the touching pairs are compared with the previous step's and
// trigger and collision enter / stay / exit are sent to the behaviours concerned.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/engine.h"

namespace furrow {

class PhysicsWorld : public Subsystem {
 public:
  // Takes in every physics component already enabled in the loaded scenes.
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world that components join; null when there is none.
  static PhysicsWorld* Current();

  // Each physics step: the wheels cast their ground rays and push their bodies before the
  // behaviours' fixed step, so it works on this step's ground; the simulation steps after it.
  void BeforeFixedStep(float dt) override;
  void RunStage(float dt) override;

  // Only the ray-cast wheels' part of a step (their rays and suspension forces); the step
  // runs it itself. For benchmarks and tools that time it alone.
  void UpdateWheels(float dt);

  // Constraint solver iterations per step (default 20).
  int solverIterations() const;
  void set_solverIterations(int n);

  struct Stats {
    size_t bodies = 0;
    size_t staticColliders = 0;  // static solids, simulated as sleeping objects
    size_t staticTriggers = 0;   // kept outside the simulation, in a grid
    size_t joints = 0;
    size_t touchingPairs = 0;    // pairs kept: a static trigger and a body nobody listens to are not
  };
  Stats GetStats() const;

  struct Impl;
  Impl& impl() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace furrow
