// A player made of code (--bot): plays the current level through the controls a player has
// (a gamepad's stick and triggers, and taps on the on-screen buttons). It reads the level to
// learn where to go, but never changes the game's state itself.
//
// For a field level it reverses onto the implement that waits behind the tractor, switches it
// on, drives the farm roads to the field and covers it in rows, then sweeps up any patch it
// missed. For a level that asks for a drive to a marker it drives there. A hitched trailer
// without work to switch on it tows to the marker, easing off so the load stays aboard, and
// waits there while a loading bay fills it, then tows on to the next marker.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace furrow {

class Button;
class GameManager;
class GameObject;
class Transform;

class PlayingBot {
 public:
  // Call once a frame, after the frame's input has begun and before the engine runs it.
  void Frame(long long frame);
  // What the bot did, step by step: [{"t": game seconds, "step": "..."}].
  nlohmann::ordered_json Report() const { return m_steps; }

 private:
  enum class Phase { Briefing, Hitch, Switch, Travel, Work, Sweep, Marker, Deliver, Harvest, Done };
  enum class HarvestStep { Start, Travel, Reap, Unload, Pour };

  void Step(const std::string& what);
  void Tap(Button* b, long long frame);
  void ReleaseTaps(long long frame);
  bool HandleNotice(GameManager* gm, long long frame);
  void Pad(float steer, float throttle, float brake);
  // Steers along m_path from the vehicle's pose; returns false at the end of the path.
  bool Follow(Transform* vehicle, float speed, float cruise);
  void Drive(Transform* vehicle, const Vector3& target, float speed, float cruise, bool reverse = false);
  void PlanWork(GameManager* gm, Transform* vehicle);
  bool PlanSweep(GameManager* gm, Transform* vehicle);
  void PlanTravel(const Vector3& from, const Vector3& fieldEntry);
  // Where the farm road reaches the level's first field.
  static Vector3 FieldEntry(GameManager* gm);
  // `loadingBay`: the marker stands on the loading bay east of the yard.
  void PlanDelivery(const Vector3& from, const Vector3& goal, bool loadingBay);
  // The combine's harvest (playing_bot_harvest.cpp): whether the player drives a combine, and
  // one frame of its play.
  static bool IsHarvest(GameManager* gm);
  void Harvest(GameManager* gm, Transform* vehicle, float speed, long long frame);

  Phase m_phase = Phase::Briefing;
  HarvestStep m_harvest = HarvestStep::Start;
  nlohmann::ordered_json m_steps = nlohmann::ordered_json::array();
  long long m_tapRelease = -1;
  Vector2 m_tapAt;
  long long m_noticeSeen = -1;
  long long m_waitUntil = 0;
  std::vector<Vector3> m_path;
  size_t m_pathIndex = 0;
  int m_sweeps = 0;
  float m_workLead = 3.0f;   // metres from the tractor back to the middle of the tool
  float m_workWidth = 5.0f;  // metres the tool covers
  double m_stuckSince = -1;
  Vector3 m_lastPos;
  bool m_seedPicked = false;
  int m_hitchTries = 0;
  long long m_hitchedAt = -1;
  long long m_reverseUntil = -1;
  Vector3 m_goal;          // the marker the delivery path leads to
  bool m_holding = false;  // parked in the marker, waiting for the level to move it
};

}  // namespace furrow
