// The OpenGL side of the renderer (internal to engine/render). GL types stay in the .cpp;
// everything here is plain data so the header can be read without GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/draw2d.h"
#include "engine/render/draw_queue.h"

namespace furrow {

class Texture;
class Texture2D;
class RenderTexture;
class Material;

// What a view clears before it draws: colour and depth under a sky drawn among the batches,
// colour and depth to the clear colour, depth only, or nothing.
enum class ClearMode { Sky, Colour, DepthOnly, Nothing };

struct ViewParams {
  RenderTexture* target = nullptr;  // null: the frame
  int viewport[4] = {0, 0, 0, 0};   // x, y, width, height in target pixels
  ClearMode clearMode = ClearMode::Sky;
  Color clearColor;
  Matrix4x4 view, projection;
  Vector3 cameraPosition;
  Vector3 cameraRight, cameraUp, cameraForward;  // scaled by the half-extents of the view at depth 1
  bool orthographic = false;

  // Sun and shadows.
  bool sun = false;
  Vector3 sunDirection{0, -1, 0};  // the way the light travels
  Color sunColor;                  // colour x intensity
  bool shadows = false;
  Matrix4x4 lightViewProjection;
  float shadowStrength = 1, shadowBias = 0.0015f, shadowNormalBias = 0.05f, shadowDistance = 70;
  int shadowResolution = 2048;

  // Ambient, fog and sky.
  Color ambientSky, ambientGround;
  bool fog = false;
  int fogMode = 0;
  Color fogColor;
  float fogDensity = 0.01f, fogStart = 0, fogEnd = 100;
  Color skyTop, skyHorizon, skyGround, skyTint{1, 1, 1, 1};
  float sunSize = 0.04f;
  const Texture* skyPanorama = nullptr;
};

struct GLDrawCounters {
  int drawCalls = 0;
  int instances = 0;
  int64_t vertices = 0;
};

class GLBackend {
 public:
  GLBackend();
  ~GLBackend();
  // False with `error` when shaders fail or GL lacks what is needed.
  bool Init(bool gles, int msaaSamples, std::string* error);
  void ResizeFrame(int width, int height);
  // The scene's share of the frame's size (0.25..1), lowered further on large frames to keep
  // the scene within `maxPixels` (0: no limit); the interface always draws at full size.
  void SetSceneScale(float scale, int maxPixels = 0);
  // One shadow tap instead of four (a cheaper, harder shadow edge).
  void SetShadowOneTap(bool oneTap);
  // Light at the corners of triangles instead of at every pixel (no shadows or highlights).
  void SetVertexLighting(bool on);
  bool IsSoftware() const;
  // Compiles up to `budget` scene shader variants not yet made; true when all are made.
  bool PrepareShaders(int budget);
  int SceneWidth() const;
  int SceneHeight() const;
  void BeginFrame(const Color& clear);
  void RenderView(const ViewParams& p, DrawQueue& queue, DrawQueue* shadowQueue, GLDrawCounters& counters);
  // Resolves the multisampled scene and stretches a smaller one onto the frame; the
  // interface then draws on the frame. With the window's size given and equal to the
  // frame's, a smaller scene is stretched straight onto the window instead (saving a copy
  // of every pixel), and the frame is not kept for ReadFrame. 0 keeps the frame.
  void EndScene(int windowWidth = 0, int windowHeight = 0);
  void DrawUi(const DrawList2D& list);
  void Present(int drawableWidth, int drawableHeight);
  bool ReadFrame(Texture2D& out);
  void Finish();
  int FrameWidth() const;
  int FrameHeight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace furrow
