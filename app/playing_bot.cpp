/*
 * Plays a level by itself, stepping through phases from the briefing to the outcome and acting
 * through the same touches and gamepad a player would use. Frame runs once per frame: it lifts a
 * pending tap, looks for the outcome, sits out waits and back-offs, and then acts for the current
 * phase. The planning methods fill m_path and Follow steers along it through Drive and Pad, so a
 * new plan replaces the old route and must reset m_pathIndex. Step logs what was done for the
 * report.
 */
#include "app/playing_bot.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/main_tile.h"
#include "game/flow/game_manager.h"
#include "game/vehicles/harvester_controller.h"

namespace furrow {

namespace {
constexpr float kMaxSteer = 35.0f;  // the tractor's full lock, degrees
// Scripted fingers start at 9, so a script and the bot can touch at the same time without mixing
// up their fingers.
constexpr int kFinger = 8;

// Drops the height, so distances and angles are measured on the ground plane and slopes do not
// disturb the steering.
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

bool Shown(const Ref<Button>& b) {
  Button* button = b.Get();
  return button && button->gameObject()->activeInHierarchy();
}

Button* FirstShownButton(GameObject* panel) {
  if (!panel || !panel->activeInHierarchy()) return nullptr;
  for (Button* b : panel->GetComponentsInChildren<Button>())
    if (b->gameObject()->activeInHierarchy()) return b;
  return nullptr;
}

// Searches depth first, starting with t itself, and returns the first match or null.
Transform* FindChild(Transform* t, const std::string& name) {
  if (!t) return nullptr;
  if (t->gameObject()->name == name) return t;
  for (Transform* c : t->Children())
    if (Transform* r = FindChild(c, name)) return r;
  return nullptr;
}

// The implement's working trigger: the widest trigger box on it.
BoxCollider* WorkTrigger(GameObject* implement) {
  // Stays null when there is no trigger box; PlanWork then keeps the width and lead it had.
  BoxCollider* best = nullptr;
  for (BoxCollider* b : implement->GetComponentsInChildren<BoxCollider>(true))
    if (b->isTrigger() && (!best || b->size().x > best->size().x)) best = b;
  return best;
}

// A stick value that comes out of the pad's dead zone as `v`.
float StickFor(float v) {
  // A request for zero must give a centred stick; the formula below would put it at the edge of
  // the dead zone.
  if (std::fabs(v) < 0.01f) return 0.0f;
  // With a dead zone of 0.2, for example, a wanted 0.5 becomes 0.2 + 0.8 * 0.5 = 0.6.
  return Mathf::Sign(v) * (kStickDeadZone + (1.0f - kStickDeadZone) * std::min(1.0f, std::fabs(v)));
}
float TriggerFor(float v) {
  if (v < 0.01f) return 0.0f;
  return kTriggerDeadZone + (1.0f - kTriggerDeadZone) * std::min(1.0f, v);
}

// Points every `step` metres along a polyline.
std::vector<Vector3> Densify(const std::vector<Vector3>& pts, float step) {
  std::vector<Vector3> out;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vector3 a = pts[i], b = pts[i + 1];
    float len = (b - a).Magnitude();
    // Rounding up keeps the gaps at or below step: 4 m at a step of 1.5 makes 3 pieces of 1.33 m.
    // At least one piece is made, so two equal points do not divide by zero.
    int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    // The end of each piece of the line is left out because the next one starts there; the very
    // last point is added after the loop.
    for (int k = 0; k < n; ++k) out.push_back(Vector3::Lerp(a, b, static_cast<float>(k) / static_cast<float>(n)));
  }
  if (!pts.empty()) out.push_back(pts.back());
  return out;
}

// An order of lanes in which each turn moves two or three lanes over (a turn the tractor
// can make with the tool behind it), starting at `first`.
std::vector<int> LaneOrder(int n, int first) {
  // A depth-first search with backtracking; first must lie within 0 to n - 1. Five lanes from 0
  // give 0, 2, 4, 1, 3, and four lanes from 1 give 1, 3, 0, 2.
  std::vector<int> order{first};
  std::vector<bool> used(static_cast<size_t>(n), false);
  used[static_cast<size_t>(first)] = true;
  std::function<bool()> dfs = [&]() -> bool {
    if (static_cast<int>(order.size()) == n) return true;
    int at = order.back();
    // Tried in order of preference, so two lanes over comes before wider turns.
    for (int d : {2, -2, 3, -3, 4, -4, 1, -1}) {
      int next = at + d;
      if (next < 0 || next >= n || used[static_cast<size_t>(next)]) continue;
      // The lane next door is allowed only with three lanes or fewer, where it may be the only way
      // on: three lanes from 0 give 0, 2, 1.
      if ((d == 1 || d == -1) && n > 3) continue;
      used[static_cast<size_t>(next)] = true;
      order.push_back(next);
      if (dfs()) return true;
      // A dead end must undo both the order and the used mark, or the lane would be lost to later
      // tries.
      order.pop_back();
      used[static_cast<size_t>(next)] = false;
    }
    return false;
  };
  // Some starts have no such order, for example lane 0 of four. The lanes are then taken in plain
  // order from 0, whatever first was.
  if (!dfs()) {
    order.clear();
    for (int i = 0; i < n; ++i) order.push_back(i);
  }
  return order;
}

// Whether a tile still needs the work the hitched tool does.
bool NeedsWork(const MainTile* t, GameObject* implement) {
  if (implement->GetComponent<HarvesterController>()) return t->isRiped;
  if (implement->GetComponent<vx_Seeder>()) return !t->isSeeded && !t->isGrow && !t->isRiped;
  if (implement->GetComponent<vx_SprayMachine>()) return !t->isSpray;
  // Any tool that is not a harvester, seeder or sprayer is treated as a plough.
  return !t->isPlough;
}
}  // namespace

