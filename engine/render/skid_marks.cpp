/*
 * Turns a series of ground points into one mesh of joined quads. AddSkidMark fills the next slot
 * of a ring of segments, links it to the previous segment by index, and has WriteQuad copy both
 * ends into the four vertices owned by that slot. Collect refreshes the bounds and marks the mesh
 * changed only when something was laid since the last time, then queues a single draw. Slot i owns
 * vertices 4i to 4i+3 for good, so only positions and colours move while the indices stay fixed.
 */
#include "engine/render/skid_marks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_queue.h"

namespace furrow {

// One material is shared by every instance that keeps the default, so changing it changes them
// all.
std::shared_ptr<Material> SkidMarks::DefaultMaterial() {
  static std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "SkidMarks";
    mat->blend = BlendMode::Transparent;
    mat->renderQueue = RenderQueue::AfterSky;  // after opaque ground, before other transparent things
    mat->doubleSided = true;
    mat->smoothness = 0;
    return mat;
  }();
  return m;
}

SkidMarks::SkidMarks() {
  materials.push_back(DefaultMaterial());
  castShadows = false;
}

void SkidMarks::EnsureCapacity() {
  int cap = std::max(1, maxMarks);
  // A new maxMarks takes effect here and drops all marks laid so far; indices held by callers then
  // refer to unused slots, which AddSkidMark treats as the start of a strip.
  if (static_cast<int>(m_segments.size()) == cap && m_mesh) return;
  m_segments.assign(cap, Segment{});
  m_next = 0;
  m_count = 0;
  m_mesh = std::make_shared<Mesh>();
  m_mesh->name = "SkidMarks";
  m_mesh->vertices.assign(cap * 4, Vector3::zero());
  m_mesh->normals.assign(cap * 4, Vector3::up());
  m_mesh->uv.assign(cap * 4, Vector2::zero());
  m_mesh->colors.assign(cap * 4, Color::clear());
  m_mesh->indices.resize(cap * 6);
  for (int i = 0; i < cap; ++i) {
    const uint32_t b = i * 4;
    const uint32_t tri[6] = {b, b + 2, b + 1, b + 1, b + 2, b + 3};
    std::copy(tri, tri + 6, m_mesh->indices.begin() + i * 6);
  }
}

const SkidMarks::Segment* SkidMarks::GetSegment(int index) const {
  if (index < 0 || index >= static_cast<int>(m_segments.size()) || !m_segments[index].used) return nullptr;
  return &m_segments[index];
}

void SkidMarks::Clear() {
  m_segments.clear();
  m_mesh.reset();
  EnsureCapacity();
}

int SkidMarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, int lastIndex) {
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(intensity > 0) || !pos.IsFinite() || !normal.IsFinite()) return -1;
  EnsureCapacity();
  intensity = std::min(intensity, 1.0f);
  int cap = static_cast<int>(m_segments.size());
  const Segment* last = (lastIndex >= 0 && lastIndex < cap && m_segments[lastIndex].used) ? &m_segments[lastIndex] : nullptr;
  // Joining to the slot about to be overwritten would join a mark to itself.
  if (lastIndex == m_next) last = nullptr;
  if (last && Vector3::Distance(last->position, pos) < minDistance) return lastIndex;

  int index = m_next;
  Segment& s = m_segments[index];
  Vector3 n = normal.SqrMagnitude() > 1e-12f ? normal.Normalized() : Vector3::up();
  s.position = pos + n * groundOffset;
  s.normal = n;
  s.intensity = intensity;
  s.lastIndex = last ? lastIndex : -1;
  s.used = true;
  if (last) {
    Vector3 dir = s.position - last->position;
    Vector3 side = Vector3::Cross(dir, n);
    // When the step runs along the normal there is no sideways direction, and the strip narrows to
    // a point instead of dividing by zero.
    side = side.SqrMagnitude() > 1e-12f ? side.Normalized() * (markWidth * 0.5f) : Vector3::zero();
    s.left = s.position + side;
    s.right = s.position - side;
    if (last->lastIndex < 0) {
      // The strip's first point takes its edges from the first direction.
      Segment& l = m_segments[lastIndex];
      // The first point's own quad is collapsed, so it needs no rewrite; the new segment's quad
      // picks up these edges below.
      l.left = l.position + side;
      l.right = l.position - side;
    }
  } else {
    s.left = s.right = s.position;
  }
  // Must move on before any quad is written, because Fade counts ages back from m_next.
  m_next = (m_next + 1) % cap;
  m_count = std::min(m_count + 1, cap);
  // Any later segment that joined onto the overwritten slot now starts a strip.
  for (Segment& o : m_segments)
    if (&o != &s && o.lastIndex == index) {
      o.lastIndex = -1;
      WriteQuad(static_cast<int>(&o - m_segments.data()));
    }
  WriteQuad(index);
  // Every segment moved one place older: the faded tail is drawn again (a segment's quad joins
  // it to one laid a few places earlier, hence the margin).
  const int fade = std::min(std::max(fadeMarks, 0), cap - 1);
  if (fade > 0 && m_count + fade + 16 > cap) {
    // In a full ring this is the slot overwritten next: with 8 slots, m_next 3 and m_count 8 it
    // gives 3.
    const int oldest = (m_next - m_count + cap) % cap;
    for (int k = 0, n = std::min(m_count - 1, fade + 16); k < n; ++k) WriteQuad((oldest + k) % cap);
  }
  m_dirty = true;
  return index;
}

