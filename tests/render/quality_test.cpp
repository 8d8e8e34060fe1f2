/*
 * Checks how drawing cost is chosen and applied, using plain values and no window. The tiers are
 * compared as presets, and their names are parsed and read back. Frame times are then fed to
 * AutoQuality, which judges them a window at a time and reports when it moves a tier up or down.
 * Finally a DrawQueue decides by distance and size what is visible, and swaps a mesh for its
 * coarse version when it is added.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/render/draw_queue.h"
#include "engine/render/mesh.h"
#include "engine/render/quality.h"

namespace furrow {
namespace {

TEST(QualityTiers, LowerTiersCostLessAndTheChoiceReadsBack) {
  const RenderQuality low = QualityOf(QualityTier::Low), mid = QualityOf(QualityTier::Medium),
                      high = QualityOf(QualityTier::High);
  EXPECT_LT(low.sceneScale, mid.sceneScale);
  EXPECT_LT(mid.sceneScale, high.sceneScale);
  EXPECT_FLOAT_EQ(high.sceneScale, 1.0f);
  EXPECT_FALSE(low.shadows);
  EXPECT_TRUE(high.shadows && !high.shadowOneTap && high.shadowResolution == 0 && high.drawDistance == 0.0f);
  EXPECT_TRUE(mid.shadows && mid.shadowOneTap);

  for (const char* name : {"low", "medium", "high"}) {
    QualityChoice c = QualityChoice::Parse(name);
    EXPECT_FALSE(c.automatic) << name;
    EXPECT_EQ(c.Name(), name);
  }
  // Unknown and empty names fall back to automatic, and so does "HIGH": the names are case
  // sensitive.
  for (const char* name : {"auto", "", "ultra", "HIGH"}) {
    EXPECT_TRUE(QualityChoice::Parse(name).automatic) << name;
    EXPECT_EQ(QualityChoice::Parse(name).Name(), "auto");
  }
}

// Feeds `frames` frames of `ms` each; returns how many times the tier changed.
int Feed(AutoQuality& q, float ms, int frames) {
  int changes = 0;
  // AddFrame returns true on the frame that changes the tier, so the sum counts changes.
  for (int i = 0; i < frames; ++i) changes += q.AddFrame(ms) ? 1 : 0;
  return changes;
}

TEST(AutoQuality, StartsFromTheRendererAndStepsOneTierAtATime) {
  EXPECT_EQ(AutoQuality::StartTier(true), QualityTier::Low);
  EXPECT_EQ(AutoQuality::StartTier(false), QualityTier::High);

  AutoQuality q;
  q.Reset(QualityTier::High);
  const int judge = 2 * AutoQuality::kWindow;  // settling, then one full window
  EXPECT_EQ(Feed(q, 25.0f, judge * 3), 0) << "between slow and fast nothing changes";
  EXPECT_EQ(q.tier(), QualityTier::High);
  // The 25 ms frames have already used up the settling time, so a single window of slow frames is
  // enough here. After a change the new tier has to settle first, which is why the next step takes
  // two windows.
  EXPECT_EQ(Feed(q, 60.0f, AutoQuality::kWindow - 1), 0) << "not before a whole window was slow";
  EXPECT_EQ(Feed(q, 60.0f, 1), 1);
  EXPECT_EQ(q.tier(), QualityTier::Medium);
  EXPECT_EQ(Feed(q, 60.0f, judge), 1);
  EXPECT_EQ(q.tier(), QualityTier::Low);
  EXPECT_EQ(Feed(q, 60.0f, judge * 2), 0) << "nothing below low";

  // Fast again: it does not go back up at once to the tiers that were too slow.
  EXPECT_EQ(Feed(q, 5.0f, judge * 4), 0);
  EXPECT_EQ(q.tier(), QualityTier::Low);
  // The number of changes is not checked, just that both tiers have been climbed by the end of the
  // 40 windows.
  Feed(q, 5.0f, AutoQuality::kWindow * 40);
  EXPECT_EQ(q.tier(), QualityTier::High) << "after a long fast stretch it climbs back";
}

TEST(AutoQuality, ClimbsOnlyWhenTheTierAboveWouldNotBeSlow) {
  AutoQuality q;
  q.Reset(QualityTier::Low);
  const int judge = 2 * AutoQuality::kWindow;
  EXPECT_EQ(Feed(q, 16.0f, judge * 10), 0) << "fast, but the tier above, guessed from this one, would be slow";
  // At 10 ms the guessed cost of the tier above is low enough to try it, while at 16 ms it was
  // not.
  EXPECT_EQ(Feed(q, 10.0f, judge), 1);
  EXPECT_EQ(q.tier(), QualityTier::Medium);
  // Medium proves four times as dear: back down, and that is remembered.
  EXPECT_EQ(Feed(q, 40.0f, judge), 1);
  EXPECT_EQ(q.tier(), QualityTier::Low);
  EXPECT_EQ(Feed(q, 10.0f, AutoQuality::kWindow * 40), 0) << "medium would cost 40 ms again";
  // The remembered ratio is 40 / 10 = 4. At 10 ms on low it predicts 40 ms for medium, which is
  // refused; at 8 ms it predicts 32 ms, which is accepted.
  EXPECT_EQ(Feed(q, 8.0f, judge), 1) << "at 8 ms medium would cost 32 ms: worth it";
  EXPECT_EQ(q.tier(), QualityTier::Medium);
}

TEST(AutoQuality, SingleSpikesAndBadTimesDoNotMoveIt) {
  AutoQuality q;
  // Medium is the starting point because the tier could move either way from there.
  q.Reset(QualityTier::Medium);
  // One long frame in ten (a load, a garbage moment) leaves the typical frame fast enough.
  int changes = 0;
  // The mean of these frames is (400 + 9 * 25) / 10 = 62.5 ms, more than the 60 ms that counted as
  // slow above. Judging by the mean would therefore lower the tier; the typical frame is 25 ms.
  for (int i = 0; i < AutoQuality::kWindow * 10; ++i) changes += q.AddFrame(i % 10 == 0 ? 400.0f : 25.0f);
  EXPECT_EQ(changes, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Not a number, negative and absurdly long times each fill four windows, and none of them may
  // count as fast or slow.
  EXPECT_EQ(Feed(q, nan, AutoQuality::kWindow * 4) + Feed(q, -3.0f, AutoQuality::kWindow * 4) +
                Feed(q, 5000.0f, AutoQuality::kWindow * 4),
            0);
  EXPECT_EQ(q.tier(), QualityTier::Medium);
}

// A queue at the origin whose frustum takes everything in: the identity's clip box scaled far out.
DrawQueue SeeingEverything() {
  DrawQueue q;
  Matrix4x4 vp = Matrix4x4::Identity();
  // Entries 0, 5 and 10 are the diagonal's x, y and z. Scaling them by 1e-4 while w stays 1 moves
  // the clip planes out to 10,000 units.
  for (int i = 0; i < 3; ++i) vp.m[i * 5] = 1e-4f;
  q.frustum = Frustum::FromMatrix(vp);
  q.viewPosition = {0, 0, 0};
  return q;
}

TEST(DrawQueueLimits, DistanceAndSmallCastersAreLeftOut) {
  DrawQueue q = SeeingEverything();
  const Bounds nearSmall{{0, 0, 10}, {0.2f, 0.2f, 0.2f}};
  const Bounds farBig{{0, 0, 300}, {20, 5, 20}};  // its near side at 280 m
  EXPECT_TRUE(q.Visible(nearSmall));
  EXPECT_TRUE(q.Visible(farBig));
  // 285 lies between the near side at 280 m and the centre at 300 m, so measuring to the centre
  // would drop the object.
  q.cullDistance = 285.0f;
  EXPECT_TRUE(q.Visible(farBig)) << "the nearest point counts, not the centre";
  q.cullDistance = 250.0f;
  EXPECT_FALSE(q.Visible(farBig));
  EXPECT_TRUE(q.Visible(nearSmall));
  // The small box is 0.4 across, below this limit, while the last box in this test is 1.2 along x
  // and passes in spite of its thin other sides.
  q.minCasterSize = 1.0f;
  EXPECT_TRUE(q.Visible(nearSmall)) << "only shadow passes leave small things out";
  q.shadowPass = true;
  EXPECT_FALSE(q.Visible(nearSmall));
  EXPECT_TRUE(q.Visible(Bounds{{0, 0, 10}, {0.6f, 0.1f, 0.1f}})) << "its largest side counts";
}

TEST(DrawQueueLimits, FarThingsTakeTheirCoarseLookWhereTheTierAllows) {
  DrawQueue q = SeeingEverything();
  auto fine = std::make_shared<Mesh>();
  auto coarse = std::make_shared<Mesh>();
  fine->coarse = coarse;
  fine->coarseFrom = 20.0f;
  Material mat;
  auto drawnAt = [&](float z) {
    // Clearing first makes the last entry the one just added.
    q.Clear();
    const Bounds b{{0, 0, z}, {1, 1, 1}};
    Matrix4x4 model = Matrix4x4::Identity();
    EXPECT_TRUE(q.Add(fine.get(), 0, &mat, nullptr, model, Color::white(), {0, 0, 1, 1}, true, true, &b));
    return q.entries.back().mesh;
  };
  EXPECT_EQ(drawnAt(50), fine.get()) << "the high tier keeps every look fine";
  q.coarseScale = 1.0f;
  EXPECT_EQ(drawnAt(19.5f), fine.get());
  // The box reaches from 19.5 to 21.5, so its nearest point is still closer than 20. The coarse
  // look goes by the centre, unlike cullDistance.
  EXPECT_EQ(drawnAt(20.5f), coarse.get());
  q.coarseScale = 2.0f;
  // The scale multiplies the distance: 10.5 * 2 = 21, which is past 20.
  EXPECT_EQ(drawnAt(10.5f), coarse.get()) << "a larger scale brings the coarse look nearer";
  // Renderers that cull for themselves pass no bounds: the object's place counts.
  Matrix4x4 model = Matrix4x4::Identity();
  // Entry 14 is the z translation. The scale is still 2, so 12 counts as 24 and the coarse mesh is
  // taken.
  model.m[14] = 12.0f;
  ASSERT_TRUE(q.Add(fine.get(), 0, &mat, nullptr, model, Color::white(), {0, 0, 1, 1}, true, true, nullptr));
  EXPECT_EQ(q.entries.back().mesh, coarse.get());
  EXPECT_EQ(Mesh(*fine).coarse, nullptr) << "a copy, which may be edited, has no coarse look";
}

}  // namespace
}  // namespace furrow
