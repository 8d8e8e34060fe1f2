// Small helpers for interface tests: an engine, an event system and objects made in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace furrow::test {

// Gives interface tests an engine, an event system and short calls that build a canvas tree in
// code. A test makes a canvas, hangs elements under it as described by a RectSpec, and then sends
// touches in screen pixels. Pointer events are queued and take effect only when Frame runs, so
// their order and grouping into frames is up to the test.
struct RectSpec {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 pos;
  Vector2 size{100, 100};
};

class UiTest : public testing::Test {
 protected:
  // The screen size is static and outlives a test, so each test starts by resetting it. On this
  // size MakeCanvas gives a scale of 720 / 1080 = 2/3.
  UiTest() { Canvas::SetScreenSize(1280, 720); }

  // A canvas with a 1920 x 1080 reference that follows the screen's height.
  Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    auto* go = new GameObject(name);
    auto* c = go->AddComponent<Canvas>();
    c->referenceResolution = {1920, 1080};
    c->matchWidthOrHeight = 1.0f;
    c->sortOrder = sortOrder;
    return c;
  }

  GameObject* MakeElement(const std::string& name, Component* parent, const RectSpec& s = {}) {
    return MakeElement(name, parent->gameObject(), s);
  }
  GameObject* MakeElement(const std::string& name, GameObject* parent, const RectSpec& s = {}) {
    auto* go = new GameObject(name);
    // The parent is set before the rectangle's fields, so the values from the spec are the last to
    // be written.
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = RequireRectTransform(go);
    rt->anchorMin = s.anchorMin;
    rt->anchorMax = s.anchorMax;
    rt->pivot = s.pivot;
    rt->anchoredPosition = s.pos;
    rt->sizeDelta = s.size;
    return go;
  }

  Image* MakeImage(const std::string& name, Component* parent, const RectSpec& s = {}) {
    return MakeElement(name, parent->gameObject(), s)->AddComponent<Image>();
  }
  Image* MakeImage(const std::string& name, GameObject* parent, const RectSpec& s = {}) {
    return MakeElement(name, parent, s)->AddComponent<Image>();
  }

  // One frame: queued pointer events go out at its start.
  void Frame() { engine.Frame(1.0f / 60.0f); }
  // Runs a frame of its own for each event; call PointerEvent directly to put several into one
  // frame.
  void Touch(int id, PointerPhase phase, Vector2 p) {
    events.PointerEvent(id, phase, p);
    Frame();
  }
  // Halfway between two opposite corners, which is the centre even when the rectangle is turned.
  static Vector2 Centre(Component* c) {
    auto k = c->gameObject()->GetComponent<RectTransform>()->ScreenCorners();
    return {(k[0].x + k[2].x) * 0.5f, (k[0].y + k[2].y) * 0.5f};
  }

  // Declared before the event system, so it is constructed first and destroyed last.
  Engine engine;
  EventSystem events;
};

// Compares the bottom-left and top-right corners only, which is enough for a rectangle that is not
// rotated.
inline void ExpectRectNear(const std::array<Vector2, 4>& c, float x0, float y0, float x1, float y1, float tol = 0.01f) {
  EXPECT_NEAR(c[0].x, x0, tol);
  EXPECT_NEAR(c[0].y, y0, tol);
  EXPECT_NEAR(c[2].x, x1, tol);
  EXPECT_NEAR(c[2].y, y1, tol);
}

}  // namespace furrow::test
