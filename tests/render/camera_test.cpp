// Cameras: world, viewport and screen mappings, rays, and which camera is main.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace furrow {
namespace {

// Each test starts with an untagged camera that is moved away from the origin and turned about two
// axes, so a mapping that forgets the position or the rotation cannot pass by chance.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(1280, 720);
    go = new GameObject("Camera");
    go->transform()->set_position({1, 2, 3});
    go->transform()->set_rotation(Quaternion::Euler(10, 30, 0));
    cam = go->AddComponent<Camera>();
  }
  // The point d units along the view direction; a negative d lies behind the camera.
  Vector3 Ahead(float d) const { return go->transform()->position() + go->transform()->forward() * d; }
  Engine engine;
  GameObject* go = nullptr;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, APointAheadMapsToTheCentreAndBehindHasNegativeDepth) {
  Vector3 v = cam->WorldToViewportPoint(Ahead(10));
  EXPECT_NEAR(v.x, 0.5f, 1e-4f);
  EXPECT_NEAR(v.y, 0.5f, 1e-4f);
  // The z of a viewport point is the distance along the view direction in world units, not a value
  // scaled to 0 to 1.
  EXPECT_NEAR(v.z, 10, 1e-3f);
  Vector3 left = cam->WorldToViewportPoint(Ahead(10) - go->transform()->right() * 2);
  EXPECT_LT(left.x, 0.5f);
  Vector3 up = cam->WorldToViewportPoint(Ahead(10) + go->transform()->up() * 2);
  // Viewport y grows upwards.
  EXPECT_GT(up.y, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint(Ahead(-5)).z, 0);
}

TEST_F(CameraTest, ScreenPointsAreViewportTimesPixels) {
  Vector3 s = cam->WorldToScreenPoint(Ahead(7));
  // Half of the 1280 by 720 pixels set in SetUp: 0.5 * 1280 = 640 and 0.5 * 720 = 360.
  EXPECT_NEAR(s.x, 640, 0.05f);
  EXPECT_NEAR(s.y, 360, 0.05f);
}

// viewport holds x and y as fractions of the view and z as the depth.
struct ProjectionCase {
  bool orthographic;
  Vector3 viewport;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraRoundTrip, ViewportToWorldAndBack) {
  cam->orthographic = GetParam().orthographic;
  Vector3 p = GetParam().viewport;
  Vector3 world = cam->ViewportToWorldPoint(p);
  Vector3 back = cam->WorldToViewportPoint(world);
  EXPECT_NEAR(back.x, p.x, 1e-4f);
  EXPECT_NEAR(back.y, p.y, 1e-4f);
  EXPECT_NEAR(back.z, p.z, 1e-3f);
  // A ray through the same screen point passes through that world point.
  Ray r = cam->ScreenPointToRay(cam->ViewportToScreenPoint(p));
  EXPECT_NEAR(r.direction.Magnitude(), 1, 1e-5f);
  Vector3 toPoint = world - r.origin;
  // The direction has length 1, so the dot product is the distance along the ray to the spot
  // nearest to the world point. If that spot and the point coincide, the ray passes through it.
  float along = Vector3::Dot(toPoint, r.direction);
  EXPECT_GT(along, 0);
  EXPECT_NEAR((r.GetPoint(along) - world).Magnitude(), 0, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Points, CameraRoundTrip,
                         ::testing::Values(ProjectionCase{false, {0.5f, 0.5f, 5}}, ProjectionCase{false, {0.1f, 0.9f, 20}},
                                           ProjectionCase{false, {1, 0, 2}}, ProjectionCase{true, {0.25f, 0.75f, 8}},
                                           ProjectionCase{true, {0, 1, 1}}),
                         [](const auto& info) {
                           // The index counts through the whole list, so the names run from
                           // perspective_0 to perspective_2 and go on with orthographic_3.
                           return (info.param.orthographic ? "orthographic_" : "perspective_") + std::to_string(info.index);
                         });

TEST_F(CameraTest, TargetTextureSetsThePixelSize) {
  cam->targetTexture = std::make_shared<RenderTexture>(256, 128);
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_EQ(cam->pixelHeight(), 128);
  // 256 / 128 = 2, whereas the screen size from SetUp would give about 1.78.
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr) << "untagged";
  auto* other = new GameObject("Other");
  other->tag = "MainCamera";
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), second);
  go->tag = "MainCamera";
  // cam got its tag later than second but was enabled earlier, so the order of enabling decides
  // and not that of tagging.
  EXPECT_EQ(Camera::main(), cam) << "enabled first";
  cam->set_enabled(false);
  EXPECT_EQ(Camera::main(), second);
  other->SetActive(false);
  // Neither camera counts now: cam is disabled, and the object of second is inactive.
  EXPECT_EQ(Camera::main(), nullptr);
  Object::DestroyImmediate(other);
  cam->set_enabled(true);
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
}  // namespace furrow
