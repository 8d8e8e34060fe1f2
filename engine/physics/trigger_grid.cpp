/*
 * Files trigger shapes under square cells over x and z, so that lookups touch only nearby entries.
 * Insert and Update work out an entry's box, and Link lists its index in each cell the box covers,
 * or in one separate list if there are too many. Unlink relies on the cell range Link stored, so
 * it must run before the next Link. Indices are reused after Remove.
 */
#include "engine/physics/trigger_grid.h"

#include <algorithm>

namespace furrow::physics_detail {

namespace {
// An entry spanning more cells than this is tested against every query instead.
constexpr int kMaxCells = 256;
}  // namespace

int TriggerGrid::Insert(ColliderRec* owner, const WorldShape& shape) {
  int i;
  if (!m_free.empty()) {
    i = m_free.back();
    m_free.pop_back();
  } else {
    i = static_cast<int>(m_entries.size());
    m_entries.emplace_back();
    m_hot.emplace_back();
    m_memo.emplace_back();
  }
  Entry& e = m_entries[static_cast<size_t>(i)];
  e = Entry{};
  e.owner = owner;
  e.shape = shape;
  m_hot[static_cast<size_t>(i)] = Hot{AabbOf(shape), 0};
  m_memo[static_cast<size_t>(i)] = ~0ull;
  Link(i);
  ++m_count;
  ++m_revision;
  return i;
}

void TriggerGrid::Update(int entry, const WorldShape& shape) {
  Unlink(entry);
  m_entries[static_cast<size_t>(entry)].shape = shape;
  m_hot[static_cast<size_t>(entry)].box = AabbOf(shape);
  Link(entry);
  ++m_revision;
}

void TriggerGrid::Remove(int entry) {
  Unlink(entry);
  m_entries[static_cast<size_t>(entry)].owner = nullptr;
  m_free.push_back(entry);
  --m_count;
  ++m_revision;
}

void TriggerGrid::Link(int i) {
  Entry& e = m_entries[static_cast<size_t>(i)];
  const Aabb& box = m_hot[static_cast<size_t>(i)].box;
  e.x0 = CellOf(box.min.x);
  e.x1 = CellOf(box.max.x);
  e.z0 = CellOf(box.min.z);
  e.z1 = CellOf(box.max.z);
  // 16 by 16 cells is exactly 256 and still filed by cell; 17 by 16 is large. The 64-bit product
  // can't overflow on huge boxes.
  long long cells = (static_cast<long long>(e.x1) - e.x0 + 1) * (static_cast<long long>(e.z1) - e.z0 + 1);
  e.large = cells > kMaxCells;
  // The extent grows but is not shrunk by Unlink, so it may be too wide, never too small.
  m_extent.min = Vector3::Min(m_extent.min, box.min);
  m_extent.max = Vector3::Max(m_extent.max, box.max);
  if (e.large) {
    m_large.push_back(i);
    return;
  }
  for (int x = e.x0; x <= e.x1; ++x)
    for (int z = e.z0; z <= e.z1; ++z) {
      Cell& c = m_cells[Key(x, z)];
      c.entries.push_back(i);
      // The remembered CollectKept answer no longer fits the changed entries.
      c.keptKey = ~0ull;
    }
}

void TriggerGrid::Unlink(int i) {
  Entry& e = m_entries[static_cast<size_t>(i)];
  if (e.large) {
    m_large.erase(std::find(m_large.begin(), m_large.end(), i));
    return;
  }
  for (int x = e.x0; x <= e.x1; ++x)
    for (int z = e.z0; z <= e.z1; ++z) {
      auto it = m_cells.find(Key(x, z));
      if (it == m_cells.end()) continue;
      auto& v = it->second.entries;
      it->second.keptKey = ~0ull;
      auto pos = std::find(v.begin(), v.end(), i);
      if (pos != v.end()) {
        *pos = v.back();
        v.pop_back();
      }
      // Dropping empty cells keeps the map's size equal to the occupied cells, which QueryCells
      // compares against.
      if (v.empty()) m_cells.erase(it);
    }
}

// Narrows t0 and t1 to the stretch over the extent. A ray nearly parallel to an axis can't be
// divided, so its origin must lie within the bounds.
bool TriggerGrid::ClipXZ(const Vector3& o, const Vector3& d, float& t0, float& t1) const {
  const float lo[2] = {m_extent.min.x, m_extent.min.z}, hi[2] = {m_extent.max.x, m_extent.max.z};
  const float org[2] = {o.x, o.z}, dir[2] = {d.x, d.z};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(dir[k]) < 1e-12f) {
      if (org[k] < lo[k] || org[k] > hi[k]) return false;
      continue;
    }
    float a = (lo[k] - org[k]) / dir[k], b = (hi[k] - org[k]) / dir[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace furrow::physics_detail
