// Private: static triggers (trigger colliders without a rigid body) kept outside the
// simulation in a uniform grid over the ground plane, so that thousands of field tiles cost
// nothing until a body comes near them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/geometry.h"

namespace furrow::physics_detail {

struct ColliderRec;

class TriggerGrid {
 public:
  explicit TriggerGrid(float cellSize = 4.0f) : m_cell(cellSize), m_inv(1.0f / cellSize) {}

  int Insert(ColliderRec* owner, const WorldShape& shape);
  void Update(int entry, const WorldShape& shape);
  void Remove(int entry);
  size_t Size() const { return m_count; }

  // Calls f(owner, shape) once for every entry whose box overlaps `box`. The cells visited
  // are bounded by the occupied area and by the number of occupied cells, so a huge box costs
  // no more than a walk over the grid.
  template <class F>
  void Query(const Aabb& box, F&& f) {
    QueryCells(box, [](Cell&) { return true; }, f);
  }

  // Every entry whose box overlaps `box`, into `out` (cleared first).
  void Collect(const Aabb& box, std::vector<int>& out) {
    out.clear();
    Query(box, [&](ColliderRec*, const WorldShape&) { out.push_back(m_lastVisited); });
  }
  // The same, keeping only the entries `keep(entry)` accepts, where the answer depends on
  // nothing but the entry and `key`: each cell remembers, for the last key asked, whether it
  // holds any entry kept, and one holding none is passed over without a look at its entries.
  template <class K>
  void CollectKept(const Aabb& box, uint64_t key, K&& keep, std::vector<int>& out) {
    out.clear();
    auto cellOk = [&](Cell& c) {
      if (c.keptKey != key) {
        c.keptKey = key;
        c.anyKept = std::any_of(c.entries.begin(), c.entries.end(), [&](int i) { return keep(i); });
      }
      return c.anyKept;
    };
    QueryCells(box, cellOk, [&](ColliderRec*, const WorldShape&) {
      if (keep(m_lastVisited)) out.push_back(m_lastVisited);
    });
  }
  // One entry's box, owner and shape (entries from Collect, while the revision holds).
  const Aabb& BoxOf(int entry) const { return m_hot[static_cast<size_t>(entry)].box; }
  ColliderRec* OwnerOf(int entry) const { return m_entries[static_cast<size_t>(entry)].owner; }
  const WorldShape& ShapeOf(int entry) const { return m_entries[static_cast<size_t>(entry)].shape; }
  // Changes with every insertion, move and removal: lists from Collect are current while it holds.
  uint64_t Revision() const { return m_revision; }
  // A word the owner keeps per entry for its own memo (reset to ~0 when the entry is made).
  uint64_t& MemoOf(int entry) { return m_memo[static_cast<size_t>(entry)]; }

  // Walks the cells along a ray (unit direction) nearest first and calls
  // best = f(owner, shape, best) for each entry met; stops once the cells lie beyond `best`.
  template <class F>
  void Ray(const Vector3& origin, const Vector3& dir, float maxDistance, F&& f) {
    if (m_count == 0) return;
    uint32_t stamp = NextStamp();
    float best = maxDistance;
    for (int i : m_large) best = Hit(i, stamp, best, f);
    // Clip the ray to the occupied area of the grid.
    float t0 = 0.0f, t1 = best;
    if (!ClipXZ(origin, dir, t0, t1)) return;
    Vector3 p = origin + dir * t0;
    int x = CellOf(p.x), z = CellOf(p.z);
    int stepX = dir.x > 0 ? 1 : -1, stepZ = dir.z > 0 ? 1 : -1;
    float nextX = dir.x != 0 ? ((static_cast<float>(x + (stepX > 0 ? 1 : 0)) * m_cell) - origin.x) / dir.x : 1e30f;
    float nextZ = dir.z != 0 ? ((static_cast<float>(z + (stepZ > 0 ? 1 : 0)) * m_cell) - origin.z) / dir.z : 1e30f;
    float dX = dir.x != 0 ? m_cell / std::fabs(dir.x) : 1e30f;
    float dZ = dir.z != 0 ? m_cell / std::fabs(dir.z) : 1e30f;
    float tCell = t0;
    for (int guard = 0; guard < 100000; ++guard) {
      if (tCell > best || tCell > t1) break;
      auto it = m_cells.find(Key(x, z));
      if (it != m_cells.end())
        for (int i : it->second.entries) best = Hit(i, stamp, best, f);
      if (nextX < nextZ) {
        tCell = nextX;
        nextX += dX;
        x += stepX;
      } else {
        tCell = nextZ;
        nextZ += dZ;
        z += stepZ;
      }
    }
  }

