// The scene's light: the sun (a directional light with one shadow map) and the render
// settings (ambient light, fog, sky).
#pragma once

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"

namespace furrow {

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;  // shines along its transform's forward
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.85f;  // 0 no darkening .. 1 full
  float shadowBias = 0.0015f;
  float shadowNormalBias = 1.0f;  // in shadow-map texels

  Vector3 direction() const;
  // The brightest enabled directional light (null when none).
  static Light* Sun();

  ~Light() override;
  void OnEnable() override;
  void OnDisable() override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The scene's look. The most recently enabled one is in force; without any, the defaults of
// a fresh one apply. Game code switches fog with RenderSettings::Current().fog = false.
class RenderSettings : public Behaviour {
 public:
  // Hemisphere ambient: light from the sky above, the ground below.
  Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1};
  Color ambientGroundColor{0.36f, 0.33f, 0.26f, 1};
  float ambientIntensity = 1.0f;

  bool fog = true;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.74f, 0.84f, 0.93f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 40.0f;
  float fogEndDistance = 220.0f;

  // Gradient sky drawn behind everything by cameras that clear to the sky.
  Color skyTopColor{0.33f, 0.56f, 0.88f, 1};
  Color skyHorizonColor{0.76f, 0.86f, 0.95f, 1};
  Color skyGroundColor{0.52f, 0.55f, 0.50f, 1};
  float sunSize = 0.04f;  // 0 hides the sun disc
  // A sky material: its colour tints the gradient; its main texture, when set, is an
  // equirectangular panorama drawn instead of the gradient.
  std::shared_ptr<Material> skybox;

  float shadowDistance = 70.0f;  // shadows are drawn up to this distance from the camera
  int shadowResolution = 2048;

  static RenderSettings& Current();
  ~RenderSettings() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace furrow