void PlayingBot::Step(const std::string& what) {
  // Times are rounded to hundredths of a second: 12.3456 is logged as 12.35.
  m_steps.push_back({{"t", std::round(Time::timeAsDouble() * 100.0) / 100.0}, {"step", what}});
}

void PlayingBot::Tap(Button* b, long long frame) {
  auto* rt = b ? b->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  auto c = rt->ScreenCorners();
  // Corners 0 and 2 lie opposite each other, so their mean is the button's centre.
  m_tapAt = (c[0] + c[2]) * 0.5f;
  Input::InjectTouch(kFinger, TouchPhase::Began, m_tapAt);
  // The lift comes two frames later from ReleaseTaps. Until then Frame does nothing else, so the
  // one finger is not pressed twice.
  m_tapRelease = frame + 2;
}

void PlayingBot::ReleaseTaps(long long frame) {
  // The >= still lifts the finger if the exact frame was missed; -1 means no tap is pending.
  if (m_tapRelease >= 0 && frame >= m_tapRelease) {
    Input::InjectTouch(kFinger, TouchPhase::Ended, m_tapAt);
    m_tapRelease = -1;
  }
}

void PlayingBot::Pad(float steer, float throttle, float brake) {
  // Starts from a fresh state, so Pad(0, 0, 1) also centres the wheel and lets go of the throttle.
  GamepadState pad;
  pad.leftX = StickFor(Mathf::Clamp(steer, -1.0f, 1.0f));
  pad.rightTrigger = TriggerFor(throttle);
  pad.leftTrigger = TriggerFor(brake);
  Input::SetGamepadState(pad);
}

// True only on the frame of the tap. While the notice is being read this returns false, and the
// bot goes on driving.
bool PlayingBot::HandleNotice(GameManager* gm, long long frame) {
  Button* ok = FirstShownButton(gm->Notificationpanel.Get());
  if (!ok) {
    m_noticeSeen = -1;
    return false;
  }
  // Read it first, as a player would.
  if (m_noticeSeen < 0) m_noticeSeen = frame;
  // A notice first seen at frame 100 is tapped at 130, lifted at 132, and the bot acts again at
  // 136.
  if (frame - m_noticeSeen < 30) return false;
  Tap(ok, frame);
  Step("tap " + ok->gameObject()->name + " on a notice");
  // Starts the reading time afresh for the next notice.
  m_noticeSeen = -1;
  m_waitUntil = frame + 6;
  return true;
}

