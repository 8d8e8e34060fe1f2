// Keeps a player's vehicle in play: one that has lain on its side for a while is set back on
// its wheels where it is, and one that has fallen below the ground is put back on the
// nearest road.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class Rigidbody;

class VehicleRecovery : public Behaviour {
 public:
  float sideTiltDegrees = 50;    // tilted this far from upright the vehicle counts as on its side
  float rightAfterSeconds = 3;   // on its side (and nearly still) this long, it is set upright
  float stillSpeed = 3;          // metres per second under which the time on its side counts
  float fallenBelow = -5;        // a vehicle origin this far below the ground has fallen out
  float liftAboveGround = 0.3f;  // how high above the ground it is put down
  std::string roadTag = "Road";  // the objects a fallen vehicle is put back on

  void FixedUpdate() override;

  // Sets the vehicle upright at its place (the heading kept), on the ground below it.
  void SetUpright();
  // Puts the vehicle on the nearest road, upright and at rest.
  void PutOnNearestRoad();
  float onSideSeconds() const { return m_onSide; }

 private:
  void PlaceAtRest(const Vector3& at, float yaw);
  // The ground's height under (x, z), not counting the vehicle itself; false when none.
  bool GroundHeight(const Vector3& at, float& y) const;
  float Heading() const;
  float m_onSide = 0;
};

// Registers VehicleRecovery with reflection.
void RegisterVehicleRecoveryTypes();

}  // namespace furrow
