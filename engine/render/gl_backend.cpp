/*
 * Turns draw queues and the interface's draw list into OpenGL or OpenGL ES calls. The scene goes
 * first to an off-screen target, possibly multisampled or smaller than the frame; EndScene
 * resolves and stretches it, DrawUi paints on top at full size, and Present copies the result to
 * the window unless it was drawn there directly. Meshes and textures are uploaded when a draw
 * needs them and found again by an id kept in the engine object; released ids wait until the next
 * BeginFrame. Init, then ResizeFrame, must come before the first frame, with a GL context current.
 */
#include "engine/render/gl_backend.h"

#include "engine/platform/gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace furrow {

namespace {

// GPU ids carry the backend's generation in their top byte, so a mesh or texture that
// outlives one renderer is uploaded afresh by the next instead of using a stale name.
uint32_t g_generation = 0;
// Ids whose engine objects are gone, waiting for FlushDead. The lists have no lock, so releases
// must not run at the same time as BeginFrame.
std::vector<uint32_t> g_deadMeshes;
std::vector<uint32_t> g_deadTextures;
bool g_backendAlive = false;

// Makes no GL call itself; it just queues the id. Ids of an earlier generation are ignored,
// because their GL names went with the renderer that made them.
void ReleaseMesh(uint32_t id) {
  if (g_backendAlive && (id >> 24) == g_generation) g_deadMeshes.push_back(id);
}
void ReleaseTexture(uint32_t id, uint32_t, uint32_t) {
  if (g_backendAlive && (id >> 24) == g_generation) g_deadTextures.push_back(id);
}

// A copy of the flag given to Init, for the depth clears.
bool g_gles = false;

// glClearDepthf is ES (and desktop 4.1+); a 3.3 core context has glClearDepth.
void ClearDepthToFar(bool gles) {
  if (gles) glClearDepthf(1.0f);
  else glClearDepth(1.0);
}

constexpr int kVertexFloats = 12;  // position 3, normal 3, uv 2, colour 4
constexpr int kInstanceBytes = sizeof(InstanceData);
// The model matrix takes 16 floats, the colour 4 and the uv rectangle 4. BindInstances has these
// offsets written in as numbers, so a change to InstanceData must be matched there.
static_assert(sizeof(InstanceData) == 96, "instance layout is 24 floats");

// The GPU side of one mesh. An index count of 0 marks a mesh that must not be drawn, either empty
// or with invalid indices.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t version = 0;
  uint32_t indexCount = 0;
};

// The GPU side of one texture. Plain textures leave the framebuffer and depth names at 0; render
// textures use all three.
struct GpuTexture {
  GLuint tex = 0;
  GLuint fbo = 0, depth = 0;  // render textures
  uint32_t version = 0;
  int width = 0, height = 0;
};

// A linked program with its uniform locations looked up once by name. An id of 0 means it was
// never linked.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> loc;
  GLint U(const char* name) {
    auto it = loc.find(name);
    if (it != loc.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    // A missing uniform is cached too, as -1. GL ignores a write to -1, so callers can set every
    // uniform without knowing which ones a variant kept.
    loc.emplace(name, l);
    return l;
  }
};

// Returns 0 on failure, with the shader deleted and the compiler's log, cut to the buffer's size,
// put in the error string if one was given.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Sets the program's id on success and leaves it alone on failure, so a fresh Program that fails
// to link still has id 0. Shaders and programs made on the way are deleted on each failure path.
bool Link(Program& prog, const std::string& vs, const std::string& fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are still attached, so this just marks them: GL frees them together with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return false;
  }
  prog.id = p;
  return true;
}

}  // namespace

// Vertices drawn between hand-overs to a software rasteriser's threads (see RenderView).
constexpr int64_t kHandOverVertices = 10000;

// Owns the GL objects and the settings behind the public class. Which framebuffers exist also
// steers a frame: a nonzero msFbo means a resolve is due, and a nonzero lowFbo means a stretch.
struct GLBackend::Impl {
  bool gles = false;
  bool software = false;  // a software rasteriser: spare it the costlier filtering
  // Samples per pixel; 0 turns multisampling off. BuildFrame also sets it to 0 when the driver
  // refuses the target, and later rebuilds then don't try again.
  int samples = 0;
  int frameW = 0, frameH = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;          // multisampled scene
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;  // resolved frame (scene draws here without MSAA)
  // Below full scale the scene draws into a smaller frame, stretched onto the full one
  // before the interface draws at full resolution.
  float sceneScale = 1.0f;
  // Upper limit for the scene's width times height; 0 means no limit.
  int maxScenePixels = 0;
  bool shadowOneTap = false;
  bool vertexLit = false;
  // This frame's scene went straight onto the window (a scaled scene, a window of the
  // frame's size and nobody reading the frame back): the interface draws there too.
  bool direct = false;
  // The size the scene is really drawn at, equal to the frame's size when there is no smaller
  // target.
  int sceneW = 0, sceneH = 0;
  GLuint lowFbo = 0, lowColor = 0, lowDepth = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowRes = 0;
  // One white pixel, used wherever a texture is null or has no size.
  GLuint whiteTex = 0;
  GLuint instanceBuf = 0;
  // Size of the instance buffer in bytes, not instances. It grows and is not given back.
  size_t instanceCap = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  // Core profiles refuse to draw without a vertex array bound. The full-screen triangles read no
  // attributes, so they bind this empty one.
  GLuint emptyVao = 0;
  std::unordered_map<int, Program> scenePrograms;  // by variant bits
  Program shadowPlain, shadowCutout, sky, skyPanorama, stretch, ui, uiPlain;
  int fogBits = 0;  // the scene's fog kind as variant bits (linear: none)
  // References into an unordered_map survive later insertions, which is why the Ensure methods can
  // hand out pointers to their entries.
  std::unordered_map<uint32_t, GpuMesh> meshes;
  std::unordered_map<uint32_t, GpuTexture> textures;
  uint32_t nextMesh = 1, nextTexture = 1;
  std::string shaderError;

