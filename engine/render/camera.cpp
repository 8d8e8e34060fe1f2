/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * Screen mappings go through viewport space, and both directions carry the view-space depth in z,
 * so a point can be mapped out and back. Sizes come from the target texture or, without one, from
 * a screen size shared by all cameras. The list holds plain pointers that the cameras add and
 * remove themselves.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

namespace furrow {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> list;
  return list;
}
int g_screenW = 1280, g_screenH = 720;
}  // namespace

void Camera::SetScreenSize(int width, int height) {
  // A zero or negative size is ignored and the last good one stays.
  if (width > 0 && height > 0) {
    g_screenW = width;
    g_screenH = height;
  }
}
int Camera::ScreenWidth() { return g_screenW; }
int Camera::ScreenHeight() { return g_screenH; }

void Camera::OnEnable() {
  auto& l = Cameras();
  // The search keeps a camera from being listed twice if it is enabled again without a disable
  // between.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
// Removes the pointer even when no disable came first; otherwise the list would keep a dead
// camera.
Camera::~Camera() { OnDisable(); }

void Camera::OnDisable() {
  auto& l = Cameras();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

Camera* Camera::main() {
  for (Camera* c : Cameras())
    if (c->gameObject() && c->gameObject()->CompareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  return nullptr;
}

int Camera::pixelWidth() const {
  int w = targetTexture ? targetTexture->width() : g_screenW;
  // At least one pixel, so aspect and ScreenToViewportPoint do not divide by zero. A width of 1280
  // with rect.width 0.5 gives 640.
  return std::max(1, static_cast<int>(std::lround(w * Mathf::Clamp01(rect.width))));
}
int Camera::pixelHeight() const {
  int h = targetTexture ? targetTexture->height() : g_screenH;
  return std::max(1, static_cast<int>(std::lround(h * Mathf::Clamp01(rect.height))));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / pixelHeight(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  if (!t) return Matrix4x4::Identity();
  return Matrix4x4::View(t->position(), t->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Keeps the far plane beyond the near one: near 0.3 with far 0 uses 0.301, so the depth range is
  // not empty.
  float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, n, f);
  }
  return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 c = projectionMatrix() * Vector4{v.x, v.y, v.z, 1};
  float w = orthographic ? 1.0f : c.w;
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
  return {p.x * pixelWidth(), p.y * pixelHeight(), p.z};
}
Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
  return {p.x / pixelWidth(), p.y / pixelHeight(), p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
  // The point in view space at depth z under the viewport point, then out to the world.
  float x = p.x * 2 - 1, y = p.y * 2 - 1;
  Vector3 local;
  if (orthographic) {
    local = {x * orthographicSize * aspect(), y * orthographicSize, p.z};
  } else {
    // Half the view height at depth 1. At 60 degrees it is about 0.577, so the top edge at depth
    // 10 lies 5.77 above the centre.
    float t = std::tan(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f) * Mathf::Deg2Rad * 0.5f);
    local = {x * t * aspect() * p.z, y * t * p.z, p.z};
  }
  const Transform* tr = transform();
  return tr ? tr->position() + tr->rotation() * local : local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& p) const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Two points under the same viewport position, one unit of depth apart, give the direction. This
  // serves both projections: orthographic rays come out parallel, perspective ones spread.
  Vector3 a = ViewportToWorldPoint({p.x, p.y, n});
  Vector3 b = ViewportToWorldPoint({p.x, p.y, n + 1.0f});
  return {a, (b - a).Normalized()};
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

}  // namespace furrow
