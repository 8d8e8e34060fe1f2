// The playing bot's harvest: drives the combine out to the ripe field, lowers the header,
// reaps it in rows and sweeps up what it missed; where the level brings a grain trolley, it
// pulls up with the pipe side beside it and waits while the tank pours out.
#include <algorithm>
#include <cmath>

#include "app/playing_bot.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/flow/game_manager.h"
#include "game/hauling/carriers.h"
#include "game/vehicles/harvester_controller.h"

namespace furrow {

namespace {
Vector3 Level(const Vector3& v) { return {v.x, 0, v.z}; }

// The grain trolley the active checkpoint brought, if any.
Trolly* LevelTrolley(GameManager* gm) {
  GameObject* extra = gm->extraVehile.Get();
  return extra ? extra->GetComponent<Trolly>() : nullptr;
}
}  // namespace

bool PlayingBot::IsHarvest(GameManager* gm) {
  GameObject* player = gm->PlayerObject();
  return player && player->GetComponent<HarvesterController>();
}

void PlayingBot::Harvest(GameManager* gm, Transform* vehicle, float speed, long long frame) {
  auto* combine = vehicle ? vehicle->gameObject()->GetComponent<HarvesterController>() : nullptr;
  if (!combine) return;
  // Brakes to a stop and then lets go (held, the brake pedal would reverse).
  auto hold = [&] {
    if (speed > 0.2f) Pad(0, 0, 1);
    else if (speed < -0.2f) Pad(0, 0.4f, 0);  // rolling back: the brake pedal would reverse
    else Pad(0, 0, 0);
  };
  switch (m_harvest) {
    case HarvestStep::Start:
      PlanTravel(vehicle->position(), FieldEntry(gm));
      m_harvest = HarvestStep::Travel;
      Step("drive the combine the farm roads to the field");
      return;
    case HarvestStep::Travel:
      if (Follow(vehicle, speed, 6.0f)) return;
      if (Button* work = gm->taskButton.Get(); !combine->isClutivating && work && work->gameObject()->activeInHierarchy()) {
        Pad(0, 0, 1);
        Tap(work, frame);
        Step("tap WORK: the header comes down");
        m_waitUntil = frame + 20;
        return;
      }
      PlanWork(gm, vehicle);
      m_harvest = HarvestStep::Reap;
      return;
    case HarvestStep::Reap:
      if (Follow(vehicle, speed, m_sweeps == 0 ? 3.5f : 2.5f)) return;
      if (m_sweeps < 4 && PlanSweep(gm, vehicle)) {
        ++m_sweeps;
        return;
      }
      m_harvest = HarvestStep::Unload;
      m_path.clear();
      return;
    case HarvestStep::Unload: {
      Trolly* trolley = LevelTrolley(gm);
      if (!trolley) {
        hold();  // nothing more to do: wait for the level to end
        return;
      }
      if (m_path.empty()) {
        // Alongside the trolley with the pipe (behind the cab on the left) over its bed,
        // heading the way the trolley points.
        Transform* t = trolley->transform();
        Vector3 fwd = Level(t->forward()).Normalized();
        Vector3 left{-fwd.z, 0, fwd.x};  // the combine's left, seen from above (Y up, X right)
        Vector3 bed = Level(t->position()) - fwd * 0.4f;
        Vector3 spot = bed - left * 5.4f + fwd * 1.7f;
        Vector3 at = Level(vehicle->position());
        Vector3 heading = Level(vehicle->forward()).Normalized();
        std::vector<Vector3> pts{at};
        // Already coming along the trolley's line: straight on; otherwise round to the start
        // of the line first, well clear of the trolley.
        bool lined = Vector3::Dot(heading, fwd) > 0.7f && Vector3::Dot(spot - at, fwd) > 4.0f &&
                     std::fabs(Vector3::Dot(at - spot, left)) < 4.0f;
        if (!lined) {
          pts.push_back(spot - fwd * 14.0f);
          pts.push_back(spot - fwd * 7.0f);
        }
        pts.push_back(spot - fwd * 2.0f);
        pts.push_back(spot + fwd * 1.5f);
        m_path = pts;
        m_pathIndex = 0;
        Step("pull up beside the grain trolley");
      }
      if (!Follow(vehicle, speed, 2.5f)) {
        hold();
        if (m_harvest != HarvestStep::Pour) Step("stop with the pipe over the trolley and unload");
        m_harvest = HarvestStep::Pour;
      }
      return;
    }
    case HarvestStep::Pour:
      hold();
      return;
  }
}

}  // namespace furrow