float SkidMarks::Fade(int index) const {
  const int cap = static_cast<int>(m_segments.size());
  const int fade = std::min(std::max(fadeMarks, 0), cap - 1);
  if (fade <= 0) return 1.0f;
  const int rank = ((m_next - 1 - index) % cap + cap) % cap;  // 0: the newest
  // With 1024 slots and fadeMarks 3, the oldest segment (rank 1023) gets 1/4, the next ones 2/4
  // and 3/4, and the rest 1.
  return Mathf::Clamp01(static_cast<float>(cap - rank) / static_cast<float>(fade + 1));
}

void SkidMarks::WriteQuad(int index) {
  const Segment& s = m_segments[index];
  size_t b = static_cast<size_t>(index) * 4;
  auto& v = m_mesh->vertices;
  auto& c = m_mesh->colors;
  // A strip's start has nothing behind it, so its four corners fall on one point and the quad
  // covers no pixels.
  if (!s.used || s.lastIndex < 0) {
    for (int k = 0; k < 4; ++k) {
      v[b + k] = s.position;
      c[b + k] = Color::clear();
    }
    return;
  }
  const Segment& l = m_segments[s.lastIndex];
  v[b + 0] = l.left;
  v[b + 1] = l.right;
  v[b + 2] = s.left;
  v[b + 3] = s.right;
  Color a = color, z = color;
  // Each end uses its own segment's intensity and age, so neighbouring quads agree where they
  // meet.
  a.a *= l.intensity * Fade(s.lastIndex);
  z.a *= s.intensity * Fade(index);
  c[b + 0] = c[b + 1] = a;
  c[b + 2] = c[b + 3] = z;
  for (int k = 0; k < 4; ++k) m_mesh->normals[b + k] = s.normal;
  m_mesh->uv[b + 0] = {0, 0};
  m_mesh->uv[b + 1] = {1, 0};
  m_mesh->uv[b + 2] = {0, 1};
  m_mesh->uv[b + 3] = {1, 1};
}

void SkidMarks::Collect(DrawQueue& q, const Camera&) {
  if (!m_mesh || m_count == 0 || materials.empty() || !materials[0] || q.shadowPass) return;
  if (m_dirty) {
    Bounds b;
    bool first = true;
    for (const Segment& s : m_segments)
      if (s.used) {
        if (first) {
          // Starting at a real segment keeps the box from stretching to a default centre far from
          // the marks.
          b.center = s.position;
          first = false;
        }
        b.Encapsulate(s.left);
        b.Encapsulate(s.right);
      }
    m_mesh->set_bounds(b);
    m_mesh->MarkChanged();
    m_dirty = false;
  }
  if (!q.frustum.Intersects(m_mesh->bounds())) return;
  m_visible = true;
  const Material* mat = materials[0].get();
  // The vertices are already in world space, hence the identity matrix.
  if (q.Add(m_mesh.get(), 0, mat, mat->mainTexture.get(), Matrix4x4::Identity(), Color::white(), {0, 0, 1, 1},
            false, receiveShadows, nullptr))
    q.entries.back().depth = Vector3::Dot(m_mesh->bounds().center - q.viewPosition, q.viewForward);
}

}  // namespace furrow
