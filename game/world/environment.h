// The farm's two looks: green (`Forest`) and snowy (`Snow`). The manager dresses the shared
// road and roadside materials, the sky and the objects that belong to one look only; the
// settings screen's LANDSCAPE button picks the look and stores it under "Landscape".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"

namespace furrow {

class Text;

class vx_EnvirementManager : public Behaviour {
 public:
  enum class vx_EName { Snow = 0, Forest = 1 };

  vx_EName EnvirementName = vx_EName::Snow;
  std::shared_ptr<Material> SnowSkyBox, ForestSkyBox, RoadSides, Road;
  std::shared_ptr<Texture> SnowTexture, SnowRoadTexture, ForestRoadTexture, ForestSideTexture;
  Ref<GameObject> SnowEnvirementEelemets, SnowFall, ForestEnvirementElements;
  // The farm's other road materials (each repeats its texture at its own length); they are
  // dressed as `Road` is.
  std::vector<std::shared_ptr<Material>> OtherRoads;
  Color SnowRoadColor{0.55f, 0.55f, 0.55f, 1};
  Color ForestRoadColor{0.4f, 0.4f, 0.4f, 1};
  // Takes the look from the stored "Landscape" setting when it starts.
  bool useStoredLandscape = false;

  static constexpr const char* kSettingKey = "Landscape";
  // The stored look: "snowy" is Snow, anything else (nothing stored included) is Forest.
  static vx_EName Stored();
  static void Store(vx_EName look);

  void Start() override;
  void Update() override;
  // Dresses the farm in the current look (every frame, so a change shows on the next one).
  void Apply();
};

// A piece of one look only (snow on a tree): shown while the farm wears that look. The
// manager switches every such piece when the look changes, so they cost nothing per frame.
class LandscapeOnly : public Behaviour {
 public:
  vx_EnvirementManager::vx_EName look = vx_EnvirementManager::vx_EName::Snow;
  void Awake() override;
  void OnDestroy() override;
  // Shows the pieces of `now` and hides the others (only when the look has changed).
  static void Wear(vx_EnvirementManager::vx_EName now);
};

// The settings screen's landscape row: one button stepping between GREEN and SNOWY. The
// choice is stored at once and the farm behind the menu changes with it.
class LandscapeSetting : public Behaviour {
 public:
  Ref<Text> label;
  void OnEnable() override;
  void Next();

 private:
  void Show();
};

// Keeps its object `height` metres above the main camera (the falling snow stays around the
// player wherever they drive).
class StayAboveCamera : public Behaviour {
 public:
  float height = 14;
  void LateUpdate() override;
};

// Registers the types above with reflection.
void RegisterEnvironmentTypes();

}  // namespace furrow