  ~Impl() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) {
      glDeleteTextures(1, &t.tex);
      if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
      if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    DeleteFrame();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &whiteTex);
    glDeleteBuffers(1, &instanceBuf);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteBuffers(1, &uiIbo);
    glDeleteVertexArrays(1, &emptyVao);
    for (auto& [k, p] : scenePrograms) glDeleteProgram(p.id);
    for (Program* p : {&shadowPlain, &shadowCutout, &sky, &skyPanorama, &stretch, &ui})
      if (p->id) glDeleteProgram(p->id);
  }

  // The names are set back to 0 because SceneFbo and EndScene choose their path by testing them; a
  // leftover name would send drawing to a deleted framebuffer.
  void DeleteFrame() {
    if (msFbo) glDeleteFramebuffers(1, &msFbo);
    if (msColor) glDeleteRenderbuffers(1, &msColor);
    if (msDepth) glDeleteRenderbuffers(1, &msDepth);
    if (frameFbo) glDeleteFramebuffers(1, &frameFbo);
    if (frameColor) glDeleteTextures(1, &frameColor);
    if (frameDepth) glDeleteRenderbuffers(1, &frameDepth);
    if (lowFbo) glDeleteFramebuffers(1, &lowFbo);
    if (lowColor) glDeleteTextures(1, &lowColor);
    if (lowDepth) glDeleteRenderbuffers(1, &lowDepth);
    msFbo = msColor = msDepth = frameFbo = frameColor = frameDepth = 0;
    lowFbo = lowColor = lowDepth = 0;
  }

  // Runs at the start of a frame, before any view has looked up a mesh or texture. An id that is
  // no longer in the map is skipped.
  void FlushDead() {
    for (uint32_t id : g_deadMeshes) {
      auto it = meshes.find(id);
      if (it == meshes.end()) continue;
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      meshes.erase(it);
    }
    g_deadMeshes.clear();
    for (uint32_t id : g_deadTextures) {
      auto it = textures.find(id);
      if (it == textures.end()) continue;
      glDeleteTextures(1, &it->second.tex);
      if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
      if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
      textures.erase(it);
    }
    g_deadTextures.clear();
  }

  // A colour texture with a depth buffer as one target.
  // Software rasterisers test a float depth fastest; graphics hardware keeps the common
  // packed depth and stencil.
  bool BuildTarget(int w, int h, GLuint& fbo, GLuint& color, GLuint& depth) const {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, software ? GL_DEPTH_COMPONENT32F : GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // The attachment point must fit the storage format chosen above: a plain float depth has no
    // stencil part to attach.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, software ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    // On failure the three names still exist and are left to the caller to delete. The new
    // framebuffer stays bound either way.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  // Rebuilds the targets from the frame size, scene scale, pixel limit and sample count. Old
  // contents are lost. Returns false only when the full-size target is incomplete; a failing
  // smaller or multisampled target is dropped and drawing goes on without it.
  bool BuildFrame(int w, int h) {
    DeleteFrame();
    frameW = std::max(1, w);
    frameH = std::max(1, h);
    float scale = sceneScale;
    if (maxScenePixels > 0) {
      // The limit applies to the area, hence the root. For 1920 x 1080 with at most 921600 pixels,
      // the ratio is 0.444 and its root 0.667, giving a 1280 x 720 scene. The floor of 0.25 wins
      // over the limit, so a very low limit can be exceeded.
      const double fit = std::sqrt(static_cast<double>(maxScenePixels) / (static_cast<double>(frameW) * frameH));
      scale = std::clamp(std::min(scale, static_cast<float>(fit)), 0.25f, 1.0f);
    }
    sceneW = std::max(1, static_cast<int>(std::lround(frameW * scale)));
    sceneH = std::max(1, static_cast<int>(std::lround(frameH * scale)));
    // If either side comes out at full size, both do. A 1 x 100 frame at scale 0.5 rounds to 1 x
    // 50, whose width can't shrink, so the scene is drawn at 1 x 100.
    if (sceneW >= frameW || sceneH >= frameH) {
      sceneW = frameW;
      sceneH = frameH;
    }
    bool ok = BuildTarget(frameW, frameH, frameFbo, frameColor, frameDepth);
    if (ok && (sceneW != frameW || sceneH != frameH) && !BuildTarget(sceneW, sceneH, lowFbo, lowColor, lowDepth)) {
      Log::Warning("a smaller scene frame is not available; drawing the scene at full size");
      glDeleteFramebuffers(1, &lowFbo);
      glDeleteTextures(1, &lowColor);
      glDeleteRenderbuffers(1, &lowDepth);
      lowFbo = lowColor = lowDepth = 0;
      sceneW = frameW;
      sceneH = frameH;
    }
    // Sized like the scene, not the frame: EndScene resolves it with a blit, and a multisample
    // resolve needs equal rectangles and matching colour formats.
    if (samples > 1) {
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sceneW, sceneH);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sceneW, sceneH);
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("multisampled frame not available; drawing without anti-aliasing");
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
        samples = 0;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }

  // Views draw into the multisampled target if there is one, then the smaller one, then the frame
  // itself.
  GLuint SceneFbo() const { return msFbo ? msFbo : lowFbo ? lowFbo : frameFbo; }

  void EnsureShadowMap(int res) {
    res = std::clamp(res, 256, 4096);
    // Compared after clamping, so repeated requests for 100 keep the existing 256 map instead of
    // rebuilding it for each view.
    if (shadowTex && shadowRes == res) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowRes = res;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of comparing a reference depth with the stored one, not the
    // depth itself. Combined with the linear filter, neighbouring results can be blended, which
    // softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // A colour attachment is not needed; ES 3.0 and core GL accept GL_NONE draw buffers.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The variant for a material, and for whether the draw has a picture to read.
  Program* SceneProgram(const Material& m, bool textured = true) {
    // Each choice that changes the shader's source has its own bit: a lit cutout material with a
    // picture gives 1 + 2 = 3, and without one 67. Opaque, transparent and additive share a
    // variant, as they differ in GL state alone.
    int bits = (m.shading == ShadingMode::Lit ? 1 : 0) | (m.blend == BlendMode::Cutout ? 2 : 0) |
               (m.vertexColors == VertexColorMode::Splat ? 4 : 0) |
               (m.vertexColors == VertexColorMode::Ignore ? 8 : 0) | (textured ? 0 : 64);
    return SceneProgram(bits | (shadowOneTap ? 16 : 0) | (vertexLit ? 32 : 0) | fogBits);
  }

  // The scene shader for a set of variant bits, compiled on first use.
  Program* SceneProgram(int bits) {
    auto it = scenePrograms.find(bits);
    // A variant that failed before is in the map with id 0 and gives null at once, so a broken
    // shader is compiled and logged a single time rather than on each draw.
    if (it != scenePrograms.end()) return it->second.id ? &it->second : nullptr;
    std::string defs;
    if (bits & 1) defs += "#define LIT 1\n";
    if (bits & 2) defs += "#define CUTOUT 1\n";
    if (bits & 4) defs += "#define SPLAT 1\n";
    if (bits & 8) defs += "#define VCOLOR_IGNORE 1\n";
    if (bits & 16) defs += "#define SHADOW_ONE_TAP 1\n";
    if (bits & 32) defs += "#define VERTEX_LIT 1\n";
    if (bits & 64) defs += "#define UNTEXTURED 1\n";
    if (bits & 128) defs += "#define FOG_EXP 1\n";
    if (bits & 256) defs += "#define FOG_EXP2 1\n";
    Program p;
    std::string err;
    const std::string head = Shaders::Preamble(gles, defs);
    if (!Link(p, head + Shaders::kSceneVertex, head + Shaders::kSceneFog + Shaders::kSceneFragment, &err)) {
      Log::Error("scene shader: " + err);
      scenePrograms.emplace(bits, Program{});
      return nullptr;
    }
    // Uniforms can be set only on the program in use, so this changes the current program; callers
    // must select theirs after this returns.
    glUseProgram(p.id);
    // Sampler units stay with the program, so setting them once is enough. They must agree with
    // the units RenderView binds: 0 for the main picture, 1 to 4 for the splat layers, 5 for the
    // shadow map.
    glUniform1i(p.U("uMainTex"), 0);
    glUniform1i(p.U("uShadowMap"), 5);
    glUniform1i(p.U("uSplatTex0"), 1);
    glUniform1i(p.U("uSplatTex1"), 2);
    glUniform1i(p.U("uSplatTex2"), 3);
    glUniform1i(p.U("uSplatTex3"), 4);
    return &scenePrograms.emplace(bits, std::move(p)).first->second;
  }

  // Gives the GL name for a texture, uploading it first if it is new or changed. An upload binds
  // to whichever texture unit is active, so callers select their unit before calling.
  GLuint TextureName(const Texture* t) {
    if (!t) return whiteTex;
    auto* tex = const_cast<Texture*>(t);
    if (auto* rt = dynamic_cast<RenderTexture*>(tex)) {
      GpuTexture* g = EnsureRenderTexture(*rt);
      return g ? g->tex : whiteTex;
    }
    auto* t2 = dynamic_cast<Texture2D*>(tex);
    if (!t2 || t2->width() == 0 || t2->height() == 0) return whiteTex;
    GpuTexture* g = nullptr;
    // A handle counts only if its top byte is this renderer's generation and the map still knows
    // it; otherwise the texture gets a new entry.
    if (t2->gpuHandle && (t2->gpuHandle >> 24) == g_generation) {
      auto it = textures.find(t2->gpuHandle);
      if (it != textures.end()) g = &it->second;
    }
    if (!g) {
      // Generation 1 with counter 5 gives 0x01000005. The mask keeps a large counter from spilling
      // into the generation byte.
      uint32_t id = (g_generation << 24) | (nextTexture++ & 0xffffff);
      g = &textures[id];
      glGenTextures(1, &g->tex);
      t2->gpuHandle = id;
      t2->gpuVersion = 0;
    }
    // Both stamps must match: the one on the texture and the one on the GPU entry. Filter and wrap
    // modes are also read only in this branch, so they take effect with an upload.
    if (t2->gpuVersion != t2->Version() || g->version != t2->Version()) {
      glBindTexture(GL_TEXTURE_2D, g->tex);
      // Rows of four-byte pixels are multiples of 4 bytes long, so this alignment expects no
      // padding between them.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t2->Raw().data());
      bool point = t2->filterMode == FilterMode::Point;
      if (!point) glGenerateMipmap(GL_TEXTURE_2D);
      // Point textures get no mipmaps, and a mipmap filter on them would make the texture
      // incomplete. On a software rasteriser one mip level is read instead of blending two.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : (software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
      GLint wrap = t2->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      g->version = t2->Version();
      t2->gpuVersion = t2->Version();
    }
    return g->tex;
  }

  // Finds or builds the colour texture, depth buffer and framebuffer of a render texture. While
  // building it leaves its own framebuffer bound, so a caller must bind its target afterwards.
  GpuTexture* EnsureRenderTexture(RenderTexture& rt) {
    GpuTexture* g = nullptr;
    if (rt.gpuHandle && (rt.gpuHandle >> 24) == g_generation) {
      auto it = textures.find(rt.gpuHandle);
      if (it != textures.end()) g = &it->second;
    }
    if (!g) {
      uint32_t id = (g_generation << 24) | (nextTexture++ & 0xffffff);
      g = &textures[id];
      rt.gpuHandle = id;
      rt.gpuVersion = 0;
    }
    if (g->version != rt.Version() || !g->fbo) {
      // A new version gets new storage, so the earlier picture is gone. The colour and depth have
      // to be remade together because a framebuffer's attachments share one size here.
      if (g->tex) glDeleteTextures(1, &g->tex);
      if (g->fbo) glDeleteFramebuffers(1, &g->fbo);
      if (g->depth) glDeleteRenderbuffers(1, &g->depth);
      glGenTextures(1, &g->tex);
      glBindTexture(GL_TEXTURE_2D, g->tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      bool point = rt.filterMode == FilterMode::Point;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glGenRenderbuffers(1, &g->depth);
      glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
      glGenFramebuffers(1, &g->fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->tex, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g->depth);
      g->version = rt.Version();
      g->width = rt.width();
      g->height = rt.height();
      rt.gpuVersion = rt.Version();
      // The names are mirrored on the engine object as well, and are refreshed on each rebuild.
      rt.gpuFramebuffer = g->fbo;
      rt.gpuDepth = g->depth;
    }
    return g;
  }

  // Finds or uploads a mesh. The vertex array is set up once, when the entry is made; later
  // versions just refill the same two buffers, so the attribute pointers stay valid.
  GpuMesh* EnsureMesh(const Mesh& cm) {
    auto& mesh = const_cast<Mesh&>(cm);
    GpuMesh* g = nullptr;
    if (mesh.gpuId && (mesh.gpuId >> 24) == g_generation) {
      auto it = meshes.find(mesh.gpuId);
      if (it != meshes.end()) g = &it->second;
    }
    if (!g) {
      uint32_t id = (g_generation << 24) | (nextMesh++ & 0xffffff);
      g = &meshes[id];
      mesh.gpuId = id;
      mesh.gpuVersion = 0;
      glGenVertexArrays(1, &g->vao);
      glGenBuffers(1, &g->vbo);
      glGenBuffers(1, &g->ibo);
      glBindVertexArray(g->vao);
      glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
      const GLsizei stride = kVertexFloats * sizeof(float);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
      // Attributes 4 to 9 carry the instance data: four matrix columns, the colour and the uv
      // rectangle. A divisor of 1 advances them per instance. Their pointers are left for
      // BindInstances, since they change with each batch.
      for (int i = 4; i <= 9; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
      }
      // The index buffer binding is recorded in the vertex array, so it must be made while that is
      // bound.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
      glBindVertexArray(0);
    }
    if (g->version != mesh.Version() || mesh.gpuVersion != mesh.Version()) {
      size_t n = mesh.vertices.size();
      // An array whose length differs from the vertex count is ignored as a whole and replaced by
      // a default: normals up, uv zero, colour white. This keeps one vertex layout for all meshes.
      bool hasN = mesh.normals.size() == n, hasUv = mesh.uv.size() == n, hasC = mesh.colors.size() == n;
      std::vector<float> data(n * kVertexFloats);
      for (size_t i = 0; i < n; ++i) {
        float* d = &data[i * kVertexFloats];
        const Vector3& p = mesh.vertices[i];
        Vector3 nn = hasN ? mesh.normals[i] : Vector3::up();
        Vector2 uv = hasUv ? mesh.uv[i] : Vector2::zero();
        Color c = hasC ? mesh.colors[i] : Color::white();
        float v[kVertexFloats] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(d, v, sizeof v);
      }
      // Indices past the vertices would read outside the buffer: draw nothing instead.
      bool valid = true;
      for (uint32_t i : mesh.indices)
        if (i >= n) {
          valid = false;
          break;
        }
      // Without this, the index buffer bound below would replace the one recorded in whatever
      // vertex array was still bound.
      glBindVertexArray(0);
      glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
      glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t), mesh.indices.data(), GL_STATIC_DRAW);
      g->indexCount = valid ? static_cast<uint32_t>(mesh.indices.size()) : 0;
      if (!valid) Log::Warning("mesh \"" + mesh.name + "\" has indices past its vertices; not drawn");
      // A refused mesh is stamped as uploaded as well, so its warning appears once per version and
      // not once per draw.
      g->version = mesh.Version();
      mesh.gpuVersion = mesh.Version();
    }
    return g;
  }

  // Replaces the contents of the one shared instance buffer, so the draws for one queue must be
  // issued before the next queue is uploaded.
  void UploadInstances(const std::vector<InstanceData>& inst) {
    size_t bytes = inst.size() * kInstanceBytes;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuf);
    if (bytes > instanceCap) {
      // At least doubling keeps a slowly growing scene from enlarging the buffer each frame: from
      // room for 100 instances, a need for 101 gives room for 200.
      instanceCap = std::max(bytes, instanceCap * 2);
      glBufferData(GL_ARRAY_BUFFER, instanceCap, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, instanceCap, nullptr, GL_STREAM_DRAW);  // orphan: no wait on the last frame
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, inst.data());
  }

  // Points the instance attributes at a batch's first instance, which stands in for a
  // base-instance draw call. For first = 3 the matrix starts at byte 288, the colour at 352 and
  // the uv rectangle at 368. The pointers belong to the bound vertex array, so the mesh's must be
  // bound already.
  void BindInstances(uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuf);
    size_t base = static_cast<size_t>(first) * kInstanceBytes;
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, kInstanceBytes, reinterpret_cast<void*>(base + c * 16));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, kInstanceBytes, reinterpret_cast<void*>(base + 64));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, kInstanceBytes, reinterpret_cast<void*>(base + 80));
  }

  // Issues one instanced draw with the program and state the caller has set. The mesh is ensured
  // first, because an upload unbinds the vertex array and changes the array buffer.
  bool DrawBatch(const DrawBatch& b, GLDrawCounters& counters) {
    GpuMesh* g = EnsureMesh(*b.mesh);
    SubMesh sm = b.mesh->GetSubMesh(static_cast<int>(b.subMesh));
    // A refused mesh, an empty sub-mesh or a range running past the uploaded indices draws nothing
    // and leaves the counters unchanged.
    if (!g || g->indexCount == 0 || sm.indexCount == 0 ||
        static_cast<size_t>(sm.firstIndex) + sm.indexCount > g->indexCount)
      return false;
    glBindVertexArray(g->vao);
    BindInstances(b.firstInstance);
    // The start is given in bytes, four per index: firstIndex 6 becomes offset 24.
    glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * 4), b.instanceCount);
    counters.drawCalls++;
    counters.instances += b.instanceCount;
    // Counts the whole mesh for each instance, even when a single sub-mesh is drawn.
    counters.vertices += static_cast<int64_t>(b.mesh->vertexCount()) * b.instanceCount;
    return true;
  }
};

