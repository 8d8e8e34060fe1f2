/*
 * Checks that a transform's local and world values agree through parenting, turning, orbiting and
 * scaling. Objects are placed in an engine of the test's own, and the expected points come from a
 * yaw of 90 degrees, which turns local +Z to world +X and local +X to world -Z. The last test
 * repeats one set of checks after each change to a parent or child.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "expect_near.h"

using namespace furrow;

using furrow::test::ExpectNear;

TEST(TransformTest, ParentingKeepsOrResetsWorldPlacement) {
  Engine engine;
  auto* p = new GameObject("p");
  p->transform()->set_position({10, 0, 0});
  p->transform()->set_eulerAngles({0, 90, 0});
  p->transform()->set_localScale({2, 2, 2});
  auto* c = new GameObject("c");
  c->transform()->set_position({10, 0, 5});
  c->transform()->SetParent(p->transform());
  ExpectNear(c->transform()->position(), {10, 0, 5});
  // The world offset (0, 0, 5) is 5 along the parent's local -X, and its scale of 2 halves that to
  // -2.5.
  ExpectNear(c->transform()->localPosition(), {-2.5f, 0, 0});
  ExpectNear(c->transform()->lossyScale(), {1, 1, 1});
  auto* d = new GameObject("d");
  d->transform()->set_localPosition({0, 0, 1});
  // Passing false keeps the local values, so the world placement changes instead.
  d->transform()->SetParent(p->transform(), false);
  ExpectNear(d->transform()->position(), {12, 0, 0});  // local (0,0,1) * 2 turned to +X
  ExpectNear(d->transform()->forward(), {1, 0, 0});
  EXPECT_EQ(p->transform()->GetChild(1), d->transform()) << "children keep the order they came in";
  EXPECT_EQ(p->transform()->Find("d"), d->transform());
}

TEST(TransformTest, PointsDirectionsLookAtRotateAround) {
  Engine engine;
  auto* t = (new GameObject("t"))->transform();
  t->set_position({1, 2, 3});
  t->set_eulerAngles({0, 90, 0});
  ExpectNear(t->TransformPoint({0, 0, 1}), {2, 2, 3});
  ExpectNear(t->InverseTransformPoint({2, 2, 3}), {0, 0, 1});
  ExpectNear(t->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(t->right(), {0, 0, -1});
  t->LookAt(Vector3{1, 2, 10});
  ExpectNear(t->forward(), {0, 0, 1});
  t->set_position({1, 0, 0});
  t->set_rotation(Quaternion::identity());
  // The orbit carries the position from +X to -Z and turns the object by the same 90 degrees, so
  // its forward moves too.
  t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  ExpectNear(t->position(), {0, 0, -1});
  ExpectNear(t->forward(), {1, 0, 0});
  uint32_t v = t->Version();
  t->set_localPosition({0, 0, 0});
  EXPECT_GT(t->Version(), v);
}

TEST(TransformTest, WorldToLocalFollowsEveryMove) {
  Engine engine;
  auto* p = (new GameObject("p"))->transform();
  auto* c = (new GameObject("c"))->transform();
  c->SetParent(p, false);
  c->set_localPosition({0, 0, 1});
  const Vector3 w{3, 4, 5};
  // Run once before the first change and again after each one, so that a matrix kept from the
  // previous check would show up as a mismatch.
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    ExpectNear(c->TransformPoint(c->InverseTransformPoint(w)), w);
    ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0});
    // The matrix agrees with the placement worked out apart from it.
    ExpectNear(c->TransformPoint({0, 0, 0}), c->position());
    // The parent's scale lengthens the vector, hence the normalizing. Scales here are uniform; an
    // uneven parent scale could skew this direction away from forward.
    ExpectNear(c->localToWorldMatrix().MultiplyVector({0, 0, 1}).Normalized(), c->forward());
  };
  check("at the start");
  p->set_position({1, 2, 3});
  check("the parent moved");
  p->set_localScale({2, 2, 2});
  check("the parent grew");
  c->set_localRotation(Quaternion::Euler(0, 45, 0));
  check("it turned");
  c->set_localPosition({2, 0, -1});
  check("it moved");
  c->SetPositionAndRotation({5, 5, 5}, Quaternion::Euler(30, 0, 0));
  check("it was placed");
  c->SetParent(nullptr);
  check("it left its parent");
}
