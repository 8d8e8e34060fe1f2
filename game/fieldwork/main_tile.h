// One square patch of a field and its crop cycle: ploughed, seeded, growing, ripe, harvested,
// sprayed, the crop kind and the visual standing on it (a plant or the stubble).
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/controls/interfaces.h"
#include "game/flow/notification.h"

namespace furrow {

class FieldsManager;

class MainTile : public Behaviour, public ICropTile {
 public:
  enum class PlantsName { Wheat = 1, Rice = 2, Corn = 3 };

  struct MaintileData {
    static constexpr bool kIsRecord = true;
    int PlantIndex = 0;
    bool isPlough = false, isSeeded = false, isGrow = false, isRiped = false, isHarvested = false;
    float PlantGrowth = 0;
    Color PlantColor{0, 0, 0, 0};
    int ProductNames = 0;
  };

  std::string Tile_ID;
  std::vector<Ref<GameObject>> PlantsType;
  std::vector<Ref<GameObject>> thrashObjects;
  int PlantIndex = 0;
  int ParentID = 0;
  bool isPlough = false;
  bool isSeeded = false;
  bool isGrow = false;
  bool isRiped = false;
  bool isHarvested = false;
  bool isSpray = false;
  float GrowthTim = 10;
  float steps = 0;
  Ref<GameObject> Temp;
  Ref<FieldsManager> Manager;
  furrow::ProductNames ProductNames = furrow::ProductNames::Wheat;
  MaintileData savedTile;

  // The seconds a seeded tile waits before its plant comes up.
  static constexpr float kPlantingDelay = 360.0f;

  void Update() override;

  bool Ploughing();
  void Seeding(PlantsName i);
  bool Sprayinging();
  bool Harvesting() override;
  bool IsRipe() const override { return isRiped; }
  furrow::ProductNames Crop() const override { return ProductNames; }
  void FullGrowed();
  void FullRipped();
  void Harvested();
  void Planting();
  void Trash();
  void reset();
  void savingData();
  void Growth();
  void Riping();

 private:
  GameObject* MakeVisual(const std::vector<Ref<GameObject>>& templates);
};

void RegisterTileTypes();

}  // namespace furrow