GLBackend::GLBackend() : m(std::make_unique<Impl>()) {}

// The GL objects are deleted here, so the context must still be current. Meshes and textures may
// live on: clearing the hooks stops them from reporting to a renderer that is gone. The hooks and
// lists are global, which allows one live backend at a time.
GLBackend::~GLBackend() {
  m.reset();
  g_backendAlive = false;
  detail::g_releaseMeshGpu = nullptr;
  detail::g_releaseTextureGpu = nullptr;
  g_deadMeshes.clear();
  g_deadTextures.clear();
}

// Compiles the fixed shaders and makes the shared buffers. Returns false with a message if a
// shader fails. It builds no frame target; that is left to ResizeFrame.
bool GLBackend::Init(bool gles, int msaaSamples, std::string* error) {
  m->gles = gles;
  g_gles = gles;
  // Runs from 1 to 255 and then back to 1. Zero is skipped so that an id can't be 0, which stands
  // for not uploaded.
  g_generation = (g_generation + 1) & 0xff;
  if (g_generation == 0) g_generation = 1;
  g_backendAlive = true;
  detail::g_releaseMeshGpu = &ReleaseMesh;
  detail::g_releaseTextureGpu = &ReleaseTexture;

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = r ? r : "";
  // Known software rasterisers are recognised by their names in the renderer string; this steers
  // sampling defaults, depth format, mip filtering and hand-overs.
  m->software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                name.find("SwiftShader") != std::string::npos;
  // A negative request lets the backend choose. Otherwise the driver's limit applies: 8 with a
  // limit of 4 becomes 4. A single sample smooths nothing, so 1 is turned into 0.
  if (msaaSamples < 0) msaaSamples = m->software ? 0 : 4;
  m->samples = std::min(std::max(0, msaaSamples), static_cast<int>(maxSamples));
  if (m->samples < 2) m->samples = 0;

  std::string err;
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + err;
    return false;
  };
  if (!Link(m->shadowPlain, Shaders::Preamble(gles, "") + Shaders::kShadowVertex,
            Shaders::Preamble(gles, "") + Shaders::kShadowFragment, &err))
    return fail("shadow shader");
  if (!Link(m->shadowCutout, Shaders::Preamble(gles, "#define CUTOUT 1\n") + Shaders::kShadowVertex,
            Shaders::Preamble(gles, "#define CUTOUT 1\n") + Shaders::kShadowFragment, &err))
    return fail("shadow shader");
  if (!Link(m->sky, Shaders::Preamble(gles, "") + Shaders::kSkyVertex, Shaders::Preamble(gles, "") + Shaders::kSkyFragment,
            &err))
    return fail("sky shader");
  if (!Link(m->skyPanorama, Shaders::Preamble(gles, "#define PANORAMA 1\n") + Shaders::kSkyVertex,
            Shaders::Preamble(gles, "#define PANORAMA 1\n") + Shaders::kSkyFragment, &err))
    return fail("sky shader");
  if (!Link(m->stretch, Shaders::Preamble(gles, "") + Shaders::kStretchVertex,
            Shaders::Preamble(gles, "") + Shaders::kStretchFragment, &err))
    return fail("stretch shader");
  if (!Link(m->ui, Shaders::Preamble(gles, "") + Shaders::kUiVertex, Shaders::Preamble(gles, "") + Shaders::kUiFragment, &err) ||
      !Link(m->uiPlain, Shaders::Preamble(gles, "") + Shaders::kUiVertex,
            Shaders::Preamble(gles, "#define PLAIN 1\n") + Shaders::kUiFragment, &err))
    return fail("interface shader");
  // Building the default material's variant now makes a broken scene shader fail at start-up.
  // SceneProgram has already logged the details, hence the short message.
  Material probe;
  if (!m->SceneProgram(probe)) {
    err = "see the log";
    return fail("scene shader");
  }

  glGenTextures(1, &m->whiteTex);
  glBindTexture(GL_TEXTURE_2D, m->whiteTex);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &m->instanceBuf);
  glGenVertexArrays(1, &m->emptyVao);
  glGenVertexArrays(1, &m->uiVao);
  glGenBuffers(1, &m->uiVbo);
  glGenBuffers(1, &m->uiIbo);
  glBindVertexArray(m->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m->uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  // Recorded in the interface's vertex array, like its three attribute pointers, so DrawUi needs
  // to bind just that array and refill the buffers.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->uiIbo);
  glBindVertexArray(0);
  glFrontFace(GL_CW);  // our triangles run clockwise seen from the front (left-handed frame)
  return true;
}