void PlayingBot::Drive(Transform* vehicle, const Vector3& target, float speed, float cruise, bool reverse) {
  Vector3 fwd = Flat(vehicle->forward());
  Vector3 to = Flat(target) - Flat(vehicle->position());
  float steer;
  float angle;
  if (!reverse) {
    angle = Vector3::SignedAngle(fwd, to, Vector3::up());
    // Full lock is reached when the target is 35 degrees off; Pad clamps anything beyond.
    steer = angle / kMaxSteer;
  } else {
    angle = Vector3::SignedAngle(-fwd, to, Vector3::up());
    // When backing, the angle is measured from the tail, and the sign flips because the wheels
    // swing the tail the other way.
    steer = -angle / kMaxSteer;
  }
  // Slows for turns: a cruise of 7 drops to 5.6 at 30 degrees off and to 3.85 at 60.
  float want = cruise * (std::fabs(angle) > 50 ? 0.55f : (std::fabs(angle) > 25 ? 0.8f : 1.0f));
  // Turned round for reverse, so a positive err means too slow in the wanted direction either way.
  float v = reverse ? -speed : speed;
  float err = want - v;
  float power = 0, brake = 0;
  // The 0.3 gets it moving even for a small shortfall; 1 too slow gives 0.75, and about 1.56 gives
  // full power. Up to 1 too fast it coasts, which keeps it from switching between pedals.
  if (err > 0) power = Mathf::Clamp(0.3f + err * 0.45f, 0.0f, 1.0f);
  else if (err < -1.0f) brake = Mathf::Clamp(-err * 0.35f, 0.0f, 1.0f);
  if (reverse) Pad(steer, brake, power);  // the brake pedal reverses once stopped
  else Pad(steer, power, brake);
}

// False means there is no path or its end is reached; the caller then decides what comes next.
bool PlayingBot::Follow(Transform* vehicle, float speed, float cruise) {
  if (m_path.empty()) return false;
  Vector3 at = Flat(vehicle->position());
  // Points nearer than this are passed over, so the vehicle aims ahead of itself. The index only
  // moves forward, so a path that comes back near itself does not pull it to an earlier stretch.
  const float lookahead = 4.0f;
  while (m_pathIndex + 1 < m_path.size() && Vector3::Distance(at, m_path[m_pathIndex]) < lookahead) ++m_pathIndex;
  // Arrival counts only on the last point, so passing near the end of the path early does not
  // finish it.
  if (m_pathIndex + 1 == m_path.size() && Vector3::Distance(at, m_path.back()) < 2.5f) return false;
  Drive(vehicle, m_path[m_pathIndex], speed, cruise);
  return true;
}

void PlayingBot::PlanTravel(const Vector3& from, const Vector3& entry) {
  // The farm roads: up the north road, east along the field road, in at the gate.
  std::vector<Vector3> pts{Flat(from)};
  // Joins the road at x = 1 at least 6 m further on, and not before z = 10: a start at z = 0 aims
  // for 10, one at z = 20 for 26.
  if (from.z < 40) pts.push_back({1.0f, 0, std::max(from.z + 6.0f, 10.0f)});
  pts.push_back({1.0f, 0, 52});
  pts.push_back({6.0f, 0, 59.5f});
  // Lines up 10 m before the entry at the same z, so the last stretch runs straight through the
  // gate.
  pts.push_back({entry.x - 10.0f, 0, entry.z});
  pts.push_back(entry);
  m_path = Densify(pts, 1.5f);
  m_pathIndex = 0;
}

Vector3 PlayingBot::FieldEntry(GameManager* gm) {
  auto* fm = dynamic_cast<FieldsManager*>(gm->fieldManager.Get());
  // Without a usable field a fixed entry point stands in, so a route can still be planned.
  if (!fm || fm->ActiveFields.empty() || !fm->ActiveFields[0]) return {42, 0, 61};
  Vector3 c = fm->ActiveFields[0]->position();
  return {c.x - 20.0f, 0, c.z - 1.0f};
}

