// The base of everything the interface draws and hit-tests (images, texts).
#pragma once

#include "engine/core/object.h"
#include "engine/ui/ui_mesh.h"

namespace furrow {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  // False: touches pass through this graphic to whatever lies beneath.
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The geometry in local units around the pivot, after the object's mesh effects.
  // `pixelsPerUnit` is the screen scale, so texts rasterise crisp at any screen size.
  void BuildMesh(UiMesh& mesh, float pixelsPerUnit);
  // A hit at `local` (units around the pivot, already inside the rectangle) counts.
  virtual bool IsRaycastLocationValid(Vector2 local) const { return true; }

  // The colour a selectable's transition lays over this graphic (multiplied with `color`).
  void SetTint(const Color& tint) { m_tint = tint; }
  const Color& tint() const { return m_tint; }

  void Awake() override;

 protected:
  // Default: the rectangle in plain `color`.
  virtual void PopulateMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit);

 private:
  Color m_tint = Color::white();
};

// Changes the geometry of the graphic on its object (shadows, outlines).
class MeshEffect : public Behaviour {
 public:
  virtual void ModifyMesh(UiMesh& mesh) = 0;
};

// A copy of the geometry behind it, offset and tinted.
class Shadow : public MeshEffect {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  void ModifyMesh(UiMesh& mesh) override;

 protected:
  void AddCopy(const UiMesh& source, UiMesh& out, Vector2 offset) const;
};

// Four shadows around the geometry.
class Outline : public Shadow {
 public:
  void ModifyMesh(UiMesh& mesh) override;
};

}  // namespace furrow