// Cheap to call each frame, since an unchanged size returns at once. The framebuffer test makes
// the first call build even so.
void GLBackend::ResizeFrame(int width, int height) {
  if (width == m->frameW && height == m->frameH && m->frameFbo) return;
  if (!m->BuildFrame(width, height)) Log::Error("frame buffer incomplete");
}

// A scale that is not finite counts as 1, the rest is held between 0.25 and 1, and a negative
// pixel limit means none. Before the first ResizeFrame the values are just stored; later a change
// rebuilds the targets.
void GLBackend::SetSceneScale(float scale, int maxPixels) {
  if (!std::isfinite(scale)) scale = 1.0f;
  scale = std::clamp(scale, 0.25f, 1.0f);
  maxPixels = std::max(0, maxPixels);
  if (scale == m->sceneScale && maxPixels == m->maxScenePixels) return;
  m->sceneScale = scale;
  m->maxScenePixels = maxPixels;
  if (m->frameFbo && !m->BuildFrame(m->frameW, m->frameH)) Log::Error("frame buffer incomplete");
}

// Takes effect at the next program lookup, as variant bit 16. The variants it selects may not be
// compiled yet; PrepareShaders can do that ahead of drawing.
void GLBackend::SetShadowOneTap(bool oneTap) { m->shadowOneTap = oneTap; }

