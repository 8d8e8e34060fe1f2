// The minimap: a top-down camera drawing the farm around the player's vehicle into a
// picture in the driving screen, with the player marker, icons for tracked objects and a
// destination marker that keeps to the map's edge while the destination is off the map.
// Tapping it opens the whole farm full screen, each field showing how much of it is worked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

class DirectionalArrow;
class MiniMapItem;
class Text;
class vx_VehicleCamera;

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
  Ref<GameObject> ZoomOutPanel;   // holds the map area on the driving screen
  Ref<GameObject> ZoomPanel;      // the full-screen map; its first child's first child takes the area
  std::vector<Ref<Image>> icons;  // one template per kind of icon
  Ref<RawImage> mapView;          // shows what the camera draws
  Ref<Camera> Cam;                // made at start when the scene gives none
  float cameraHeight = 60;
  float viewHalfSize = 45;  // half the width of ground the map shows, in metres
  int textureSize = 256;
  // The small map's picture is a second view of the scene, so it is drawn only when it would
  // look different: at most every `drawEvery` frames, once the player has moved a texel of it,
  // and every `refreshEvery` frames for what moves around them (the markers move every frame).
  int drawEvery = 3;
  int refreshEvery = 30;
  // The full map: half the width of ground it shows (the farm around the origin) and the
  // longer side of its picture in pixels.
  float zoomHalfSize = 110;
  Vector2 zoomCenter;  // x and z of the ground the full map is centred on
  int zoomTextureSize = 1024;
  // Each field's worked share on the full map: a copy of this overlay (an image with a text
  // child) per field of the fields manager.
  Ref<GameObject> coverageTemplate;
  Ref<Component> fieldsManager;  // the level's fields (an IFieldCoverage)
  Ref<Component> _stockManager;  // its warehouses are destinations too (an IMapPlaces)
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
  // Opens the full-screen map of the whole farm (game time holds while it shows) and closes
  // it again; asking for the state the map is already in does nothing.
  void ZoomCamera();
  void ZoomOut();

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  // The map's camera draws only while the map shows (not behind the pause or level panels).
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The map camera's matrices, taken once for all the markers placed in one go (the camera
  // must not move or change its lens while it is in use).
  struct View {
    Matrix4x4 view, projection;
    bool orthographic = true;
    Vector3 Viewport(const Vector3& world) const;  // as Camera::WorldToViewportPoint
  };
  View CameraView() const;
  // Where a viewport point shows on a map area of `area` (its size, asked once a pass: the
  // size walks the interface up to the canvas).
  Vector2 AreaPosition(const Vector3& viewport, const Vector2& area) const;
  static bool InView(const Vector3& viewport);
  void FindTarget();
  void UpdateItems(Transform*& target, const View& view, const Vector2& area);
  void UpdateCoverage();
  void ShowCoverage(bool show);
  Routine FitAreaLater(Ref<GameObject> container);
  Ref<DirectionalArrow> m_arrow;  // looked up once, for the checkpoint when no destination is set
  bool m_arrowLooked = false;
  bool m_chaseLooked = false;     // the chase camera has been looked up (once)
  Ref<vx_VehicleCamera> m_chase;
  std::vector<Ref<GameObject>> m_coverage;  // one overlay per field, made on the first zoom
  float m_timeScaleBeforeZoom = 1;
  bool DrawsThisFrame(const Vector3& followed);
  int m_sinceDraw = 0;
  bool m_drawn = false;  // the picture is drawn and current (false after a resize)
  Vector3 m_drawnAt;
  bool m_fogBeforeZoom = true;
};

class MiniMapItem : public Behaviour {
 public:
  Ref<Transform> Traget;  // whose position the icon follows (its own object when empty)
  int icon = 0;           // index into the map's icon templates
  bool isPlayer = false;
  Ref<RectTransform> ItemTranform;  // the icon once made
  void Start() override;
  // Items that start before the map wakes (the map sits on the driving screen, which shows
  // only after the briefing) wait here; the map takes them in order when it wakes.
  static std::vector<Ref<MiniMapItem>>& Waiting();
};

// Registers MiniMap and MiniMapItem with reflection.
void RegisterMiniMapTypes();

}  // namespace furrow