void PlayingBot::PlanDelivery(const Vector3& from, const Vector3& goal, bool loadingBay) {
  // Kept so that Frame can tell when the marker has moved and a new route is needed.
  m_goal = Flat(goal);
  std::vector<Vector3> pts{Flat(from)};
  if (loadingBay) {
    // The loading bay east of the yard: turn off the farm road and drive straight through,
    // far enough that the trailer stops under the roof.
    pts.push_back({3.0f, 0, goal.z - 4.5f});
    pts.push_back({7.0f, 0, goal.z});
    // Runs 9 m past the goal because the trailer follows behind the tractor; Frame stops it once
    // the trailer is in place.
    pts.push_back({goal.x + 9.0f, 0, goal.z});
    m_path = Densify(pts, 1.5f);
    m_pathIndex = 0;
    Step("plan the way to the loading bay");
    return;
  }
  // A start this far east is taken to be the loading bay, so the route has to go round the
  // buildings first.
  if (from.x > 6.0f) {
    // Out of the loading bay on the far side, round the east of the bales and the shed, and
    // back onto the farm road north of the yard.
    pts.push_back({from.x + 4.0f, 0, from.z});
    pts.push_back({23.5f, 0, from.z + 4.0f});
    pts.push_back({23.5f, 0, 20.0f});
    pts.push_back({19.5f, 0, 25.0f});
    pts.push_back({6.0f, 0, 25.0f});
    pts.push_back({1.5f, 0, 29.0f});
  } else {
    // Out of the yard on the farm road.
    pts.push_back({2.0f, 0, from.z + 5.0f});
  }
  // A marker up the road is reached along it, one off to the side straight across, far
  // enough past it that the trailer ends up inside.
  if (std::fabs(goal.x - 1.0f) < 4.0f) {
    pts.push_back({1.0f, 0, goal.z + 10.0f});
  } else {
    // Points across the road towards the marker. A goal at x = -12 gives dir -1, so the run goes
    // from x = 3 straight across to x = -22.
    float dir = goal.x < 0 ? -1.0f : 1.0f;
    pts.push_back({1.0f - dir * 2.0f, 0, goal.z});
    pts.push_back({goal.x + dir * 10.0f, 0, goal.z});
  }
  m_path = Densify(pts, 1.5f);
  m_pathIndex = 0;
  Step("plan the way to the drop station");
}

void PlayingBot::PlanWork(GameManager* gm, Transform* vehicle) {
  auto* fm = dynamic_cast<FieldsManager*>(gm->fieldManager.Get());
  GameObject* implement = IsHarvest(gm) ? gm->PlayerObject() : gm->extraVehile.Get();  // a combine's own header
  // Cleared before the checks, so when no plan can be made Follow finds no path and Frame moves on
  // to a sweep or brakes.
  m_path.clear();
  m_pathIndex = 0;
  if (!fm || fm->ActiveFields.empty() || !fm->ActiveFields[0] || !implement) return;
  auto* field = fm->ActiveFields[0]->gameObject()->GetComponent<CreateField>();
  if (!field || field->allTiles.empty()) return;
  // Tile positions are centres; half a tile more on each side gives the field's outer edges.
  float half = field->tileSize * 0.5f;
  // The limits start inside out so that the first tile sets all four.
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (auto& t : field->allTiles)
    if (GameObject* g = t.Get()) {
      Vector3 p = g->transform()->position();
      x0 = std::min(x0, p.x - half);
      x1 = std::max(x1, p.x + half);
      z0 = std::min(z0, p.z - half);
      z1 = std::max(z1, p.z + half);
    }
  if (BoxCollider* b = WorkTrigger(implement)) {
    m_workWidth = b->size().x;
    Vector3 c = b->transform()->TransformPoint(b->center());
    // How far the tool trails behind the vehicle along its heading. A tool in front gives a
    // negative value, which is raised to 1.
    m_workLead = std::max(1.0f, Vector3::Dot(Flat(vehicle->position()) - Flat(c), Flat(vehicle->forward())));
  }
  // Lanes along x, overlapping a little so no strip is left between them.
  float width = m_workWidth * 0.9f;
  // Enough lanes to keep the spacing within 0.92 of the width. A field 20 deep and a tool 4 wide
  // give a width of 3.6, 16.4 / 3.312 rounded up to 5, plus 1: 6 lanes, 3.28 apart.
  int n = std::max(1, static_cast<int>(std::ceil((z1 - z0 - width) / (width * 0.92f))) + 1);
  float spacing = n > 1 ? (z1 - z0 - width) / static_cast<float>(n - 1) : 0.0f;
  std::vector<float> lanes;
  // The first and last lanes lie half a width inside the field's edges, so both edges are covered.
  for (int i = 0; i < n; ++i) lanes.push_back(z0 + width * 0.5f + spacing * static_cast<float>(i));
  Vector3 at = vehicle->position();
  int first = 0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(lanes[static_cast<size_t>(i)] - at.z) < std::fabs(lanes[static_cast<size_t>(first)] - at.z)) first = i;
  std::vector<int> order = LaneOrder(n, first);
  std::vector<Vector3> pts{Flat(at)};
  // Starts from the nearer side: a vehicle in the western half drives the first lane east.
  bool east = at.x < (x0 + x1) * 0.5f;
  float startPad = 2.0f, endPad = m_workLead + 0.2f;  // the tool just clears the last column
  for (size_t k = 0; k < order.size(); ++k) {
    float z = lanes[static_cast<size_t>(order[k])];
    // The lane begins 2 m outside the field, which gives room to straighten up before the first
    // tiles.
    float a = east ? x0 - startPad : x1 + startPad;
    float b = east ? x1 + endPad : x0 - endPad;
    pts.push_back({a, 0, z});
    pts.push_back({b, 0, z});
    if (k + 1 < order.size()) {
      // A half circle over to the next lane, beyond the end of this one.
      float zn = lanes[static_cast<size_t>(order[k + 1])];
      // The lanes lie on a diameter of the turn. From z = 0 to z = 6 the radius is 3 round z = 3,
      // and the middle point lies 3 m further out than b.
      float r = std::fabs(zn - z) * 0.5f;
      float zc = (z + zn) * 0.5f;
      float dir = east ? 1.0f : -1.0f;
      // Makes the arc begin at the lane just finished, whether the next one has a higher or a
      // lower z.
      float side = zn > z ? -1.0f : 1.0f;
      // Steps 0 and 8 would be the ends of the arc; the lane's own end and the start of the next
      // lane take their place.
      for (int s = 1; s < 8; ++s) {
        float th = Mathf::PI * static_cast<float>(s) / 8.0f;
        pts.push_back({b + dir * r * std::sin(th), 0, zc + side * r * std::cos(th)});
      }
      east = !east;
    }
  }
  m_path = Densify(pts, 1.0f);
  Step("plan " + std::to_string(n) + " rows across the field");
}

