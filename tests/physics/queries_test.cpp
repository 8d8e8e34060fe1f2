/*
 * Checks ray casts, overlaps and the colliders' own queries against shapes whose distances can be
 * worked out by hand. SetUp builds a column at the origin with a rider beside it, and tests that
 * need more shapes place them well to the side, where the column is out of the way. No query here
 * waits for a step: a shape has to be found as soon as it is placed, with its latest size, turn
 * and scale. The mesh tests share one quad and tell by its texture coordinates where the ray
 * landed.
 */
#include <algorithm>
#include <memory>

#include "engine/core/log.h"

#include "physics_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

class Queries : public PhysicsTest {
 protected:
  // A column at the origin, top to bottom: a solid box on "Ignore Raycast" (top at 3), a
  // static tile trigger (top at 1.5), a trigger riding on a kinematic body at x = 5
  // (top at 1.5), and the ground (top at 0).
  void SetUp() override {
    Ground();
    // A unit box centred at 2.5 spans 2 to 3, clear of the tile below it, which spans 0.5 to 1.5.
    auto* ignored = Solid("Ignored", {0, 2.5f, 0});
    ignored->layer = Layers::kIgnoreRaycast;
    Trigger("Tile", {0, 1, 0}, {1, 1, 1});
    auto* rider = Trigger("Rider", {5, 1, 0}, {1, 1, 1});
    rider->AddComponent<Rigidbody>()->set_isKinematic(true);
  }
};

TEST_F(Queries, RaySeesTriggersAndLayersAsAsked) {
  using Q = QueryTriggerInteraction;
  // Rays start at y = 5 and go down, so the distance is 5 less the top of the shape hit: 5 - 3 = 2
  // for the ignored box, 5 - 1.5 = 3.5 for a trigger and 5 for the ground.
  struct Case {
    const char* name;
    float x;
    // Value given to Physics::queriesHitTriggers; it decides only when q is UseGlobal.
    bool global;
    Q q;
    uint32_t mask;
    const char* hit;  // null: no hit
    float distance;
  } cases[] = {
      {"triggers by default", 0, true, Q::UseGlobal, Physics::kDefaultRaycastLayers, "Tile", 3.5f},
      {"project setting off", 0, false, Q::UseGlobal, Physics::kDefaultRaycastLayers, "Ground", 5.0f},
      {"query says ignore", 0, true, Q::Ignore, Physics::kDefaultRaycastLayers, "Ground", 5.0f},
      {"query says collide", 0, false, Q::Collide, Physics::kDefaultRaycastLayers, "Tile", 3.5f},
      {"every layer", 0, false, Q::UseGlobal, Physics::kAllLayers, "Ignored", 2.0f},
      {"no layer", 0, true, Q::UseGlobal, 0u, nullptr, 0.0f},
      {"trigger on a body", 5, true, Q::UseGlobal, Physics::kDefaultRaycastLayers, "Rider", 3.5f},
      {"trigger on a body, setting off", 5, false, Q::UseGlobal, Physics::kDefaultRaycastLayers, "Ground", 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics::queriesHitTriggers = c.global;
    RaycastHit hit;
    bool found = Physics::Raycast({c.x, 5, 0}, {0, -1, 0}, hit, 100.0f, c.mask, c.q);
    // Stops the test on a mismatch, since the checks below read a hit that would not have been
    // filled as expected.
    ASSERT_EQ(found, c.hit != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject()->name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    ExpectNear(hit.point, {c.x, 5 - c.distance, 0}, 1e-3f);
    ExpectNear(hit.normal, {0, 1, 0}, 2e-3f);
  }
}

TEST_F(Queries, RayReportsTheBodyAndItsTransform) {
  auto* cart = Solid("Cart", {-5, 0.5f, 0}, 10.0f);
  auto* arm = new GameObject("Arm");
  arm->transform()->SetParent(cart->transform(), false);
  // The sphere's centre is at 0.5 + 1 = 1.5 and its top at 2, above the cart's own box, which ends
  // at 1, so the ray meets the arm first.
  arm->transform()->set_localPosition({0, 1, 0});
  arm->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-5, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), arm);
  // The arm has no Rigidbody of its own: the collider is the child's, while body and transform are
  // those of the cart above it.
  EXPECT_EQ(hit.rigidbody.Get(), cart->GetComponent<Rigidbody>());
  EXPECT_EQ(hit.transform(), cart->transform());
  EXPECT_NEAR(hit.distance, 5.0f - 2.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({-5, 5, 0}, {0, -1, 0}, 2.5f)) << "the sphere's top is 3 m away";
}

