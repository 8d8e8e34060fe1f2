// The renderer: each frame it gathers what enabled cameras see from the enabled renderer
// components, draws shadows, sky, opaque and transparent things and the interface's draw
// list into an offscreen frame, and shows that frame in the window. The null renderer
// (headless runs, tests) takes every call and draws nothing, touching no GL at all.
//
// Windowed:  Window w; w.Open("Furrow", 1280, 720);
//            auto r = Renderer::CreateGL(w); r->Attach();
//            loop: w.PollEvents(input); engine.Frame(dt);   // draws, then presents at frame end
// Headless:  auto r = Renderer::CreateNull(); r->Attach();
// Screenshot after some frames: r->Screenshot("shot.png") (the last frame, interface included).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/draw2d.h"
#include "engine/render/draw_queue.h"
#include "engine/render/quality.h"
#include "engine/render/texture.h"

namespace furrow {

class Window;
class Camera;
class GLBackend;

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;      // instanced draws of the scene (shadow pass included)
  int instances = 0;
  int64_t vertices = 0;   // vertices shaded (instances x mesh vertices)
  int shadowCasters = 0;
  int uiCommands = 0;
  double gatherMs = 0;    // CPU time collecting and batching
  double frameMs = 0;     // CPU time of the whole drawing stage (GL waits included)
};

struct RendererOptions {
  // Multisampling: -1 picks 4 on graphics hardware and none on software rasterisers (where
  // it would cost more than the rest of the frame); 0 or 1: none.
  int msaaSamples = -1;
  bool shadows = true;
  bool vsync = true;
};

class Renderer : public Subsystem {
 public:
  // Draws nothing and needs no display.
  static std::unique_ptr<Renderer> CreateNull();
  // Draws with the window's GL context (current on this thread). Null (and `error` set) when
  // the context lacks what the renderer needs.
  static std::unique_ptr<Renderer> CreateGL(Window& window, const RendererOptions& options = {},
                                            std::string* error = nullptr);
  ~Renderer() override;

  // The renderer added to the engine last (null when none).
  static Renderer* Current();
  bool IsNull() const { return m_gl == nullptr; }

  // Registers with the running engine (so it draws in the drawing stage of each frame).
  void Attach();
  void Detach();

  void RunStage(float dt) override;  // draws the frame
  void OnFrameEnd() override;  // shows it in the window, when autoPresent
  // Draws a frame now, outside the engine loop (tools, tests).
  void RenderFrame();
  // Copies the last frame to the window and swaps buffers.
  void Present();
  bool autoPresent = true;
  // Keeps each frame readable (ReadFrame, Screenshot). Off, a scene drawn smaller than the
  // frame is stretched straight onto the window with the interface over it, which saves a
  // copy of every pixel; the game turns it on only for the frames it takes pictures of.
  bool keepFrame = true;

  // The interface drawn over the scene: a list (kept by its owner), or a callback asked right
  // before drawing, so the list is complete whatever order subsystems run in.
  void SetUiDrawList(const DrawList2D* list) { m_uiList = list; }
  void SetUiCallback(std::function<const DrawList2D*()> cb) { m_uiCallback = std::move(cb); }
  // Draws a list over the last frame at once (after drawing; before Present).
  void DrawUi(const DrawList2D& list);

  // Size of the frame (pixels); by default the window's drawable size, followed on resize.
  void SetFrameSize(int width, int height);
  int FrameWidth() const { return m_frameW; }
  int FrameHeight() const { return m_frameH; }

  // The last drawn frame (interface included) as pixels, row 0 at the bottom.
  bool ReadFrame(Texture2D& out);
  // Writes the last drawn frame as a PNG file; false (with a logged reason) when there is
  // no frame (null renderer, nothing drawn yet) or the file cannot be written.
  bool Screenshot(const std::string& path);

  const RenderStats& Stats() const { return m_stats; }

  // How much the scene's drawing may cost (see quality.h); the interface is not affected.
  void SetQuality(const RenderQuality& quality);
  const RenderQuality& Quality() const { return m_quality; }
  // True when drawing runs on a software rasteriser (no graphics hardware).
  bool IsSoftware() const;
  // Compiles up to `budget` of the scene shaders not yet made, so that drawing the first
  // frame of a scene does not wait for them; true when none are left.
  bool PrepareShaders(int budget);
  // Waits until the GPU has finished every command given so far (benchmarks).
  void Finish();

  // Gathers what a camera sees into `queue` and batches it; works in null mode too.
  static void Gather(const Camera& camera, DrawQueue& queue);

 private:
  Renderer();
  void RenderCamera(Camera& cam);
  Window* m_window = nullptr;
  std::unique_ptr<GLBackend> m_gl;
  const DrawList2D* m_uiList = nullptr;
  std::function<const DrawList2D*()> m_uiCallback;
  int m_frameW = 1280, m_frameH = 720;
  bool m_fixedSize = false;
  bool m_haveFrame = false;
  bool m_attached = false;
  bool m_shadows = true;
  RenderQuality m_quality;
  Engine* m_engine = nullptr;
  RenderStats m_stats;
  DrawQueue m_queue;
  DrawQueue m_shadowQueue;
};

}  // namespace furrow