 private:
  struct Cell {
    std::vector<int> entries;
    uint64_t keptKey = ~0ull;  // the key of the last CollectKept that looked at the entries
    bool anyKept = false;
  };
  // Visits the entries of the cells under `box` for which cellOk(cell) holds, and the large ones.
  template <class C, class F>
  void QueryCells(const Aabb& box, C&& cellOk, F&& f) {
    uint32_t stamp = NextStamp();
    if (m_cells.empty() && m_large.empty()) return;
    int x0 = std::max(CellOf(box.min.x), CellOf(m_extent.min.x)), x1 = std::min(CellOf(box.max.x), CellOf(m_extent.max.x));
    int z0 = std::max(CellOf(box.min.z), CellOf(m_extent.min.z)), z1 = std::min(CellOf(box.max.z), CellOf(m_extent.max.z));
    if (x0 <= x1 && z0 <= z1) {
      double span = (static_cast<double>(x1) - x0 + 1) * (static_cast<double>(z1) - z0 + 1);
      if (span > static_cast<double>(m_cells.size())) {
        for (auto& [key, cell] : m_cells)
          if (cellOk(cell))
            for (int i : cell.entries) Visit(i, box, stamp, f);
      } else {
        for (int x = x0; x <= x1; ++x)
          for (int z = z0; z <= z1; ++z) {
            auto it = m_cells.find(Key(x, z));
            if (it == m_cells.end() || !cellOk(it->second)) continue;
            for (int i : it->second.entries) Visit(i, box, stamp, f);
          }
      }
    }
    for (int i : m_large) Visit(i, box, stamp, f);
  }
  // What a query scans for every candidate, packed apart from the rest.
  struct Hot {
    Aabb box;
    uint32_t stamp = 0;
  };
  struct Entry {
    ColliderRec* owner = nullptr;
    WorldShape shape;
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    bool large = false;
  };
  static uint64_t Key(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
  }
  // Cells far outside any farm (and non-finite values) clamp to the edge of the grid's range.
  int CellOf(float v) const {
    float c = std::floor(v * m_inv);
    if (!(c > -kCellLimit)) return -static_cast<int>(kCellLimit);
    if (!(c < kCellLimit)) return static_cast<int>(kCellLimit);
    return static_cast<int>(c);
  }
  static constexpr float kCellLimit = 1 << 30;
  uint32_t NextStamp() {
    if (++m_stamp == 0) {
      for (auto& h : m_hot) h.stamp = 0;
      m_stamp = 1;
    }
    return m_stamp;
  }
  template <class F>
  void Visit(int i, const Aabb& box, uint32_t stamp, F& f) {
    Hot& h = m_hot[static_cast<size_t>(i)];
    if (h.stamp == stamp) return;
    h.stamp = stamp;
    if (!h.box.Overlaps(box)) return;
    const Entry& e = m_entries[static_cast<size_t>(i)];
    m_lastVisited = i;
    f(e.owner, e.shape);
  }
  template <class F>
  float Hit(int i, uint32_t stamp, float best, F& f) {
    Hot& h = m_hot[static_cast<size_t>(i)];
    if (h.stamp == stamp) return best;
    h.stamp = stamp;
    const Entry& e = m_entries[static_cast<size_t>(i)];
    return f(e.owner, e.shape, best);
  }
  bool ClipXZ(const Vector3& o, const Vector3& d, float& t0, float& t1) const;
  void Link(int entry);
  void Unlink(int entry);

  float m_cell, m_inv;
  std::unordered_map<uint64_t, Cell> m_cells;
  std::vector<Entry> m_entries;
  std::vector<Hot> m_hot;
  std::vector<uint64_t> m_memo;
  std::vector<int> m_free;
  std::vector<int> m_large;
  size_t m_count = 0;
  uint32_t m_stamp = 0;
  uint64_t m_revision = 0;
  int m_lastVisited = -1;
  Aabb m_extent{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
};

}  // namespace furrow::physics_detail
