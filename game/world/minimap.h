// The minimap: a top-down camera drawing the farm around the player's vehicle into a
// picture in the driving screen, with the player marker, icons for tracked objects and a
// destination marker that keeps to the map's edge while the destination is off the map.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

class DirectionalArrow;
class MiniMapItem;

class MiniMap : public Behaviour {
 public:
  static inline Ref<MiniMap> instance;

  Ref<Transform> Target;   // followed; its heading turns the player marker
  Ref<Transform> Target2;  // the current destination
  // Home, home gas station, city gas station, shop (missing ones are left out of the table).
  std::vector<Ref<Transform>> ExtraTransforms;
  Ref<Image> TargetImage;     // the player marker at the centre
  Ref<Image> DirectionImage;  // the destination marker
  Ref<RectTransform> AreaRect;
  float BorderOffScreen = 0.01f;
  std::vector<Ref<Image>> icons;  // one template per kind of icon
  Ref<RawImage> mapView;          // shows what the camera draws
  Ref<Camera> Cam;                // made at start when the scene gives none
  float cameraHeight = 60;
  float viewHalfSize = 45;  // half the width of ground the map shows, in metres
  int textureSize = 256;
  bool isZoom = false;
  std::map<std::string, Ref<Transform>> AllTargets;
  std::vector<Ref<MiniMapItem>> AllItems;

  // Builds the destination table: "Home", the warehouses in order, then the three other fixed
  // places. A name given twice keeps its first place and is reported.
  static std::map<std::string, Ref<Transform>> BuildTargets(
      const std::vector<Ref<Transform>>& extra,
      const std::vector<std::pair<std::string, Ref<Transform>>>& warehouses);
  // The table key a destination request names; empty for requests that name none.
  static std::string DestinationKey(const std::string& request);
  // A viewport point (0..1 across the camera's view) as a position from the centre of a map
  // area of the given size, kept inside its edge inset by the border.
  static Vector2 MapPosition(Vector2 viewport, Vector2 size, float border);

  void SetTarget(const std::string& targetName);
  void Register(MiniMapItem* item);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  Vector2 AreaPosition(const Vector3& world) const;
  void FindTarget();
  Ref<DirectionalArrow> m_arrow;  // found once, for the checkpoint when no destination is set
};

class MiniMapItem : public Behaviour {
 public:
  Ref<Transform> Traget;  // whose position the icon follows (its own object when empty)
  int icon = 0;           // index into the map's icon templates
  bool isPlayer = false;
  Ref<RectTransform> ItemTranform;  // the icon once made
  void Start() override;
};

// Registers MiniMap and MiniMapItem with reflection.
void RegisterMiniMapTypes();

}  // namespace furrow
