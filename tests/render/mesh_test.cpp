// Meshes: generator counts and bounds, vertex colours, normals, merging.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_gen.h"
#include "tests/param_name.h"

namespace furrow {
namespace {

// make is a plain function pointer, so the lambdas in the table cannot capture anything. The
// extents are half sizes.
struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> (*make)();
  int vertices;
  int triangles;
  Vector3 extents;
};

// The counts follow from how each shape is put together. The box has 4 vertices for each of 6
// faces, so that every face keeps its own normals. Round shapes use 9 vertices around for 8
// segments, and a cap has 10 vertices and 8 triangles. The sphere has two middle bands of 16
// triangles and two pole bands of 8, 48 in all.
const ShapeCase kShapes[] = {
    {"box", [] { return MeshGen::Box({2, 4, 6}); }, 24, 12, {1, 2, 3}},
    {"cylinder with caps", [] { return MeshGen::Cylinder(0.5f, 2, 8, true); }, 2 * 9 + 2 * 10, 16 + 16, {0.5f, 1, 0.5f}},
    {"cylinder open", [] { return MeshGen::Cylinder(1, 1, 8, false); }, 18, 16, {1, 0.5f, 1}},
    {"cone", [] { return MeshGen::Cone(1, 2, 8, true); }, 18 + 10, 8 + 8, {1, 1, 1}},
    {"sphere", [] { return MeshGen::Sphere(1, 8, 4); }, 9 * 5, 8 * 3 * 2, {1, 1, 1}},
    {"plane 5 x 3 vertices", [] { return MeshGen::Plane(4, 2, 5, 3); }, 15, 4 * 2 * 2, {2, 0, 1}},
    {"quad", [] { return MeshGen::Quad(2, 1); }, 4, 2, {1, 0.5f, 0}},
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, CountsBoundsAndOutwardFaces) {
  const ShapeCase& c = GetParam();
  auto m = c.make();
  EXPECT_EQ(m->vertexCount(), c.vertices);
  EXPECT_EQ(m->triangleCount(), c.triangles);
  EXPECT_EQ(m->Validate(), "");
  EXPECT_NEAR(m->bounds().extents.x, c.extents.x, 1e-4f);
  EXPECT_NEAR(m->bounds().extents.y, c.extents.y, 1e-4f);
  EXPECT_NEAR(m->bounds().extents.z, c.extents.z, 1e-4f);
  EXPECT_NEAR(m->bounds().center.Magnitude(), 0, 1e-4f);
  // This stops the test before the loop below, which looks up normals with the vertex indices.
  ASSERT_EQ(m->normals.size(), m->vertices.size());
  // Each triangle's winding (clockwise from the front) agrees with its vertex normals.
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    const Vector3 &a = m->vertices[m->indices[t]], &b = m->vertices[m->indices[t + 1]], &d = m->vertices[m->indices[t + 2]];
    Vector3 face = Vector3::Cross(b - a, d - a);
    // The sum of the three corner normals stands in for their average, since the check needs just
    // its direction. A triangle without area also fails, because its cross product is zero and the
    // test is strictly greater than 0.
    Vector3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
    EXPECT_GT(Vector3::Dot(face, n), 0) << c.name << " triangle " << t / 3;
  }
}

// Names such as "plane 5 x 3 vertices" contain spaces, which gtest does not accept in test names,
// so they pass through ParamName.
INSTANTIATE_TEST_SUITE_P(Generators, ShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return test::ParamName(info.param.name); });

TEST(Mesh, VertexColoursComeBackAsWritten) {
  auto m = MeshGen::Plane(2, 2, 3, 3);
  std::vector<Color> cols;
  // Red rises, green falls and alpha alternates between 0 and 1, so swapped channels, shifted
  // vertices or a lost alpha would show.
  for (int i = 0; i < m->vertexCount(); ++i) cols.push_back({i * 0.1f, 1 - i * 0.1f, 0.5f, i % 2 ? 1.0f : 0.0f});
  uint32_t before = m->Version();
  ASSERT_TRUE(m->SetColors(cols));
  EXPECT_NE(m->Version(), before) << "the renderer must see the change";
  EXPECT_EQ(m->GetColors(), cols);
}

