// A screen-space overlay that draws the interface objects beneath it, scaled to the screen.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace furrow {

class RectTransform;

enum class CanvasScaleMode {
  ConstantPixelSize = 0,    // one canvas unit is `scaleFactor` pixels
  ScaleWithScreenSize = 1,  // fitted to the reference resolution (see matchWidthOrHeight)
};

class Canvas : public Behaviour {
 public:
  // Canvases with a higher order are drawn later, so they lie on top and are hit first.
  int sortOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920.0f, 1080.0f};
  // 0 matches the width of the reference, 1 its height; between, a blend of the two in
  // logarithmic space (so a screen twice as wide and half as tall keeps the scale at 0.5).
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // for ConstantPixelSize

  // Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // The canvas rectangle in canvas units (the screen divided by the scale).
  Vector2 CanvasSize() const;
  // True when no canvas lies above this one (a nested canvas is part of its parent's).
  bool isRootCanvas() const;

  // The screen, in pixels; the app sets it at start and whenever the window changes.
  static void SetScreenSize(int width, int height);
  static Vector2 ScreenSize();

  // Enabled root canvases, back to front (sort order, then the order they were enabled).
  static std::vector<Canvas*> SortedCanvases();
  // Runs the layout pass (fitters, layout groups, positions) of every enabled canvas.
  static void ForceUpdateCanvases();
  // The layout pass of this canvas.
  void UpdateLayout();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RectTransform;
  void PlaceRoot();  // screen-centre position and scale of the root object
  uint64_t m_enableSerial = 0;
};

}  // namespace furrow