bool PlayingBot::PlanSweep(GameManager* gm, Transform* vehicle) {
  auto* fm = dynamic_cast<FieldsManager*>(gm->fieldManager.Get());
  GameObject* implement = IsHarvest(gm) ? gm->PlayerObject() : gm->extraVehile.Get();
  if (!fm || fm->ActiveFields.empty() || !fm->ActiveFields[0] || !implement) return false;
  auto* field = fm->ActiveFields[0]->gameObject()->GetComponent<CreateField>();
  if (!field) return false;
  std::vector<Vector3> left;
  for (auto& t : field->allTiles)
    if (GameObject* g = t.Get())
      if (auto* tile = g->GetComponent<MainTile>(); tile && NeedsWork(tile, implement))
        left.push_back(Flat(g->transform()->position()));
  // Returns before m_path is touched; false tells Frame that no sweep is left to make.
  if (left.empty()) return false;
  // Drive so the tool passes over each missed tile, nearest first, a few metres past it.
  std::vector<Vector3> pts{Flat(vehicle->position())};
  Vector3 at = pts[0];
  Vector3 heading = Flat(vehicle->forward()).Normalized();
  while (!left.empty()) {
    // at moves to the end of each pass, so nearest means nearest to where the vehicle will be by
    // then.
    auto it = std::min_element(left.begin(), left.end(), [&](const Vector3& a, const Vector3& b) {
      return Vector3::Distance(a, at) < Vector3::Distance(b, at);
    });
    // Copied before the erase, which invalidates the iterator.
    Vector3 tile = *it;
    left.erase(it);
    // Within 1 m the direction to the tile is unreliable or zero, so the last heading is kept.
    Vector3 dir = (tile - at).Magnitude() > 1 ? (tile - at).Normalized() : heading;
    pts.push_back(tile - dir * 4.0f);
    // The tool trails by m_workLead, so the vehicle must go that far past the tile, and 2 m more,
    // for the tool to clear it.
    pts.push_back(tile + dir * (m_workLead + 2.0f));
    at = pts.back();
    heading = dir;
    // Near tiles are covered by the same pass: a tool 4 wide drops those within 1.4 of this one.
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const Vector3& p) { return Vector3::Distance(p, tile) < m_workWidth * 0.35f; }),
               left.end());
  }
  m_path = Densify(pts, 1.0f);
  m_pathIndex = 0;
  // pts holds the start plus two points per patch, and integer division drops the start.
  Step("sweep " + std::to_string(pts.size() / 2) + " missed patches");
  return true;
}

