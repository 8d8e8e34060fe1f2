// Help for a stuck player: when the player's vehicle has barely moved for a few seconds with
// the throttle held, the HUD shows a RESET button. Pressing it sets the vehicle back on its
// wheels on the nearest farm road, with whatever is hitched behind it, and costs seconds of
// the countdown. A reset never helps the player along: the vehicle is never put nearer the
// current checkpoint than the road point nearest to where it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Text;

// A place on a road where a vehicle may be set down, and the road's direction there.
struct RoadPoint {
  Vector3 position;
  Vector3 along;  // unit, horizontal
};

// Points down the middle of every active object tagged `tag` that has a mesh, along its longer
// side, about `spacing` metres apart (and one at each end).
std::vector<RoadPoint> FindRoadPoints(const std::string& tag = "Road", float spacing = 4.0f);

// The index of the point a vehicle at `from` is set down at, or -1 when there are none: the
// point nearest to it (seen from above) whose spot `isFree` says is clear, but never one nearer
// the `target` than the nearest point of all (no target: any distance will do). When no spot
// qualifies, the nearest point of all.
int ChooseResetPoint(const std::vector<RoadPoint>& points, const Vector3& from, const Vector3* target,
                     const std::function<bool(const RoadPoint&)>& isFree);

class StuckHelp : public Behaviour {
 public:
  Ref<GameObject> resetButton;  // shown while the player's vehicle is stuck
  Ref<Text> costText;           // the button's small print, written from timeCost
  float stuckSeconds = 4;       // throttle held this long ...
  float stuckDistance = 1.5f;   // ... without getting this far counts as stuck
  float freeDistance = 3;       // the button goes again once the vehicle got this far
  float timeCost = 10;          // seconds a reset takes off the countdown
  float liftAboveGround = 0.3f;
  std::string roadTag = "Road";

  void FixedUpdate() override;
  // The RESET button: sets the player's vehicle back on the road and takes the time.
  void OnClickReset();

  // Puts `vehicle` upright at rest on the road point chosen for it, heading along the road
  // (toward the target when there is one), with the implements hitched behind it straight
  // behind and the loose pieces they carry moved with them. False when it stays (no roads).
  bool ResetVehicle(GameObject* vehicle, const Vector3* target);

  bool showing() const { return m_showing; }
  float heldSeconds() const { return m_held; }

 private:
  void Show(bool on);
  Ref<GameObject> m_watched;  // the vehicle the anchor belongs to
  Vector3 m_anchor;
  float m_held = 0;
  bool m_showing = false;
};

// Registers StuckHelp with reflection.
void RegisterStuckHelpTypes();

}  // namespace furrow