TEST(Mesh, ColoursOfTheWrongLengthAreRefused) {
  auto m = MeshGen::Box();
  std::vector<Color> keep(m->vertexCount(), Color::red());
  ASSERT_TRUE(m->SetColors(keep));
  // The box has 24 vertices, so 3 colours cannot fit. A refused call must leave the earlier
  // colours whole.
  EXPECT_FALSE(m->SetColors(std::vector<Color>(3, Color::blue())));
  EXPECT_EQ(m->GetColors(), keep);
}

TEST(Mesh, RecalculateNormalsOfAFlatGridPointUp) {
  auto m = MeshGen::Plane(3, 3, 4, 4);
  // The generator's own normals are removed so that the values checked come from the
  // recalculation.
  m->normals.clear();
  m->RecalculateNormals();
  for (const Vector3& n : m->normals) {
    EXPECT_NEAR(n.y, 1, 1e-5f);
  }
}

TEST(Mesh, ValidateFindsIndicesPastTheVertices) {
  auto m = MeshGen::Quad();
  // A quad has 4 vertices and 6 indices, so entry 4 belongs to the second triangle, and 99 is past
  // the last vertex.
  m->indices[4] = 99;
  EXPECT_NE(m->Validate(), "");
}

TEST(Mesh, BoundsFollowEditedVertices) {
  auto m = MeshGen::Box();
  m->vertices[0] = {5, 0, 0};
  // Vertices are edited in place, so the bounds have to be recalculated by hand. The minimum stays
  // at -0.5 because moving one of the 24 vertices leaves others on that side.
  m->RecalculateBounds();
  EXPECT_FLOAT_EQ(m->bounds().Max().x, 5);
  EXPECT_FLOAT_EQ(m->bounds().Min().x, -0.5f);
}

TEST(MeshBuilder, MergesPlacedColouredParts) {
  MeshBuilder b;
  b.Add(MeshGen::Box({1, 1, 1}), {2, 0, 0}, {}, Color::red());
  // The turn lays the cylinder's axis along x, so it reaches half its height beyond its centre, to
  // -2.5.
  b.Add(MeshGen::Cylinder(0.5f, 1, 8), {-2, 0, 0}, Quaternion::Euler(0, 0, 90), Color::blue());
  auto m = b.Build();
  auto box = MeshGen::Box(), cyl = MeshGen::Cylinder(0.5f, 1, 8);
  EXPECT_EQ(m->vertexCount(), box->vertexCount() + cyl->vertexCount());
  EXPECT_EQ(m->triangleCount(), box->triangleCount() + cyl->triangleCount());
  EXPECT_NEAR(m->bounds().Max().x, 2.5f, 1e-4f);
  EXPECT_NEAR(m->bounds().Min().x, -2.5f, 1e-4f);
  // Parts are appended in the order they were added: the first vertex is the box's and the last is
  // the cylinder's.
  EXPECT_EQ(m->colors.front(), Color::red());
  EXPECT_EQ(m->colors.back(), Color::blue());
  EXPECT_EQ(m->Validate(), "");
}

TEST(MeshBuilder, MirroredPartsKeepTheirFacesOutward) {
  MeshBuilder b;
  // A negative scale on one axis turns the winding of every triangle around, so the builder has to
  // reverse the index order to make up for it.
  b.Add(MeshGen::Box(), {0, 0, 0}, {}, Color::white(), {-1, 1, 1});
  auto m = b.Build();
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    const Vector3 &a = m->vertices[m->indices[t]], &c1 = m->vertices[m->indices[t + 1]], &c2 = m->vertices[m->indices[t + 2]];
    Vector3 face = Vector3::Cross(c1 - a, c2 - a);
    // This would still pass if the normals and the winding were both turned inward, hence the
    // second check against the centre.
    EXPECT_GT(Vector3::Dot(face, m->normals[m->indices[t]]), 0);
    // And outward from the centre.
    EXPECT_GT(Vector3::Dot(face, (a + c1 + c2) / 3.0f), 0);
  }
}

}  // namespace
}  // namespace furrow