void PlayingBot::Frame(long long frame) {
  // Comes before every early return, so a finger is lifted even when the level has just ended.
  ReleaseTaps(frame);
  GameManager* gm = GameManager::instance.Get();
  if (!gm) return;
  if (m_phase == Phase::Done) return;
  if (gm->isLevelComplete || gm->isLevelFailed) {
    Pad(0, 0, 1);
    Step(gm->isLevelComplete ? "level complete" : "level failed");
    m_phase = Phase::Done;
    return;
  }
  // Waits come before the back-off and the phases, so the game has time to react to a tap before
  // the bot looks again.
  if (frame < m_waitUntil || m_tapRelease >= 0) return;
  if (frame < m_reverseUntil) {
    // The brake trigger backs the vehicle once it has stopped. The path is left alone, so the
    // phase carries on with it afterwards.
    Pad(0, 0, 0.7f);
    return;
  }
  if (gm->isGamePlay && HandleNotice(gm, frame)) return;

  GameObject* player = gm->PlayerObject();
  IVehicleInput* input = gm->activePlayer();
  Transform* vehicle = player ? player->transform() : nullptr;
  float speed = input ? input->speed() : 0.0f;

  switch (m_phase) {
    case Phase::Briefing: {
      if (gm->isLevelDescription) {
        if (Button* start = FirstShownButton(gm->levelDescriptionPanel.Get())) {
          Tap(start, frame);
          Step("read the task and tap " + start->gameObject()->name);
          m_waitUntil = frame + 10;
        }
        return;
      }
      if (!gm->isGamePlay || !vehicle) return;
      const auto& cps = *gm->leveldata.CheckPoints;
      // The empty test guards cps[0]. Hitching comes first only if the level opens with a pick-up
      // and there is something to pick up.
      bool pick = !cps.empty() && cps[0].isPick && gm->extraVehile;
      if (IsHarvest(gm)) {
        m_phase = Phase::Harvest;
        Step("harvest the field with the combine");
        return;
      }
      m_phase = pick ? Phase::Hitch : Phase::Marker;
      Step(pick ? "reverse onto the implement" : "drive to the marker");
      return;
    }
    case Phase::Hitch: {
      // The game showing this button is taken as proof that the implement is attached.
      if (Shown(gm->DetachingButton)) {
        Pad(0, 0, 1);
        Step("hitched: the DETACH button is up");
        m_phase = Phase::Switch;
        m_waitUntil = frame + 30;
        // The Switch phase counts from here to tell a plain trailer from a tool that has a WORK
        // button.
        m_hitchedAt = frame;
        return;
      }
      GameObject* implement = gm->extraVehile.Get();
      Transform* eye = implement ? FindChild(implement->transform(), "HitchEye") : nullptr;
      if (!vehicle || !eye) return;
      // With the eye behind, its dot product with the heading is negative. Above -1 the vehicle
      // has backed to within a metre of it or past it, which counts as a miss, for up to three
      // retries.
      Vector3 toEye = Flat(eye->position()) - Flat(vehicle->position());
      // Backed past it without hitching: pull forward and try again.
      if (m_path.empty() && Vector3::Dot(toEye, Flat(vehicle->forward())) > -1.0f && m_hitchTries < 3) {
        ++m_hitchTries;
        Step("missed the hitch; pull forward and try again");
        m_path = Densify({Flat(vehicle->position()), Flat(vehicle->position()) + Flat(vehicle->forward()) * 6.0f}, 1.0f);
        m_pathIndex = 0;
      }
      // A path here means a pull forward is under way. Once it is done it is cleared, which lets
      // reversing start and the miss test run again.
      if (!m_path.empty()) {
        if (Follow(vehicle, speed, 2.0f)) return;
        m_path.clear();
      }
      Drive(vehicle, eye->position(), speed, 1.2f, true);
      return;
    }
    case Phase::Switch: {
      // m_seedPicked limits this to one tap, even if the button stays up.
      if (Shown(gm->seedButton) && !m_seedPicked) {
        Tap(gm->seedButton.Get(), frame);
        m_seedPicked = true;
        Step("tap SEED for the next crop");
        m_waitUntil = frame + 20;
        return;
      }
      if (!Shown(gm->taskButton) && frame - m_hitchedAt > 90) {
        // Nothing to switch on: a trailer to tow to the marker.
        m_phase = Phase::Deliver;
        Step("tow the trailer to the marker");
        return;
      }
      if (Shown(gm->taskButton)) {
        Tap(gm->taskButton.Get(), frame);
        Step("tap WORK: the implement starts");
        m_waitUntil = frame + 20;
        // The route is planned before the phase changes; with an empty path, Travel would count as
        // finished at once.
        PlanTravel(vehicle->position(), FieldEntry(gm));
        m_phase = Phase::Travel;
        Step("drive the farm roads to the field");
      }
      return;
    }
    case Phase::Travel:
      if (!Follow(vehicle, speed, 7.0f)) {
        PlanWork(gm, vehicle);
        m_phase = Phase::Work;
      }
      // The driving phases break instead of returning, so the stuck check after the switch still
      // runs for them.
      break;
    case Phase::Work:
    case Phase::Sweep:
      if (!Follow(vehicle, speed, m_phase == Phase::Work ? 4.5f : 3.0f)) {
        // Each sweep looks at the tiles afresh, so it picks up what the last one missed. After
        // four sweeps, or with nothing left, the bot brakes and waits for the outcome.
        if (m_sweeps < 4 && PlanSweep(gm, vehicle)) {
          ++m_sweeps;
          m_phase = Phase::Sweep;
        } else {
          Pad(0, 0, 1);
        }
      }
      break;
    case Phase::Marker:
      if (GameObject* marker = gm->finishPoint.Get(); marker && vehicle) {
        if (Vector3::Distance(Flat(marker->transform()->position()), Flat(vehicle->position())) < 3) Pad(0, 0, 1);
        else Drive(vehicle, marker->transform()->position(), speed, 6.0f);
      }
      break;
    case Phase::Deliver:
      if (GameObject* marker = gm->finishPoint.Get(); marker && vehicle) {
        GameObject* trailer = gm->extraVehile.Get();
        Vector3 goal = Flat(marker->transform()->position());
        // The distance is measured from the trailer, since it is the trailer and not the tractor
        // that has to end up in the marker.
        Vector3 back = trailer ? Flat(trailer->transform()->position()) : Flat(vehicle->position());
        // The marker moved on (the trailer was filled): on to the next one.
        if (m_path.empty() || Vector3::Distance(goal, m_goal) > 1.0f) {
          const auto& cps = *gm->leveldata.CheckPoints;
          // incr - 1 is used as the active checkpoint's index, held at 0 or above so the cast to
          // an unsigned type cannot wrap.
          size_t active = static_cast<size_t>(std::max(0, gm->incr - 1));
          PlanDelivery(vehicle->position(), goal, active < cps.size() && cps[active].isLoad);
        }
        float left = Vector3::Distance(goal, back);
        // Parked with the trailer in the marker: wait there (a loading bay takes its time).
        m_holding = left < 1.5f;
        // Slows to 2.0 within 12 m of the marker. While holding, Follow is not called, so the
        // brake stays on although the path runs on past the marker.
        if (m_holding || !Follow(vehicle, speed, left < 12 ? 2.0f : 3.5f)) Pad(0, 0, 1);
      }
      break;
    case Phase::Harvest:
      Harvest(gm, vehicle, speed, frame);
      break;
    case Phase::Done:
      break;
  }

  // Stuck against something: back off a little, then carry on.
  if (vehicle && (m_phase == Phase::Travel || m_phase == Phase::Work || m_phase == Phase::Sweep || m_phase == Phase::Deliver ||
                  (m_phase == Phase::Harvest && m_harvest != HarvestStep::Pour))) {
    double now = Time::timeAsDouble();
    // Standing still on purpose in a marker does not count as stuck; otherwise the speed has to
    // stay at 0.4 or below for more than 4 seconds.
    if (std::fabs(speed) > 0.4f || m_holding) m_stuckSince = -1;
    else if (m_stuckSince < 0) m_stuckSince = now;
    else if (now - m_stuckSince > 4.0) {
      Vector3 p = vehicle->position();
      Step("stuck at (" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.z))) + "); reverse a little");
      // Frame backs up for the next 90 frames before the phase runs again.
      m_reverseUntil = frame + 90;
      m_stuckSince = -1;
    }
  }
}

}  // namespace furrow
