// A small world for each test: an engine, a physics world, default project settings, and a
// behaviour that writes down the contact messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace furrow::test {

// Writes "Enter:Other", "Stay:Other", "Exit:Other" (collision messages as "CEnter:Other" ...).
// `also`, when set, receives the lines too (it outlives the log).
class ContactLog : public Behaviour {
 public:
  // In order of arrival, growing until Take() empties it.
  std::vector<std::string> lines;
  // Several logs pointed at one vector record the order of messages across objects.
  std::vector<std::string>* also = nullptr;
  // Copies from the enter messages only; Take() leaves them in place.
  std::vector<Collision> collisions;
  void Add(const std::string& s) {
    lines.push_back(s);
    if (also) also->push_back(s);
  }
  void OnTriggerEnter(Collider* c) override { Add("Enter:" + c->gameObject()->name); }
  void OnTriggerStay(Collider* c) override { Add("Stay:" + c->gameObject()->name); }
  void OnTriggerExit(Collider* c) override { Add("Exit:" + c->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    Add("CEnter:" + c.gameObject()->name);
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { Add("CStay:" + c.gameObject()->name); }
  void OnCollisionExit(const Collision& c) override { Add("CExit:" + c.gameObject()->name); }
  // Returns what came since the last call, so a test can check one stretch of steps at a time.
  std::vector<std::string> Take() {
    auto out = lines;
    lines.clear();
    return out;
  }
};

class PhysicsTest : public testing::Test {
 protected:
  PhysicsTest() {
    // These settings are static and outlast a test, so each test starts by putting them back,
    // whatever the one before it chose.
    Physics::gravity = {0.0f, -9.81f, 0.0f};
    Physics::queriesHitTriggers = true;
    Physics::ResetLayerCollisionMatrix();
  }
  ~PhysicsTest() override { Physics::ResetLayerCollisionMatrix(); }

  // One frame of exactly one physics step.
  void Step(int n = 1) {
    // Step(100) is therefore two seconds of world time.
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }

  // The box is 1 m thick, so its centre goes half a metre under the wanted top: top 0 puts it at
  // -0.5.
  GameObject* Ground(float top = 0.0f) {
    auto* g = new GameObject("Ground");
    auto* box = g->AddComponent<BoxCollider>();
    box->set_size({200.0f, 1.0f, 200.0f});
    g->transform()->set_position({0.0f, top - 0.5f, 0.0f});
    return g;
  }

  // With mass 0 no Rigidbody is added and the collider is static; any mass above 0 makes it a
  // moving body.
  template <class C = BoxCollider>
  GameObject* Solid(const char* name, const Vector3& pos, float mass = 0.0f) {
    auto* g = new GameObject(name);
    g->transform()->set_position(pos);
    g->AddComponent<C>();
    if (mass > 0.0f) g->AddComponent<Rigidbody>()->set_mass(mass);
    return g;
  }

  // Static as it stands; a test that wants it carried by a body adds the Rigidbody itself.
  GameObject* Trigger(const char* name, const Vector3& pos, const Vector3& size) {
    auto* g = new GameObject(name);
    g->transform()->set_position(pos);
    auto* box = g->AddComponent<BoxCollider>();
    box->set_size(size);
    box->set_isTrigger(true);
    return g;
  }

  // Declared before the world, so it is built first and destroyed last.
  Engine engine;
  PhysicsWorld world;
};

// Compares by component, so a failure shows the axis; an eps of 0 asks for equal values.
inline void ExpectNear(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace furrow::test
