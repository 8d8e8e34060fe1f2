// The autopilot's route drawn on the ground for the player: a dashed ribbon along the
// waypoints, unlit and casting no shadow (the minimap's camera sees it too), shown while the
// autopilot is offered and while it drives.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Mesh;

class AutopilotRoute : public Behaviour {
 public:
  Color color{1.0f, 0.8f, 0.18f, 1.0f};
  float width = 0.6f;  // metres across
  float dash = 1.6f;   // metres of each dash
  float space = 0.9f;  // metres between dashes
  float lift = 0.12f;  // metres above the waypoints, clear of the worked ground

  // Draws the line through `points` (nothing for fewer than two); the same line again changes nothing.
  void Show(const std::vector<Vector3>& points);
  void Hide();
  bool shown() const;
  const std::vector<Vector3>& points() const { return m_points; }

  // Flat quads along the polyline, the dash pattern running on across its corners.
  static void BuildDashes(Mesh& mesh, const std::vector<Vector3>& points, float width, float dash, float space,
                          float lift);

 private:
  Ref<GameObject> m_line;
  std::shared_ptr<Mesh> m_mesh;
  std::vector<Vector3> m_points;
};

void RegisterAutopilotRouteTypes();

}  // namespace furrow