TEST_F(Queries, RaycastAllListsEachColliderNearestFirst) {
  Physics::queriesHitTriggers = true;
  // All layers, so that the box on the ignored layer is listed too.
  auto hits = Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 100.0f, Physics::kAllLayers);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject()->name);
  // Compared unsorted, because the order by distance (2, 3.5, 5) is part of what is checked.
  EXPECT_EQ(names, (std::vector<std::string>{"Ignored", "Tile", "Ground"}));
}

TEST_F(Queries, OverlapsFindNearbyColliders) {
  Physics::queriesHitTriggers = false;
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name);
    // Sorted here, so that the tests do not depend on the order in which overlaps are found.
    std::sort(out.begin(), out.end());
    return out;
  };
  // The mask is left at its default, which for overlaps takes in the layer that default ray casts
  // skip.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 2.5f, 0}, 0.2f)), (std::vector<std::string>{"Ignored"}));
  // This sphere touches nothing but the tile, a trigger, and triggers are switched off; the next
  // call asks for them itself and finds it.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1.0f, 0}, 0.2f)), (std::vector<std::string>{}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1.0f, 0}, 0.2f, Physics::kAllLayers, QueryTriggerInteraction::Collide)),
            (std::vector<std::string>{"Tile"}));
  // The second argument is half sizes: the box spans y from -0.1 to 1.1 and so reaches both the
  // ground's top at 0 and the tile's bottom at 0.5.
  EXPECT_EQ(names(Physics::OverlapBox({0, 0.5f, 0}, {0.2f, 0.6f, 0.2f}, Quaternion::identity(), Physics::kAllLayers,
                                      QueryTriggerInteraction::Collide)),
            (std::vector<std::string>{"Ground", "Tile"}));
}

TEST_F(Queries, ClosestPointAndBounds) {
  auto* box = Solid("Box", {10, 1, 0});
  box->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  box->GetComponent<BoxCollider>()->set_size({4, 2, 2});  // turned: 2 along x, 4 along z
  Collider* c = box->GetComponent<BoxCollider>();
  Bounds b = c->bounds();
  ExpectNear(b.center, {10, 1, 0}, 1e-4f);
  ExpectNear(b.extents, {1, 1, 2}, 1e-4f);
  // From outside, the nearest point is on the face at z = 2, the half length of the turned box.
  ExpectNear(c->ClosestPoint({10, 1, 5}), {10, 1, 2}, 1e-4f);
  ExpectNear(c->ClosestPoint({10.5f, 1, 0}), {10.5f, 1, 0}, 1e-4f);  // inside: the point itself
}

// A 10 x 10 quad on the ground with texture coordinates running 0..1 across it.
std::shared_ptr<PhysicsMesh> Quad() {
  auto m = std::make_shared<PhysicsMesh>();
  m->name = "quad";
  m->positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  // Follows the positions corner by corner: u = (x + 5) / 10 and v = (z + 5) / 10 in local units.
  m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m->indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from above: facing up
  return m;
}

