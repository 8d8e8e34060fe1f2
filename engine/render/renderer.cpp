/*
 * Turns the scene into a frame: RunStage brings the frame size up to date, draws the active
 * cameras in depth order, then lays the interface over them. For each camera, RenderCamera fills a
 * queue of visible things, describes the view in a ViewParams, fills a second queue of shadow
 * casters when the sun needs one, and passes all of it to the GL backend. Both queues are members
 * reused from camera to camera, so a view must be rendered before the next is gathered. Without a
 * backend the drawing calls return early. Presenting, reading back and screenshots need a frame
 * drawn earlier.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"

namespace furrow {

namespace {
// Not owned. Attach sets it, and only the destructor of that same renderer clears it, so
// destroying an older renderer leaves a newer one current.
Renderer* g_current = nullptr;

ClearMode ClearModeOf(CameraClearFlags flags) {
  switch (flags) {
    case CameraClearFlags::Skybox: return ClearMode::Sky;
    case CameraClearFlags::SolidColor: return ClearMode::Colour;
    case CameraClearFlags::Depth: return ClearMode::DepthOnly;
    case CameraClearFlags::Nothing: return ClearMode::Nothing;
  }
  // Reached only by a number outside the enumeration, which then clears to the sky.
  return ClearMode::Sky;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Turns the view about the vertical axis only, for billboards that stay upright. A forward of
// (0.6, -0.8, 0) flattens to (0.6, 0, 0); looking straight up or down leaves almost nothing to aim
// along, so identity is used instead.
Quaternion UprightOf(const Quaternion& view) {
  Vector3 f = view * Vector3::forward();
  f.y = 0;
  return f.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(f) : Quaternion::identity();
}

// A light-space box around the part of the view that gets shadows, snapped to whole shadow
// texels so shadow edges stay still while the camera moves.
Matrix4x4 FitShadow(const Camera& cam, const Vector3& lightDir, float distance, int resolution) {
  // Only the slice from the near plane to the shadow distance is covered, so the shadow map's
  // texels are not spent on the far view.
  float n = cam.nearClipPlane, f = std::min(cam.farClipPlane, distance);
  Vector3 corners[8];
  int k = 0;
  for (float z : {n, f})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) corners[k++] = cam.ViewportToWorldPoint({x, y, z});
  Vector3 centre;
  for (const Vector3& c : corners) centre += c;
  centre /= 8.0f;
  // A bounding sphere, not a tight box: its size stays the same when the camera turns. Rounding up
  // hides small floating-point changes, which would alter the texel size and defeat the snapping
  // below.
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
  radius = std::ceil(radius);
  // An up vector nearly parallel to the light gives no usable rotation, so a light within about 8
  // degrees of vertical uses forward instead.
  Quaternion rot = Quaternion::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
  Matrix4x4 toLight = Matrix4x4::Rotate(rot.Inverse());
  Vector3 lc = toLight.MultiplyPoint3x4(centre);
  // World width of one shadow texel: radius 40 at resolution 2048 gives 80 / 2048 = 0.0390625.
  float texel = 2.0f * radius / resolution;
  // With that texel, x = 1.0 becomes 25 texels, or 0.9765625. Depth is not snapped, since moving
  // along the light does not shift the texel grid.
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  Vector3 snapped = rot * lc;
  // Casters up to this far behind the box (toward the sun) still throw shadows into it.
  float back = radius + 80.0f;
  // With radius 40 the eye sits 120 behind the centre and the far plane is at 160, so the box
  // itself spans depths 80 to 160 and casters nearer the sun fill the rest.
  Matrix4x4 view = Matrix4x4::View(snapped - lightDir * back, rot);
  Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
  return proj * view;
}
}  // namespace

// Calls new directly because make_unique cannot reach the private constructor. Leaving m_gl empty
// is what makes a renderer null.
std::unique_ptr<Renderer> Renderer::CreateNull() { return std::unique_ptr<Renderer>(new Renderer()); }

// Keeps a plain pointer to the window, so the window must outlive the renderer.
std::unique_ptr<Renderer> Renderer::CreateGL(Window& window, const RendererOptions& options, std::string* error) {
  if (!window.IsOpen()) {
    if (error) *error = "the window is not open";
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  r->m_window = &window;
  r->m_gl = std::make_unique<GLBackend>();
  std::string err;
  // Returning here destroys the half-built renderer; it was never attached, so its Detach does
  // nothing.
  if (!r->m_gl->Init(window.IsGLES(), options.msaaSamples, &err)) {
    if (error) *error = err;
    Log::Error("renderer: " + err);
    return nullptr;
  }
  if (!options.vsync) window.SetVSync(false);
  else window.SetVSync(true);
  r->m_shadows = options.shadows;
  // A drawable size of 0 becomes 1, so the frame never starts with an empty side.
  r->m_frameW = std::max(1, window.DrawableWidth());
  r->m_frameH = std::max(1, window.DrawableHeight());
  r->m_gl->ResizeFrame(r->m_frameW, r->m_frameH);
  return r;
}

Renderer::Renderer() : Subsystem(Stage::Drawing) {}

// Detaches first, so the engine is not left holding a pointer to a destroyed subsystem.
Renderer::~Renderer() {
  Detach();
  if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::Current() { return g_current; }

// Does nothing without a running engine, so the engine must exist first; a second call is ignored
// too.
void Renderer::Attach() {
  if (m_attached || !Engine::Current()) return;
  m_engine = Engine::Current();
  m_engine->AddSubsystem(this);
  m_attached = true;
  g_current = this;
}

void Renderer::Detach() {
  if (!m_attached) return;
  // The engine may have gone since Attach, so the stored pointer is used only while it is still
  // the current one.
  if (Engine::Current() == m_engine) m_engine->RemoveSubsystem(this);
  m_attached = false;
  m_engine = nullptr;
}

// Zero or a negative size hands control back to the window, whose size is picked up by the next
// RunStage. A positive size applies at once, to the cameras' screen size as well.
void Renderer::SetFrameSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    m_fixedSize = false;
    return;
  }
  m_fixedSize = true;
  m_frameW = width;
  m_frameH = height;
  if (m_gl) m_gl->ResizeFrame(width, height);
  Camera::SetScreenSize(width, height);
}

// The backend gets three of the settings here; draw distance, coarse scale and the shadow limits
// are read from m_quality by RenderCamera for each view.
void Renderer::SetQuality(const RenderQuality& quality) {
  m_quality = quality;
  if (m_gl) {
    m_gl->SetSceneScale(quality.sceneScale, quality.maxScenePixels);
    m_gl->SetShadowOneTap(quality.shadowOneTap);
    m_gl->SetVertexLighting(quality.vertexLighting);
  }
}

bool Renderer::IsSoftware() const { return m_gl && m_gl->IsSoftware(); }

// A null renderer answers true, so a loop that waits for the shaders ends at once.
bool Renderer::PrepareShaders(int budget) { return !m_gl || m_gl->PrepareShaders(budget); }

// Depends only on its arguments and the list of renderer components, which is why it works without
// GL. Cull distance and coarse scale are left for the caller to set on the queue.
void Renderer::Gather(const Camera& cam, DrawQueue& q) {
  q.Clear();
  const Transform* t = cam.transform();
  q.frustum = Frustum::FromMatrix(cam.viewProjectionMatrix());
  q.viewPosition = t ? t->position() : Vector3::zero();
  q.viewForward = t ? t->forward() : Vector3::forward();
  q.billboardRotation = t ? t->rotation() : Quaternion::identity();
  q.uprightBillboard = UprightOf(q.billboardRotation);
  q.shadowPass = false;
  q.layerMask = static_cast<uint32_t>(cam.cullingMask);
  for (RendererComponent* r : RendererComponent::All()) {
    GameObject* go = r->gameObject();
    // The & 31 keeps the shift within 32 bits, so layer 37 is treated as layer 5.
    if (!go || !((q.layerMask >> (go->layer & 31)) & 1u)) continue;
    r->Collect(q, cam);
  }
  // Batches are built from the finished queue, so this comes after the last Collect.
  q.BuildBatches();
}

void Renderer::RunStage(float) {
  if (!m_gl) return;
  auto t0 = std::chrono::steady_clock::now();
  m_stats = RenderStats{};
  if (!m_fixedSize && m_window) {
    int w = std::max(1, m_window->DrawableWidth()), h = std::max(1, m_window->DrawableHeight());
    if (w != m_frameW || h != m_frameH) {
      m_frameW = w;
      m_frameH = h;
    }
  }
  m_gl->ResizeFrame(m_frameW, m_frameH);
  // Must precede the cameras, whose aspect and pixel size are asked for in RenderCamera.
  Camera::SetScreenSize(m_frameW, m_frameH);
  // Cleared once per frame, ahead of the cameras; clearing per camera would wipe a mark left by an
  // earlier one.
  for (RendererComponent* r : RendererComponent::All()) r->m_visible = false;

  std::vector<Camera*> cams = Camera::allCameras();
  // A stable sort keeps cameras of equal depth in their listed order, so which one draws on top
  // does not change between frames.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  m_gl->BeginFrame(Color::black());
  for (Camera* c : cams)
    if (c->isActiveAndEnabled()) RenderCamera(*c);
  // Straight onto the window only when this frame is shown there and nobody reads it back.
  const bool direct = !keepFrame && autoPresent && m_window;
  // A size of 0 by 0 tells the backend that the scene is not going straight to the window.
  m_gl->EndScene(direct ? m_window->DrawableWidth() : 0, direct ? m_window->DrawableHeight() : 0);

  // A callback wins over a stored list, even when it returns null; then no interface is drawn.
  const DrawList2D* ui = m_uiCallback ? m_uiCallback() : m_uiList;
  if (ui) {
    m_gl->DrawUi(*ui);
    m_stats.uiCommands = static_cast<int>(ui->commands.size());
  }
  // Opens the way for Present, DrawUi, ReadFrame and Screenshot, which refuse to work before the
  // first frame.
  m_haveFrame = true;
  m_stats.frameMs = Ms(t0, std::chrono::steady_clock::now());
}

void Renderer::RenderCamera(Camera& cam) {
  auto t0 = std::chrono::steady_clock::now();
  const RenderSettings& rs = RenderSettings::Current();
  // Target cameras (the minimap) keep their own view; the frame's cameras follow the tier.
  const float cullDistance = cam.targetTexture ? 0.0f : m_quality.drawDistance;
  m_queue.cullDistance = cullDistance;
  m_queue.coarseScale = m_quality.coarseScale;
  Gather(cam, m_queue);

  ViewParams p;
  p.target = cam.targetTexture.get();
  int tw = p.target ? p.target->width() : m_frameW, th = p.target ? p.target->height() : m_frameH;
  // The rect's origin is in fractions of the target: 0.75 across a width of 1280 gives pixel 960.
  p.viewport[0] = static_cast<int>(std::lround(cam.rect.x * tw));
  p.viewport[1] = static_cast<int>(std::lround(cam.rect.y * th));
  p.viewport[2] = cam.pixelWidth();
  p.viewport[3] = cam.pixelHeight();
  p.clearMode = ClearModeOf(cam.clearFlags);
  p.clearColor = cam.backgroundColor;
  p.view = cam.worldToCameraMatrix();
  p.projection = cam.projectionMatrix();
  const Transform* ct = cam.transform();
  p.cameraPosition = ct ? ct->position() : Vector3::zero();
  // Tangents of the half angles: a 60 degree field gives ty = 0.577, and an aspect of 16:9 gives
  // tx = 1.026. Forward plus or minus the scaled right and up vectors then points at the view's
  // corners. An orthographic camera scales both to zero, as its rays are all parallel.
  float ty = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f), tx = ty * cam.aspect();
  Quaternion cr = ct ? ct->rotation() : Quaternion::identity();
  p.cameraRight = cr * Vector3::right() * (cam.orthographic ? 0.0f : tx);
  p.cameraUp = cr * Vector3::up() * (cam.orthographic ? 0.0f : ty);
  p.cameraForward = cr * Vector3::forward();
  p.orthographic = cam.orthographic;

  p.ambientSky = rs.ambientSkyColor * rs.ambientIntensity;
  p.ambientGround = rs.ambientGroundColor * rs.ambientIntensity;
  p.fog = rs.fog;
  p.fogMode = static_cast<int>(rs.fogMode);
  p.fogColor = rs.fogColor;
  p.fogDensity = rs.fogDensity;
  p.fogStart = rs.fogStartDistance;
  p.fogEnd = rs.fogEndDistance;
  p.skyTop = rs.skyTopColor;
  p.skyHorizon = rs.skyHorizonColor;
  p.skyGround = rs.skyGroundColor;
  p.sunSize = rs.sunSize;
  // Without a skybox the tint and panorama keep their ViewParams defaults.
  if (rs.skybox) {
    p.skyTint = rs.skybox->color;
    p.skyPanorama = rs.skybox->mainTexture.get();
  }

  // Stays null when the view has no shadows.
  DrawQueue* shadowQueue = nullptr;
  if (Light* sun = Light::Sun()) {
    p.sun = true;
    p.sunDirection = sun->direction().Normalized();
    p.sunColor = sun->color * std::max(0.0f, sun->intensity);
    // The minimap and other target cameras go without shadows: they are small and cheap.
    if (m_shadows && m_quality.shadows && sun->shadows != LightShadows::None && !p.target && rs.shadowDistance > 0) {
      p.shadows = true;
      // A quality resolution of 0 sets no cap. Otherwise the smaller wins: a tier of 1024 against
      // a scene's 2048 gives 1024.
      const int resolution = m_quality.shadowResolution > 0 ? std::min(m_quality.shadowResolution, rs.shadowResolution)
                                                            : rs.shadowResolution;
      p.shadowResolution = std::clamp(resolution, 256, 4096);
      p.shadowDistance = rs.shadowDistance;
      p.lightViewProjection = FitShadow(cam, p.sunDirection, rs.shadowDistance, p.shadowResolution);
      p.shadowStrength = Mathf::Clamp01(sun->shadowStrength);
      p.shadowBias = sun->shadowBias;
      // Normal offset in world units: the requested number of shadow texels.
      float radius = 1.0f / p.lightViewProjection.At(0, 0);
      p.shadowNormalBias = sun->shadowNormalBias * 2.0f * radius / p.shadowResolution;
      m_shadowQueue.Clear();
      // Culling uses the light's box, while the position and billboard rotations below stay the
      // camera's, so sprites cast the shape they show in the main view.
      m_shadowQueue.frustum = Frustum::FromMatrix(p.lightViewProjection);
      m_shadowQueue.viewPosition = p.cameraPosition;
      m_shadowQueue.viewForward = p.sunDirection;
      m_shadowQueue.billboardRotation = cr;
      m_shadowQueue.uprightBillboard = UprightOf(cr);
      m_shadowQueue.shadowPass = true;
      m_shadowQueue.layerMask = static_cast<uint32_t>(cam.cullingMask);
      m_shadowQueue.cullDistance = cullDistance;
      m_shadowQueue.coarseScale = m_quality.coarseScale;
      m_shadowQueue.minCasterSize = m_quality.minCasterSize;
      for (RendererComponent* r : RendererComponent::All()) {
        GameObject* go = r->gameObject();
        // The camera's layer mask applies to casters too: something on a layer hidden from this
        // camera throws no shadow in its view.
        if (!r->castShadows || !go || !((static_cast<uint32_t>(cam.cullingMask) >> (go->layer & 31)) & 1u)) continue;
        r->Collect(m_shadowQueue, cam);
      }
      m_shadowQueue.BuildBatches();
      shadowQueue = &m_shadowQueue;
      m_stats.shadowCasters += static_cast<int>(m_shadowQueue.entries.size());
    }
  }
  // Stops before RenderView, so gatherMs covers both queues but no GL drawing. It adds up over the
  // frame's cameras, like the counters below.
  m_stats.gatherMs += Ms(t0, std::chrono::steady_clock::now());
  GLDrawCounters counters;
  m_gl->RenderView(p, m_queue, shadowQueue, counters);
  m_stats.cameras++;
  m_stats.drawCalls += counters.drawCalls;
  m_stats.instances += counters.instances;
  m_stats.vertices += counters.vertices;
}

// Presenting waits for the end of the frame, so lists added with DrawUi after the drawing stage
// still reach the window.
void Renderer::OnFrameEnd() {
  if (autoPresent) Present();
}

void Renderer::RenderFrame() { RunStage(0.0f); }

void Renderer::Present() {
  if (!m_gl || !m_window || !m_haveFrame) return;
  m_gl->Present(std::max(1, m_window->DrawableWidth()), std::max(1, m_window->DrawableHeight()));
  m_window->SwapBuffers();
}

void Renderer::Finish() {
  if (m_gl) m_gl->Finish();
}

// Silently ignored before the first frame, and not counted in the uiCommands statistic.
void Renderer::DrawUi(const DrawList2D& list) {
  if (m_gl && m_haveFrame) m_gl->DrawUi(list);
}

bool Renderer::ReadFrame(Texture2D& out) {
  if (!m_gl || !m_haveFrame) return false;
  return m_gl->ReadFrame(out);
}

// The first two checks repeat those in ReadFrame so that each cause of failure gets its own log
// message.
bool Renderer::Screenshot(const std::string& path) {
  if (!m_gl) {
    Log::Warning("screenshot " + path + ": the headless renderer draws no pictures");
    return false;
  }
  if (!m_haveFrame) {
    Log::Warning("screenshot " + path + ": no frame drawn yet");
    return false;
  }
  Texture2D shot;
  if (!ReadFrame(shot)) {
    Log::Error("screenshot " + path + ": reading the frame failed");
    return false;
  }
  if (!shot.SaveFile(path)) {
    Log::Error("screenshot " + path + ": cannot write the file");
    return false;
  }
  return true;
}

}  // namespace furrow
