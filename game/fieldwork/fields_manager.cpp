/*
 * Counts worked tiles per field and turns the counts into level progress. Each ploughing, seeding,
 * spraying or harvesting call adds one to that field's counter, updates the progress bar through
 * GameManager and asks for the next checkpoint once the field's tile count is reached. CreateField
 * supplies the tiles, laying a grid from a template when its list is empty. The whole-field
 * methods skip the counters: they change field 0's tiles, recolour the surfaces under plane 0, or
 * both. CreateMesh puts a stored colour overlay on its own mesh.
 */
#include "game/fieldwork/fields_manager.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/fieldwork/main_tile.h"
#include "game/fieldwork/surface_painting.h"
#include "game/flow/game_manager.h"

namespace furrow {

namespace {
// Gives null for an index out of range, an empty reference or an object without CreateField, so
// callers need one null test.
CreateField* FieldAt(const std::vector<Ref<Transform>>& fields, int i) {
  if (i < 0 || i >= static_cast<int>(fields.size())) return nullptr;
  Transform* t = fields[static_cast<size_t>(i)].Get();
  return t ? t->gameObject()->GetComponent<CreateField>() : nullptr;
}

template <class F>
void ForEachTile(CreateField* field, F&& f) {
  if (!field) return;
  for (auto& ref : field->allTiles)
    if (GameObject* go = ref.Get())
      if (auto* tile = go->GetComponent<MainTile>()) f(tile);
}
}  // namespace

// The counters share ActiveFields' indices: incrs is for ploughing, incrs2 for seeding, incrs3 for
// harvesting and incrs4 for spraying.
void FieldsManager::Awake() {
  size_t n = ActiveFields.size();
  incrs.assign(n, 0);
  incrs2.assign(n, 0);
  incrs3.assign(n, 0);
  incrs4.assign(n, 0);
}

int FieldsManager::TileCount(int i) const {
  CreateField* f = FieldAt(ActiveFields, i);
  return f ? static_cast<int>(f->allTiles.size()) : 0;
}

bool FieldsManager::FieldCorners(int i, Vector3 corners[4]) const {
  CreateField* f = FieldAt(ActiveFields, i);
  if (!f) return false;
  // The tiles lie row x column around the field's centre.
  float hx = 0.5f * f->tileSize * static_cast<float>(f->column);
  // With row 2, column 4 and tileSize 2, hx is 4 and hz is 2. That is half a tile beyond the
  // outermost tile centres, so the corners lie on the tiles' outer edges.
  float hz = 0.5f * f->tileSize * static_cast<float>(f->row);
  const Vector3 local[4] = {{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}};
  for (int k = 0; k < 4; ++k) corners[k] = f->transform()->TransformPoint(local[k]);
  return true;
}

float FieldsManager::WorkedShare(int i) const {
  int tiles = TileCount(i);
  // Also turns away a negative i, for which TileCount gives 0, so the loop below checks only the
  // upper bound.
  if (tiles <= 0) return 0;
  int worked = 0;
  for (const std::vector<int>* counts : {&incrs, &incrs2, &incrs3, &incrs4})
    if (i < static_cast<int>(counts->size())) worked = std::max(worked, (*counts)[static_cast<size_t>(i)]);
  return Mathf::Clamp01(static_cast<float>(worked) / static_cast<float>(tiles));
}

// Adds one worked tile without knowing which, so the caller must report a tile once per task. On a
// field of 4 tiles the first three calls return false; the fourth asks for the checkpoint, resets
// the counter to 0 and returns true.
bool FieldsManager::Count(std::vector<int>& counts, int i) {
  // Fields listed after the manager woke get their counters now.
  if (counts.size() < ActiveFields.size()) counts.resize(ActiveFields.size(), 0);
  if (i < 0 || i >= static_cast<int>(counts.size())) return false;
  // Taken only after the resize above, which may move the vector's storage and would leave an
  // earlier reference dangling.
  int& c = counts[static_cast<size_t>(i)];
  int n = TileCount(i);
  GameManager* gm = GameManager::instance.Get();
  c += 1;
  if (gm) gm->UpdateProgressbar(static_cast<float>(c) / static_cast<float>(n - 1));
  if (c > n - 1) {
    if (gm) gm->NextCheckPoint();
    c = 0;
    return true;
  }
  return false;
}

bool FieldsManager::isPloughed(int i) { return Count(incrs, i); }
bool FieldsManager::isSprayed(int i) { return Count(incrs4, i); }
bool FieldsManager::isHarvested(int i) { return Count(incrs3, i); }

void FieldsManager::isSeeded(int i) {
  if (incrs2.size() < ActiveFields.size()) incrs2.resize(ActiveFields.size(), 0);
  if (i < 0 || i >= static_cast<int>(incrs2.size())) return;
  int& c = incrs2[static_cast<size_t>(i)];
  int n = TileCount(i);
  GameManager* gm = GameManager::instance.Get();
  c += 1;
  if (c > n - 1) {
    // The crop takes its time: the player learns when to come back.
    Notification::Note("The field is sown. The crop comes up in about six minutes.");
    if (gm) gm->NextCheckPoint();
    c = 0;
  }
  // Sent after the reset, so the tile that completes the field puts the bar back to 0; Count sends
  // its value before resetting.
  if (gm) gm->UpdateProgressbar(static_cast<float>(c) / static_cast<float>(n - 1));
}

void FieldsManager::FullyGrownField() {
  ForEachTile(FieldAt(ActiveFields, 0), [](MainTile* t) {
    t->FullGrowed();
    t->FullRipped();
  });
}

void FieldsManager::FullyHarvertedField() {
  ForEachTile(FieldAt(ActiveFields, 0), [](MainTile* t) { t->Harvested(); });
  RepaintField(Color(0, 0, 0, 0));
}

void FieldsManager::FullyPloughField() { RepaintField(Color(1, 0, 0, 0)); }
void FieldsManager::FullySeededField() { RepaintField(Color(0, 1, 0, 0)); }

void FieldsManager::RepaintField(const Color& c) {
  if (ActiveFieldsPlanes.empty() || !ActiveFieldsPlanes[0]) return;
  WorkingFieldTexturers.clear();
  for (vx_Surface* s : ActiveFieldsPlanes[0]->gameObject()->GetComponentsInChildren<vx_Surface>(true))
    WorkingFieldTexturers.emplace_back(s);
  for (auto& s : WorkingFieldTexturers)
    if (vx_Surface* surface = s.Get()) surface->ChangeWholeColor(c);
}

// ---------------------------------------------------------------- one field

void CreateField::Awake() {
  // LayTiles appends without clearing, so running it on a field with listed tiles would raise the
  // tile count that completion depends on.
  if (allTiles.empty()) LayTiles();
}

void CreateField::LayTiles() {
  GameObject* t = mainTile.Get();
  if (!t || row < 1 || column < 1) return;
  auto* proto = t->GetComponent<MainTile>();
  // Half of column - 1 spacings, because positions are tile centres: 4 columns at 2 metres start
  // at -3 and run -3, -1, 1, 3.
  float x0 = -0.5f * tileSize * static_cast<float>(column - 1);
  float z0 = -0.5f * tileSize * static_cast<float>(row - 1);
  allTiles.reserve(static_cast<size_t>(row * column));
  for (int r = 0; r < row; ++r)
    for (int c = 0; c < column; ++c) {
      GameObject* tile = Instantiate(t, transform());
      if (!tile) return;
      tile->name = "Tile_" + std::to_string(r) + "_" + std::to_string(c);
      tile->transform()->set_localPosition(
          Vector3(x0 + tileSize * static_cast<float>(c), t->transform()->localPosition().y, z0 + tileSize * static_cast<float>(r)));
      // The row and column suffix keeps the IDs of copies from one template distinct.
      if (auto* mt = tile->GetComponent<MainTile>())
        mt->Tile_ID = (proto ? proto->Tile_ID : std::string("Tile")) + "_" + std::to_string(r) + "_" + std::to_string(c);
      tile->SetActive(true);
      allTiles.emplace_back(tile);
    }
}

bool CreateField::Checkingforhorvestor() const {
  for (auto& ref : allTiles)
    if (GameObject* go = ref.Get())
      if (auto* tile = go->GetComponent<MainTile>(); tile && tile->isRiped) return true;
  return false;
}

void CreateMesh::Start() {
  if (SavedMesh) m_AdditionalVertexStreamMesh = SavedMesh->additionalVertexStreams;
  SetAdditionalVertexStreamsMesh(m_AdditionalVertexStreamMesh);
}

void CreateMesh::SetAdditionalVertexStreamsMesh(std::shared_ptr<Mesh> overlay) {
  m_AdditionalVertexStreamMesh = std::move(overlay);
  // The overlay's colours stand in for the shared mesh's on this renderer only.
  if (!m_AdditionalVertexStreamMesh) return;
  auto* filter = GetComponent<MeshFilter>();
  Mesh* own = filter ? filter->mesh() : nullptr;
  // Colours pair with vertices by index, so an overlay of another size stays in the member but is
  // not applied.
  if (own && m_AdditionalVertexStreamMesh->colors.size() == own->vertices.size())
    own->SetColors(m_AdditionalVertexStreamMesh->colors);
}

void RegisterFieldTypes() {
  // The counters and WorkingFieldTexturers are not registered: Awake and RepaintField rebuild them
  // at run time.
  Reflect::Component<FieldsManager>("FieldsManager", [](auto& f) {
    f.Field("ActiveFields", &FieldsManager::ActiveFields);
    f.Field("ActiveFieldsPlanes", &FieldsManager::ActiveFieldsPlanes);
    f.Field("isFirstField", &FieldsManager::isFirstField);
    f.Field("fieldIndex", &FieldsManager::fieldIndex);
    f.Method("FullyGrownField", &FieldsManager::FullyGrownField);
    f.Method("FullyHarvertedField", &FieldsManager::FullyHarvertedField);
    f.Method("FullyPloughField", &FieldsManager::FullyPloughField);
    f.Method("FullySeededField", &FieldsManager::FullySeededField);
  });
  Reflect::Component<CreateField>("CreateField", [](auto& f) {
    f.Field("mainTile", &CreateField::mainTile);
    f.Field("allTiles", &CreateField::allTiles);
    f.Field("row", &CreateField::row);
    f.Field("column", &CreateField::column);
    f.Field("tileSize", &CreateField::tileSize);
  });
  Reflect::Component<CreateMesh>("CreateMesh", [](auto&) {});
}

}  // namespace furrow
