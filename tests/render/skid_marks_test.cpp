// Tyre marks: joined segments in a ring of at most maxMarks.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/skid_marks.h"
#include "tests/param_name.h"

namespace furrow {
namespace {

// Lays tyre marks along the z axis and checks the indices, the stored segments and the mesh they
// produce. The fixture sets up a small ring of four marks with a minimum spacing of 0.1 before any
// mark is laid. Each lay returns an index that the next lay takes as its last argument, which is
// how marks join into a strip; -1 starts a new strip.
class SkidMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    marks = (new GameObject("Marks"))->AddComponent<SkidMarks>();
    marks->maxMarks = 4;
    marks->minDistance = 0.1f;
  }
  int Lay(float z, int last, float intensity = 1) { return marks->AddSkidMark({0, 0, z}, Vector3::up(), intensity, last); }
  Engine engine;
  SkidMarks* marks = nullptr;
};

TEST_F(SkidMarksTest, SegmentsJoinAndIndicesWrapAroundTheRing) {
  int last = -1;
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) {
    last = Lay(i * 1.0f, last);
    got.push_back(last);
  }
  // Six marks in four slots: the fifth and sixth go back to slots 0 and 1 and overwrite what was
  // there.
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(marks->segmentCount(), 4);
  const SkidMarks::Segment* s = marks->GetSegment(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lastIndex, 0);
  EXPECT_NEAR(s->position.z, 5, 1e-5f) << "slot 1 now holds the sixth mark";
  // The oldest left (slot 2) joined onto slot 1, which was overwritten: it starts a strip now.
  EXPECT_EQ(marks->GetSegment(2)->lastIndex, -1);
}

TEST_F(SkidMarksTest, EdgesAreHalfTheWidthEitherSide) {
  marks->markWidth = 0.4f;
  int a = Lay(0, -1);
  // The first mark has no direction until this one joins it, so a's edges are only meaningful
  // after this call.
  int b = Lay(1, a);
  const SkidMarks::Segment* s = marks->GetSegment(b);
  EXPECT_NEAR(Vector3::Distance(s->left, s->right), 0.4f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(marks->GetSegment(a)->left, marks->GetSegment(a)->right), 0.4f, 1e-5f)
      << "a strip's first point takes its edges from the first direction";
  EXPECT_NEAR(s->position.y, marks->groundOffset, 1e-6f);
}

TEST_F(SkidMarksTest, TheOldestMarksOfAFullRingFadeOut) {
  marks->maxMarks = 8;
  marks->fadeMarks = 3;
  marks->color = {0, 0, 0, 1};
  auto alphaAt = [&](int index) { return marks->mesh()->colors[index * 4 + 2].a; };  // the segment's own end
  int last = -1;
  for (int i = 0; i < 5; ++i) last = Lay(i * 1.0f, last);
  // Starts at 1 because slot 0 opens the strip and has no earlier mark to join.
  for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(alphaAt(i), 1.0f) << "a ring with room fades nothing: " << i;
  // Marks nine and ten overwrite slots 0 and 1, which leaves slot 2 the oldest. It is not checked
  // below, since the mark it joined is gone and it now opens the strip.
  for (int i = 5; i < 10; ++i) last = Lay(i * 1.0f, last);  // ten in all
  // Slots in age order, oldest first: 2, 3, 4, then 5 .. 1 (the newest is slot 1).
  EXPECT_LT(alphaAt(3), alphaAt(4));
  EXPECT_LT(alphaAt(4), 1.0f) << "the third oldest still fades";
  EXPECT_FLOAT_EQ(alphaAt(5), 1.0f) << "the rest are whole";
  EXPECT_FLOAT_EQ(alphaAt(1), 1.0f);
  EXPECT_GT(alphaAt(3), 0.0f);
}

struct LayCase {
  const char* what;
  float z;
  float intensity;
  int expected;  // -2: the previous index
};

class SkidMarksCases : public SkidMarksTest, public ::testing::WithParamInterface<LayCase> {};

TEST_P(SkidMarksCases, WhatALayReturns) {
  int first = Lay(0, -1);
  ASSERT_EQ(first, 0);
  const LayCase& c = GetParam();
  int got = marks->AddSkidMark({0, 0, c.z}, Vector3::up(), c.intensity, first);
  EXPECT_EQ(got, c.expected == -2 ? first : c.expected) << c.what;
}

// With a minimum distance of 0.1, a step of 0.05 adds nothing and hands back the previous index,
// so the strip can go on from there. Zero intensity and NaN return -1 instead, which breaks the
// strip.
INSTANTIATE_TEST_SUITE_P(Lays, SkidMarksCases,
                         ::testing::Values(LayCase{"far enough", 1.0f, 1.0f, 1}, LayCase{"too near the last", 0.05f, 1.0f, -2},
                                           LayCase{"no intensity", 1.0f, 0.0f, -1},
                                           LayCase{"intensity over one is clamped", 1.0f, 5.0f, 1},
                                           LayCase{"not a number", std::nanf(""), 1.0f, -1}),
                         [](const auto& info) { return test::ParamName(info.param.what); });

TEST_F(SkidMarksTest, TheMeshHasAQuadPerSegment) {
  int last = Lay(0, -1);
  last = Lay(1, last);
  ASSERT_NE(marks->mesh(), nullptr);
  // Four vertices for each of the four ring slots, though only two marks were laid: the mesh is
  // sized for the whole ring.
  EXPECT_EQ(marks->mesh()->vertexCount(), 4 * 4);
  EXPECT_EQ(marks->mesh()->Validate(), "");
  marks->Clear();
  EXPECT_EQ(marks->segmentCount(), 0);
  EXPECT_EQ(marks->GetSegment(0), nullptr);
}

}  // namespace
}  // namespace furrow
