// The level's fields: per-field counts of worked tiles, the progress bar and the checkpoint
// they drive, the whole-field preparations of later levels, the field component that lists
// (and lays out) its tiles, and the ground's stored colour overlay.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "game/controls/interfaces.h"

namespace furrow {

class Mesh;
class vx_Surface;

class FieldsManager : public Behaviour, public IFieldCoverage {
 public:
  std::vector<Ref<Transform>> ActiveFields;
  std::vector<Ref<Transform>> ActiveFieldsPlanes;
  std::vector<int> incrs, incrs2, incrs3, incrs4;
  bool isFirstField = false;
  std::vector<Ref<vx_Surface>> WorkingFieldTexturers;
  int fieldIndex = 0;

  void Awake() override;

  bool isPloughed(int i);
  void isSeeded(int i);
  bool isSprayed(int i);
  bool isHarvested(int i);
  void FullyGrownField();
  void FullyHarvertedField();
  void FullyPloughField();
  void FullySeededField();

  // Tiles in field i (0 for a field that does not exist).
  int TileCount(int i) const;

  // For the map: the fields, their tiles' corners, and the largest of field i's four
  // counters over its tiles (the task under way; counters reset when a task completes).
  int FieldCount() const override { return static_cast<int>(ActiveFields.size()); }
  bool FieldCorners(int i, Vector3 corners[4]) const override;
  float WorkedShare(int i) const override;

 private:
  bool Count(std::vector<int>& counts, int i);
  void RepaintField(const Color& c);
};

class CreateField : public Behaviour, public ICropField {
 public:
  Ref<GameObject> mainTile;
  std::vector<Ref<GameObject>> allTiles;
  int row = 1;
  int column = 1;
  // Authoring: the spacing of the tiles laid from `mainTile` (metres, centre to centre).
  float tileSize = 2.0f;

  // Lays row x column copies of `mainTile` centred on the field when no tiles are listed.
  void Awake() override;
  void LayTiles();
  bool Checkingforhorvestor() const override;
};

class MeshSaved {
 public:
  std::shared_ptr<Mesh> additionalVertexStreams;
};

class CreateMesh : public Behaviour {
 public:
  std::shared_ptr<Mesh> m_AdditionalVertexStreamMesh;
  std::shared_ptr<MeshSaved> SavedMesh;

  void Start() override;
  void SetAdditionalVertexStreamsMesh(std::shared_ptr<Mesh> mesh);
};

void RegisterFieldTypes();

}  // namespace furrow
