/*
 * Turns a list of waypoints into a flat dashed ribbon and keeps it on one child object. Show
 * compares the new points with the ones last drawn and, if they differ or the line is hidden, has
 * BuildDashes refill the shared mesh. Hide only deactivates the child, so its mesh and material
 * serve the next Show.
 */
#include "game/world/autopilot_route.h"

#include <cmath>

#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace furrow {

void AutopilotRoute::BuildDashes(Mesh& mesh, const std::vector<Vector3>& points, float width, float dash,
                                 float space, float lift) {
  mesh.Clear();
  // The mesh is already cleared here, so a route too short to draw leaves nothing of the last one.
  if (points.size() < 2 || dash <= 0 || width <= 0) {
    mesh.MarkChanged();
    return;
  }
  const float period = dash + std::max(0.0f, space);
  auto quad = [&](const Vector3& a, const Vector3& b, const Vector3& side) {
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    Vector3 up(0, lift, 0);
    for (const Vector3& v : {a - side + up, a + side + up, b + side + up, b - side + up}) {
      mesh.vertices.push_back(v);
      mesh.normals.push_back(Vector3::up());
      mesh.uv.push_back({0, 0});
    }
    for (uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) mesh.indices.push_back(base + i);
  };
  // Dash k covers [k * period, k * period + dash] of the distance along the whole line.
  float along = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vector3 a = points[i], b = points[i + 1];
    Vector3 ab = b - a;
    // Length and direction are taken on the ground; the Lerp between a and b still follows the
    // slope.
    ab.y = 0;
    float len = ab.Magnitude();
    if (len < 1e-4f) continue;
    Vector3 dir = ab / len;
    Vector3 side = Vector3(dir.z, 0, -dir.x) * (0.5f * width);
    // With a period of 2.5, a dash of 1.6, along = 6 and len = 4, k starts at 2: that dash began
    // at 5 and leaves 0 to 0.6 here. k = 3 gives 1.5 to 3.1, and k = 4 starts at 10, the segment's
    // end, so the loop stops.
    for (auto k = static_cast<long>(std::floor(along / period)); static_cast<float>(k) * period < along + len; ++k) {
      float s0 = std::max(0.0f, static_cast<float>(k) * period - along);
      float s1 = std::min(len, static_cast<float>(k) * period + dash - along);
      if (s1 > s0) quad(Vector3::Lerp(a, b, s0 / len), Vector3::Lerp(a, b, s1 / len), side);
    }
    along += len;
  }
  mesh.RecalculateBounds();
  mesh.MarkChanged();
}

bool AutopilotRoute::shown() const {
  GameObject* line = m_line.Get();
  return line && line->activeSelf();
}

void AutopilotRoute::Show(const std::vector<Vector3>& points) {
  bool same = points.size() == m_points.size() && shown();
  // Measured against the points last drawn, so slow drift adds up and redraws once a point is 5 cm
  // off.
  for (size_t i = 0; same && i < points.size(); ++i) same = Vector3::Distance(points[i], m_points[i]) < 0.05f;
  if (same) return;
  m_points = points;
  if (!m_line) {
    auto* line = new GameObject("RouteLine", gameObject()->scene());
    line->transform()->SetParent(transform(), false);
    // The vertices hold the waypoints' own coordinates, so the line sits at the origin, not at its
    // parent.
    line->transform()->set_position(Vector3());
    m_mesh = std::make_shared<Mesh>();
    m_mesh->name = "AutopilotRoute";
    line->AddComponent<MeshFilter>()->set_mesh(m_mesh);
    auto* r = line->AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(color, ShadingMode::Unlit);
    m->name = "AutopilotRoute";
    m->doubleSided = true;
    r->set_sharedMaterial(m);
    r->castShadows = false;
    r->receiveShadows = false;
    m_line = Ref<GameObject>(line);
  }
  BuildDashes(*m_mesh, m_points, width, dash, space, lift);
  m_line->SetActive(true);
}

void AutopilotRoute::Hide() {
  m_points.clear();
  if (GameObject* line = m_line.Get()) line->SetActive(false);
}

void RegisterAutopilotRouteTypes() {
  Reflect::Component<AutopilotRoute>("AutopilotRoute", [](auto& f) {
    f.Field("color", &AutopilotRoute::color);
    f.Field("width", &AutopilotRoute::width);
    f.Field("dash", &AutopilotRoute::dash);
    f.Field("space", &AutopilotRoute::space);
    f.Field("lift", &AutopilotRoute::lift);
  });
}

}  // namespace furrow
