// Sizes no farm has: a query box kilometres wide, a collider scaled by a typo.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/trigger_grid.h"
#include "physics_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

using physics_detail::TriggerGrid;
using physics_detail::WorldShape;
using physics_detail::Aabb;

std::vector<int> Found(TriggerGrid& grid, const Aabb& box) {
  std::vector<int> out;
  grid.Collect(box, out);
  std::sort(out.begin(), out.end());
  return out;
}

// A query is bounded by the cells the grid holds, however large its box: it answers at once
// and misses nothing.
TEST(TriggerGridQuery, HugeBoxesFindEverythingWithoutWalkingEmptyCells) {
  TriggerGrid grid;
  const Vector3 half{0.5f, 0.5f, 0.5f};
  int a = grid.Insert(nullptr, WorldShape::MakeBox({{0, 0, 0}, Quaternion::identity()}, half));
  int b = grid.Insert(nullptr, WorldShape::MakeBox({{-3000, 0, 2000}, Quaternion::identity()}, half));
  int c = grid.Insert(nullptr, WorldShape::MakeBox({{1e6f, 0, -1e6f}, Quaternion::identity()}, half));
  std::vector<int> all{a, b, c};
  std::sort(all.begin(), all.end());
  struct Case {
    const char* what;
    Aabb box;
    std::vector<int> found;
  } cases[] = {
      {"a collider scaled by 1e5", {{-5e5f, -5e5f, -5e5f}, {5e5f, 5e5f, 5e5f}}, {a, b}},
      {"a box of ten thousand kilometres", {{-1e7f, -1, -1e7f}, {1e7f, 1, 1e7f}}, all},
      {"a box out to the float range", {{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}}, all},
      {"a small box near one entry", {{-3001, -1, 1999}, {-2999, 1, 2001}}, {b}},
      {"a small box far from all", {{500, -1, 500}, {501, 1, 501}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Found(grid, k.box), k.found);
  }
}

// A collider made absurdly large by its scale is left out of the world with a warning; the
// step goes on at its usual pace and everything else still meets.
TEST_F(PhysicsTest, AbsurdlyLargeCollidersAreLeftOutWithAWarning) {
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 20; ++z) Trigger("Tile", {x * 4.0f, 0.1f, z * 4.0f}, {3.9f, 0.2f, 3.9f});
  std::vector<std::string> warnings;
  int sink = Log::AddSink([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Warning) warnings.push_back(text);
  });
  struct Case {
    const char* name;
    bool body;
    Vector3 scale;
  } cases[] = {
      {"Giant body", true, {1e5f, 1e5f, 1e5f}},
      {"Giant static", false, {1e5f, 1, 1e5f}},
      {"Infinite body", true, {1, 1e38f, 1e38f}},
  };
  for (const Case& c : cases) {
    auto* go = Solid(c.name, {0, 1, 0}, c.body ? 1.0f : 0.0f);
    go->transform()->set_localScale(c.scale);
    if (c.body) go->GetComponent<Rigidbody>()->set_useGravity(false);
  }
  auto* crate = Solid("Crate", {4, 0.6f, 4}, 1.0f);
  crate->GetComponent<Rigidbody>()->set_useGravity(false);
  auto* log = crate->AddComponent<ContactLog>();
  Step(2);
  Log::RemoveSink(sink);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto said = std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find(std::string("\"") + c.name + "\" left out of physics") != std::string::npos;
    });
    EXPECT_EQ(said, 1);
  }
  EXPECT_EQ(log->lines.front(), "Enter:Tile") << "the crate still meets its tile";
  EXPECT_EQ(std::count(log->lines.begin(), log->lines.end(), "CEnter:Giant body"), 0);
}

}  // namespace