TEST_F(Queries, RayOnAMeshReportsTheTextureCoordinate) {
  auto* field = new GameObject("Field");
  field->transform()->set_position({40, 0.5f, 0});
  field->transform()->set_localScale({2, 1, 2});  // 20 x 20 m
  auto* mesh = field->AddComponent<MeshCollider>();
  mesh->set_sharedMesh(Quad());
  // The field spans x 30 to 50 and z -10 to 10, so u = (x - 30) / 20 and v = (z + 10) / 20: the
  // point (35, 5) gives 0.25 and 0.75. The first two points lie on the diagonal the two triangles
  // share, where a ray must not slip through; the other two fall on either side of it.
  struct Case {
    Vector3 at;
    Vector2 uv;
  } cases[] = {
      {{40, 0, 0}, {0.5f, 0.5f}},
      {{31, 0, -9}, {0.05f, 0.05f}},
      {{49, 0, 1}, {0.95f, 0.55f}},
      {{35, 0, 5}, {0.25f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.at + Vector3{0, 3, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider.Get(), mesh);
    // From y = 3 down to the field at 0.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    const Vector3& w = hit.barycentricCoordinate;
    EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-5f);
  }
  // Starts between the ground's top at 0 and the field at 0.5 and looks up, so only the underside
  // is in its way.
  EXPECT_FALSE(Physics::Raycast({40, 0.2f, 0}, {0, 1, 0}, 1.0f)) << "the quad's back face is not hit";
  EXPECT_FALSE(Physics::Raycast({-30, -0.5f, 0}, {0, -1, 0}, 5.0f)) << "nor the ground from inside it";
  RaycastHit own;
  // Asks this one collider instead of the world; u and v are both 15 / 20.
  ASSERT_TRUE(mesh->Raycast({{45, 4, 5}, {0, -1, 0}}, own, 10.0f));
  EXPECT_NEAR(own.textureCoord.x, 0.75f, 1e-4f);
  EXPECT_NEAR(own.textureCoord.y, 0.75f, 1e-4f);
}

TEST_F(Queries, MirroredMeshStillFacesUp) {
  auto* field = new GameObject("Mirrored");
  field->transform()->set_position({-40, 0.5f, 0});
  // A negative scale reverses the winding of the triangles. Unless the facing is corrected for it,
  // the ray from above would meet a back face and go on to the ground.
  field->transform()->set_localScale({-1, 1, 1});  // mirrored across x
  field->AddComponent<MeshCollider>()->set_sharedMesh(Quad());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-42, 3, 1}, {0, -1, 0}, hit, 10.0f));
  EXPECT_EQ(hit.collider->gameObject(), field);
  // World x = -42 is local x = +2 once mirrored: u = (2 + 5) / 10.
  EXPECT_NEAR(hit.textureCoord.x, 0.7f, 1e-4f);
  // z is not mirrored: v = (1 + 5) / 10.
  EXPECT_NEAR(hit.textureCoord.y, 0.6f, 1e-4f);
}

TEST_F(Queries, FaultyMeshIsRefusedWithAMessage) {
  auto bad = Quad();
  // The quad has positions 0 to 3, so 9 is out of range. Three indices are added to keep whole
  // triangles, which leaves the range as the only fault.
  bad->indices.insert(bad->indices.end(), {0, 1, 9});
  auto* go = new GameObject("Broken");
  auto* mesh = go->AddComponent<MeshCollider>();
  std::string error;
  int sink = Log::AddSink([&](LogLevel l, const std::string& s) {
    if (l == LogLevel::Error) error = s;
  });
  mesh->set_sharedMesh(bad);
  // The sink writes to a local variable by reference, so it must not outlive this test.
  Log::RemoveSink(sink);
  EXPECT_NE(error.find("index 9"), std::string::npos) << error;
  // The mesh is refused as a whole, not kept without its bad triangle.
  EXPECT_EQ(mesh->sharedMesh(), nullptr);
  // The world must also be able to step with a mesh collider that has no mesh.
  Step();
}

}  // namespace