// Variant bit 32, picked up at the next lookup in the same way.
void GLBackend::SetVertexLighting(bool on) { m->vertexLit = on; }

bool GLBackend::IsSoftware() const { return m->software; }

bool GLBackend::PrepareShaders(int budget) {
  // Every variant a material can ask for: lit, cutout, splat or ignored vertex colours, with a
  // picture or without.
  const int tap = (m->shadowOneTap ? 16 : 0) | (m->vertexLit ? 32 : 0) | m->fogBits;
  // Of the 16 combinations 4 are excluded, leaving 12, or 24 with and without a picture.
  for (int bits = 0; bits < 16; ++bits) {
    if ((bits & 4) && (bits & 8)) continue;  // splat and ignored colours exclude each other
    for (int plain : {0, 64}) {
      if (m->scenePrograms.count(bits | tap | plain)) continue;
      // False means variants are still missing. With 24 missing and a budget of 5, four calls
      // return false and the fifth compiles the last 4 and returns true. Failed variants count as
      // done, so they can't hold this up.
      if (budget-- <= 0) return false;
      m->SceneProgram(bits | tap | plain);
    }
  }
  return true;
}

int GLBackend::SceneWidth() const { return m->sceneW; }
int GLBackend::SceneHeight() const { return m->sceneH; }

