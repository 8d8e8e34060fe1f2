// Tyre marks: a strip of joined segments laid on the ground, kept in a ring of at most
// maxMarks segments (the oldest are overwritten, the last fadeMarks of them fading out first).
// One mesh, one draw, no shadow. Marks are laid in world space whatever the placement of the
// object that carries this component.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace furrow {

class SkidMarks : public RendererComponent {
 public:
  SkidMarks();
  int maxMarks = 1024;
  float markWidth = 0.3f;
  float groundOffset = 0.02f;  // lifts marks off the ground along its normal
  float minDistance = 0.1f;    // a mark nearer than this to the last one is not laid
  int fadeMarks = 0;           // the oldest this many segments of a full ring fade toward nothing
  Color color{0.16f, 0.12f, 0.09f, 0.9f};

  // Lays a segment at `pos` on ground with `normal`, joined to segment `lastIndex` (-1 starts
  // a new strip). Intensity 0..1 sets its opacity. Returns the new segment's index (or
  // `lastIndex` when the point is too near the last one, or -1 for no mark).
  int AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, int lastIndex);
  void Clear();

  struct Segment {
    Vector3 position;
    Vector3 normal;
    float intensity = 0;
    Vector3 left, right;  // the strip's edges at this segment
    int lastIndex = -1;
    bool used = false;
  };
  // Segment by index; null when unused.
  const Segment* GetSegment(int index) const;
  int segmentCount() const { return m_count; }
  int nextIndex() const { return m_next; }
  const Mesh* mesh() const { return m_mesh.get(); }

  void Collect(DrawQueue& queue, const Camera& camera) override;
  Bounds bounds() const override { return m_mesh ? m_mesh->bounds() : Bounds{}; }

  static std::shared_ptr<Material> DefaultMaterial();

 private:
  void EnsureCapacity();
  void WriteQuad(int index);
  // 1 for all but the oldest fadeMarks segments of a full ring, which fall off toward 0.
  float Fade(int index) const;
  std::vector<Segment> m_segments;
  std::shared_ptr<Mesh> m_mesh;
  int m_next = 0;
  int m_count = 0;
  bool m_dirty = false;
};

}  // namespace furrow
