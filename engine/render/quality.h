// Drawing quality: three tiers that trade picture for speed, and an automatic choice that
// starts from the kind of renderer and then follows the measured frame times.
//
// Every tier draws the interface at the full resolution; a tier changes only the 3D scene:
// the share of the screen's pixels it is drawn at (then stretched to the screen), the shadow
// map (its size and whether one tap or four soften it, or no shadows at all), how far things
// are drawn and which things cast shadows.
#pragma once

#include <string>
#include <vector>

namespace furrow {

enum class QualityTier { Low = 0, Medium = 1, High = 2 };

// "low", "medium", "high".
const char* QualityTierName(QualityTier tier);

struct RenderQuality {
  float sceneScale = 1.0f;      // the scene's share of the frame's width and height
  int maxScenePixels = 0;       // and at most this many pixels on large screens (0: no limit)
  bool shadows = true;
  int shadowResolution = 0;     // texels per side; 0 keeps the scene's own setting
  bool shadowOneTap = false;    // one comparison tap instead of four
  bool vertexLighting = false;  // light at the corners of triangles, not at every pixel
  float drawDistance = 0.0f;    // metres; 0 keeps the camera's far plane
  float minCasterSize = 0.0f;   // things smaller than this (metres) cast no shadow
  float coarseScale = 0.0f;     // far things' coarse looks from this share of their distance (0: never)
};

RenderQuality QualityOf(QualityTier tier);

// The stored choice: "auto" (also for anything unknown), "low", "medium" or "high".
struct QualityChoice {
  bool automatic = true;
  QualityTier tier = QualityTier::High;
  static QualityChoice Parse(const std::string& text);
  std::string Name() const;
};

// Picks a tier and moves it one step at a time from frame times. It steps down when the
// typical frame of the last window is slow and up when it is fast with room to spare: when
// the tier above, at what it was measured to cost against this one (or a guess until then),
// would not be slow. After a step it waits before judging again, and a step up that proves
// too slow is not tried again soon, so the picture does not flicker between tiers.
class AutoQuality {
 public:
  // The first tier for a renderer: software rasterisers start low, graphics hardware high.
  static QualityTier StartTier(bool softwareRenderer);

  void Reset(QualityTier start);
  // Adds one frame's time (milliseconds, real time); true when the tier changed.
  bool AddFrame(float ms);
  QualityTier tier() const { return m_tier; }

  // Frames per judgement, and the frame times (ms) that count as slow and as fast.
  static constexpr int kWindow = 90;
  static constexpr float kSlowMs = 1000.0f / 28.0f;
  static constexpr float kFastMs = 1000.0f / 55.0f;
  // What a tier is taken to cost against the one below until both were measured: the medium
  // tier draws three and a half times the low tier's scene pixels, and shadows.
  static constexpr float kUpCostGuess = 2.5f;

 private:
  QualityTier m_tier = QualityTier::High;
  std::vector<float> m_window;
  int m_settle = 0;          // frames to wait before judging again
  int m_upBlocked[3] = {0, 0, 0};  // per tier: frames before stepping up to it is tried again
  float m_upCost[2] = {0, 0};      // per tier below high: the tier above's frame over this one's (0: unmeasured)
  float m_before = 0;              // the typical frame before the last step, at m_beforeTier
  int m_beforeTier = -1;           // -1: no step to learn from
};

}  // namespace furrow