int GLBackend::FrameWidth() const { return m->frameW; }
int GLBackend::FrameHeight() const { return m->frameH; }

// Called once before the frame's views. Clears the whole scene target, while views clear just
// their own viewport.
void GLBackend::BeginFrame(const Color& clear) {
  m->FlushDead();
  glBindFramebuffer(GL_FRAMEBUFFER, m->SceneFbo());
  glViewport(0, 0, m->sceneW, m->sceneH);
  // A clear obeys the scissor and the write masks, so state left by earlier drawing must be reset
  // or parts of the old picture and depth would remain.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  ClearDepthToFar(g_gles);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one view: the shadow map, then the opaque batches, the sky and the later queues.
// BuildBatches must have been run on both queues, since batches and sorted instances are what is
// read here.
void GLBackend::RenderView(const ViewParams& p, DrawQueue& queue, DrawQueue* shadowQueue, GLDrawCounters& counters) {
  Impl& g = *m;
  // Set before any SceneProgram call, because it is part of the variant's number. Any other mode
  // leaves both bits off and uses linear fog.
  g.fogBits = p.fogMode == 1 ? 128 : (p.fogMode == 2 ? 256 : 0);
  glFrontFace(GL_CW);
  glDisable(GL_SCISSOR_TEST);
  // Shadow map first: it needs its own target.
  bool shadows = p.sun && p.shadows && shadowQueue;
  if (shadows) {
    g.EnsureShadowMap(p.shadowResolution);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowRes, g.shadowRes);
    glDepthMask(GL_TRUE);
    ClearDepthToFar(g_gles);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Only depth is wanted here. The mask is global state and must be turned on again after the
    // pass, or the scene would draw no colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    g.UploadInstances(shadowQueue->sortedInstances);
    for (const DrawBatch& b : shadowQueue->batches) {
      const Material& mat = *b.material;
      // Cutout materials need their picture to leave holes in the shadow; other casters use the
      // cheaper program without a texture.
      Program& prog = mat.blend == BlendMode::Cutout ? g.shadowCutout : g.shadowPlain;
      glUseProgram(prog.id);
      glUniformMatrix4fv(prog.U("uLightViewProjection"), 1, GL_FALSE, p.lightViewProjection.m);
      glUniform4f(prog.U("uTexST"), mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                  mat.mainTextureOffset.y);
      if (mat.blend == BlendMode::Cutout) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.TextureName(b.texture));
        glUniform1i(prog.U("uMainTex"), 0);
        glUniform1f(prog.U("uCutoff"), mat.alphaCutoff);
        glUniform4f(prog.U("uColor"), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      }
      // Closed shapes cast with their sun-facing side only (half the work); double-sided
      // things (sprites, leaves) cast from either side.
      if (mat.doubleSided) glDisable(GL_CULL_FACE);
      else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      }
      g.DrawBatch(b, counters);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  // The target.
  GLuint fbo = g.SceneFbo();
  int vp4[4] = {p.viewport[0], p.viewport[1], p.viewport[2], p.viewport[3]};
  if (p.target) {
    GpuTexture* rt = g.EnsureRenderTexture(*p.target);
    fbo = rt ? rt->fbo : fbo;
  } else if (g.sceneW != g.frameW || g.sceneH != g.frameH) {
    // The frame's viewport in the smaller scene frame.
    const float sx = static_cast<float>(g.sceneW) / g.frameW, sy = static_cast<float>(g.sceneH) / g.frameH;
    // Both edges are rounded, rather than the start and the width, so neighbouring views meet
    // exactly. With a frame 100 wide and a scene 25 wide, two halves become 0 to 13 and 13 to 25;
    // rounding each width would give 13 + 13 = 26.
    const int x0 = static_cast<int>(std::lround(p.viewport[0] * sx)), y0 = static_cast<int>(std::lround(p.viewport[1] * sy));
    const int x1 = static_cast<int>(std::lround((p.viewport[0] + p.viewport[2]) * sx));
    const int y1 = static_cast<int>(std::lround((p.viewport[1] + p.viewport[3]) * sy));
    vp4[0] = x0;
    vp4[1] = y0;
    vp4[2] = std::max(1, x1 - x0);
    vp4[3] = std::max(1, y1 - y0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vp4[0], vp4[1], vp4[2], vp4[3]);
  // The viewport does not limit a clear, so the scissor confines it to this view and leaves other
  // views on the same target alone.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp4[0], vp4[1], vp4[2], vp4[3]);
  glDepthMask(GL_TRUE);
  if (p.clearMode == ClearMode::Sky || p.clearMode == ClearMode::Colour) {
    glClearColor(p.clearColor.r, p.clearColor.g, p.clearColor.b, p.clearColor.a);
    ClearDepthToFar(g_gles);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (p.clearMode == ClearMode::DepthOnly) {
    ClearDepthToFar(g_gles);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  Matrix4x4 vp = p.projection * p.view;
  // Reuses the buffer the shadow pass drew from. Asking for new storage leaves the old contents to
  // the draws already issued.
  g.UploadInstances(queue.sortedInstances);
  glActiveTexture(GL_TEXTURE5);
  glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowTex : 0);
  // Comes after the opaque batches and is depth-tested, so pixels they cover aren't shaded again.
  // It writes no depth, and GL_LEQUAL also passes a sky lying exactly at the cleared depth of 1.
  auto drawSky = [&] {
    Program& prog = p.skyPanorama ? g.skyPanorama : g.sky;
    glUseProgram(prog.id);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUniform3f(prog.U("uRight"), p.cameraRight.x, p.cameraRight.y, p.cameraRight.z);
    glUniform3f(prog.U("uUp"), p.cameraUp.x, p.cameraUp.y, p.cameraUp.z);
    glUniform3f(prog.U("uForward"), p.cameraForward.x, p.cameraForward.y, p.cameraForward.z);
    glUniform3f(prog.U("uTop"), p.skyTop.r, p.skyTop.g, p.skyTop.b);
    glUniform3f(prog.U("uHorizon"), p.skyHorizon.r, p.skyHorizon.g, p.skyHorizon.b);
    glUniform3f(prog.U("uGround"), p.skyGround.r, p.skyGround.g, p.skyGround.b);
    glUniform3f(prog.U("uTint"), p.skyTint.r, p.skyTint.g, p.skyTint.b);
    glUniform3f(prog.U("uSunDirection"), p.sunDirection.x, p.sunDirection.y, p.sunDirection.z);
    // Capped at 1 for the sky; the scene's lighting below uses the uncapped colour.
    glUniform3f(prog.U("uSunColor"), std::min(1.0f, p.sunColor.r), std::min(1.0f, p.sunColor.g), std::min(1.0f, p.sunColor.b));
    glUniform1f(prog.U("uSunSize"), p.sunSize);
    glUniform1i(prog.U("uSunOn"), p.sun ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.TextureName(p.skyPanorama));
    glUniform1i(prog.U("uPanorama"), 0);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  };
  // Views that don't clear to the sky start out as if it were drawn, so neither place below draws
  // it.
  bool skyDrawn = p.clearMode != ClearMode::Sky;
  // A software rasteriser shades pixels on its own threads only once the draws so far are
  // handed over; handing them over every few thousand vertices lets it shade while this
  // thread works out the next ones. Tiled phone GPUs would store and reload their tiles at
  // each hand-over, so they get none.
  const bool handOver = g.software && !p.target;
  // The counters may already hold other views and the shadow pass, so the distance is measured
  // from here.
  int64_t handedAt = counters.vertices;
  const Material* lastMat = nullptr;
  bool lastTextured = true;
  Program* prog = nullptr;
  Program* lastProg = nullptr;
  for (const DrawBatch& b : queue.batches) {
    // Batches come with opaque queues in ascending order, so the first one at or past AfterSky
    // marks the moment for the sky.
    if (!skyDrawn && b.queue >= RenderQueue::AfterSky) {
      drawSky();
      skyDrawn = true;
      // The sky changed the program, blending, depth writes and culling, so forgetting the last
      // material makes the next batch set them all again.
      lastMat = nullptr;
      lastProg = nullptr;
    }
    const Material& mat = *b.material;
    const bool textured = b.texture != nullptr;
    // Material state is set again only when the material changes or when a picture appears or
    // goes, since that selects another variant.
    if (&mat != lastMat || textured != lastTextured) {
      prog = g.SceneProgram(mat, textured);
      lastMat = &mat;
      lastTextured = textured;
      // The material is remembered even so; following batches with it are skipped by the null test
      // further down without another lookup.
      if (!prog) continue;
      glUseProgram(prog->id);
      // These values are the same for the whole view and stay in the program, so neighbouring
      // materials with the same variant skip them.
      if (prog != lastProg) {
        lastProg = prog;
        glUniformMatrix4fv(prog->U("uViewProjection"), 1, GL_FALSE, vp.m);
        glUniformMatrix4fv(prog->U("uLightViewProjection"), 1, GL_FALSE, p.lightViewProjection.m);
        glUniform3f(prog->U("uCameraPosition"), p.cameraPosition.x, p.cameraPosition.y, p.cameraPosition.z);
        glUniform1i(prog->U("uSunOn"), p.sun ? 1 : 0);
        glUniform3f(prog->U("uSunDirection"), p.sunDirection.x, p.sunDirection.y, p.sunDirection.z);
        // Sun and ambient colours are squared on their way to the shader, so 0.5 arrives as 0.25;
        // fog and material colours go through unchanged.
        Vector3 sc = {p.sunColor.r * p.sunColor.r, p.sunColor.g * p.sunColor.g, p.sunColor.b * p.sunColor.b};
        glUniform3f(prog->U("uSunColor"), sc.x, sc.y, sc.z);
        glUniform3f(prog->U("uAmbientSky"), p.ambientSky.r * p.ambientSky.r, p.ambientSky.g * p.ambientSky.g,
                    p.ambientSky.b * p.ambientSky.b);
        glUniform3f(prog->U("uAmbientGround"), p.ambientGround.r * p.ambientGround.r,
                    p.ambientGround.g * p.ambientGround.g, p.ambientGround.b * p.ambientGround.b);
        // Before any shadow map exists its resolution is 0, and the lower bound avoids dividing by
        // it.
        float texel = 1.0f / std::max(1, g.shadowRes);
        glUniform1f(prog->U("uShadowTexel"), texel);
        glUniform1f(prog->U("uShadowStrength"), p.shadowStrength);
        glUniform1f(prog->U("uShadowBias"), p.shadowBias);
        glUniform1f(prog->U("uShadowDistance"), p.shadowDistance);
        glUniform1f(prog->U("uNormalBias"), p.shadowNormalBias);
        glUniform3f(prog->U("uFogColor"), p.fogColor.r, p.fogColor.g, p.fogColor.b);
        glUniform3f(prog->U("uFogParams"), p.fogStart, p.fogEnd, p.fogDensity);
      }
      glUniform4f(prog->U("uColor"), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform4f(prog->U("uEmission"), mat.emission.r, mat.emission.g, mat.emission.b, 1);
      glUniform1f(prog->U("uCutoff"), mat.alphaCutoff);
      glUniform1f(prog->U("uSmoothness"), Mathf::Clamp01(mat.smoothness));
      glUniform4f(prog->U("uTexST"), mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                  mat.mainTextureOffset.y);
      glUniform1i(prog->U("uFogOn"), p.fog && mat.fog ? 1 : 0);
      if (mat.vertexColors == VertexColorMode::Splat) {
        float cols[16];
        for (int i = 0; i < 4; ++i) {
          const Color& c = mat.splat[i].color;
          cols[i * 4 + 0] = c.r;
          cols[i * 4 + 1] = c.g;
          cols[i * 4 + 2] = c.b;
          cols[i * 4 + 3] = c.a;
          // The unit is selected first, so an upload inside TextureName disturbs just this layer's
          // unit. A layer without a picture gets the white pixel.
          glActiveTexture(GL_TEXTURE1 + i);
          glBindTexture(GL_TEXTURE_2D, g.TextureName(mat.splat[i].texture.get()));
        }
        glUniform4fv(prog->U("uSplatColor"), 4, cols);
      }
      // State by blend mode.
      switch (mat.blend) {
        case BlendMode::Opaque:
        case BlendMode::Cutout:
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
          break;
        case BlendMode::Transparent:
          glEnable(GL_BLEND);
          // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5
          // = 0.75. No depth is written, so a surface drawn later isn't cut off by this one.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
          break;
        case BlendMode::Additive:
          glEnable(GL_BLEND);
          // Adds light in proportion to alpha and leaves the target's own alpha as it is.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          glDepthMask(GL_FALSE);
          break;
      }
      if (mat.doubleSided) glDisable(GL_CULL_FACE);
      else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      }
    }
    if (!prog) continue;
    // Set for each batch because receiving shadows belongs to the renderer: two batches can share
    // a material and differ in this.
    glUniform1i(prog->U("uShadowOn"), shadows && b.receiveShadows ? 1 : 0);
    if (textured) {
      // The splat loop or the shadow binding may have left another unit active.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, g.TextureName(b.texture));
    }
    g.DrawBatch(b, counters);
    if (handOver && counters.vertices - handedAt >= kHandOverVertices) {
      // Submits the work without waiting for it, unlike glFinish.
      glFlush();
      handedAt = counters.vertices;
    }
  }
  // Reached when no batch was at or past AfterSky, an empty queue included.
  if (!skyDrawn) drawSky();
  // Depth writes must be on again, or the next depth clear would have no effect.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Finishes the scene: resolves multisampling if used, then stretches a smaller scene to the
// frame's size. Must come after the last view and before DrawUi, which relies on the target chosen
// here.
void GLBackend::EndScene(int windowWidth, int windowHeight) {
  Impl& g = *m;
  glDisable(GL_SCISSOR_TEST);
  const GLuint resolved = g.lowFbo ? g.lowFbo : g.frameFbo;
  if (g.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    glBlitFramebuffer(0, 0, g.sceneW, g.sceneH, 0, 0, g.sceneW, g.sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Direct drawing needs a smaller scene and a window of exactly the frame's size. Passing any
  // other size keeps the finished picture in the frame target, where ReadFrame can get at it.
  g.direct = g.lowFbo && windowWidth == g.frameW && windowHeight == g.frameH;
  const GLuint frame = g.direct ? 0 : g.frameFbo;
  if (g.lowFbo) {
    // Stretched by one triangle with the texture's linear filter, which a software
    // rasteriser does faster than a scaling blit. It covers every pixel, so the target
    // needs no clearing.
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glViewport(0, 0, g.frameW, g.frameH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(g.stretch.id);
    glUniform1i(g.stretch.U("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.lowColor);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
}

// Paints the list in order without depth testing, so later commands cover earlier ones. It sets
// the state it needs itself and switches scissor and blending off again at the end.
void GLBackend::DrawUi(const DrawList2D& list) {
  if (list.commands.empty() || list.vertices.empty()) return;
  Impl& g = *m;
  glBindFramebuffer(GL_FRAMEBUFFER, g.direct ? 0 : g.frameFbo);
  glViewport(0, 0, g.frameW, g.frameH);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The order matters: the textured program comes last and is therefore the one in use for the
  // uTex line below and for the first value of bound.
  for (Program* prog : {&g.uiPlain, &g.ui}) {
    glUseProgram(prog->id);
    glUniform2f(prog->U("uScreen"), static_cast<float>(g.frameW), static_cast<float>(g.frameH));
  }
  glUniform1i(g.ui.U("uTex"), 0);
  const Program* bound = &g.ui;
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, list.vertices.size() * sizeof(Vertex2D), list.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.indices.size() * sizeof(uint32_t), list.indices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const DrawCmd2D& c : list.commands) {
    // An index range past the list's end would read outside the buffer, so the command is skipped.
    if (c.indexCount == 0 || static_cast<size_t>(c.firstIndex) + c.indexCount > list.indices.size()) continue;
    // A positive width turns clipping on; with no height left nothing could show. A width of 0 or
    // less means no clipping.
    if (c.clip.width > 0) {
      if (c.clip.height <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      // Rounded outwards so that partly covered pixels are kept: x 10.4 with width 5.2 spans 10 to
      // 16. Both GL and the list count y from the bottom, so nothing is flipped.
      int x0 = static_cast<int>(std::floor(c.clip.x)), y0 = static_cast<int>(std::floor(c.clip.y));
      int x1 = static_cast<int>(std::ceil(c.clip.x + c.clip.width)), y1 = static_cast<int>(std::ceil(c.clip.y + c.clip.height));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    const Program* want = c.texture ? &g.ui : &g.uiPlain;
    if (want != bound) {
      glUseProgram(want->id);
      bound = want;
    }
    // The flag belongs to the textured program, which the lines above have just made current for
    // this case.
    if (c.texture) {
      glBindTexture(GL_TEXTURE_2D, g.TextureName(c.texture));
      glUniform1i(g.ui.U("uAlphaOnly"), c.alphaTexture ? 1 : 0);
    }
    glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<size_t>(c.firstIndex) * 4));
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Copies the frame to the window. After direct drawing the picture is there already and binding
// the window is all that's left. Swapping buffers is not done here.
void GLBackend::Present(int dw, int dh) {
  if (m->direct) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A blit obeys the scissor, so a leftover one would crop the picture.
  glDisable(GL_SCISSOR_TEST);
  bool same = dw == m->frameW && dh == m->frameH;
  // Equal sizes copy pixel for pixel; otherwise the frame is stretched to the window without
  // keeping its proportions.
  glBlitFramebuffer(0, 0, m->frameW, m->frameH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blocks until the GPU has completed all the work given so far.
void GLBackend::Finish() { glFinish(); }

// Reads the finished frame into a texture, resizing it to fit. Returns false when there is no
// frame or when this one went straight to the window. The scene is in the frame target only after
// EndScene, and the interface after DrawUi.
bool GLBackend::ReadFrame(Texture2D& out) {
  if (!m->frameFbo || m->direct) return false;
  // Older errors are taken out first, so the check at the end reports on this read alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  out.Resize(m->frameW, m->frameH);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->frameFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m->frameW, m->frameH, GL_RGBA, GL_UNSIGNED_BYTE, out.RawMutable().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The frame's alpha is whatever blending left; a picture is opaque.
  auto& px = out.RawMutable();
  // Alpha is every fourth byte, beginning at index 3.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  out.Apply();
  return glGetError() == GL_NO_ERROR;
}

}  // namespace furrow
