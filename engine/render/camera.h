// Cameras: projection, clearing, render targets and the mappings between world, viewport
// and screen. Viewport coordinates run 0..1 from the bottom-left; screen ones are pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/texture.h"

namespace furrow {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;  // cameras draw in rising depth order
  std::shared_ptr<RenderTexture> targetTexture;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  int cullingMask = -1;           // bit per layer; -1 = every layer
  Rect rect{0, 0, 1, 1};          // normalised part of the target drawn into

  // Size of what this camera draws into: its target texture, else the screen, times rect.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // x, y in 0..1 across the view; z = distance in front of the camera (negative behind).
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // x, y in pixels of the camera's target; z as above.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // z = distance in front of the camera.
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point, direction normalised.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // The first enabled camera tagged "MainCamera" (null when none).
  static Camera* main();
  // Every enabled camera, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();

  // The size of the screen (the window's drawable pixels) that cameras without a target
  // draw into; the renderer keeps it current. Headless runs keep 1280 x 720.
  static void SetScreenSize(int width, int height);
  static int ScreenWidth();
  static int ScreenHeight();

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace furrow
