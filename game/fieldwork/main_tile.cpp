/*
 * A tile moves through its crop cycle by flags: ploughing clears it, seeding starts a delayed
 * planting, Update stretches the plant until it is grown and then tints it towards ripe, and
 * harvesting clears it again and leaves stubble. Temp holds the visual now standing on the tile,
 * and growth and ripening wait while it is empty. Ploughing, seeding, spraying and harvesting
 * report to the FieldsManager under ParentID. FullGrowed and FullRipped, in that order, jump
 * straight to the later stages.
 */
#include "game/fieldwork/main_tile.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/sprite_renderer.h"
#include "game/fieldwork/fields_manager.h"
#include "game/persistence/data_handler.h"

namespace furrow {

namespace {
const Color kRipe{1.0f, 0.92f, 0.016f, 1.0f};  // yellow

// Takes the zero-based PlantIndex and not the PlantsName value, which is one higher: Rice is 2 as
// a PlantsName and 1 here. Other numbers count as Wheat.
furrow::ProductNames ProductOf(int plantIndex) {
  switch (plantIndex) {
    case 1: return furrow::ProductNames::Rice;
    case 2: return furrow::ProductNames::Corn;
    default: return furrow::ProductNames::Wheat;
  }
}

// Reaches the direct children that have a SpriteRenderer; the visual's own renderer and deeper
// levels keep their colour. tint receives the present colour, so it can blend from it or ignore
// it.
void TintChildren(GameObject* visual, const std::function<Color(const Color&)>& tint) {
  if (!visual) return;
  for (Transform* c : visual->transform()->Children())
    if (auto* s = c->gameObject()->GetComponent<SpriteRenderer>()) s->color = tint(s->color);
}
}  // namespace

GameObject* MainTile::MakeVisual(const std::vector<Ref<GameObject>>& templates) {
  // PlantIndex picks from whichever list is passed, so plants and stubble must be listed in the
  // same crop order. An index outside the list or an empty entry gives null, and the tile then
  // stands bare. The caller has to keep the result in Temp, or nothing can remove it later.
  if (PlantIndex < 0 || PlantIndex >= static_cast<int>(templates.size())) return nullptr;
  GameObject* t = templates[static_cast<size_t>(PlantIndex)].Get();
  if (!t) return nullptr;
  GameObject* v = Instantiate(t, transform());
  if (v) v->SetActive(true);
  return v;
}

void MainTile::Update() {
  // In the frame in which Growth clears isSeeded and sets isGrow, Riping already runs as well.
  if (isSeeded) Growth();
  if (isGrow) Riping();
}

void MainTile::Growth() {
  GameObject* v = Temp.Get();
  // For the planting delay the tile is seeded but has no plant, so growth starts when Planting
  // fills Temp.
  if (!v) return;
  Vector3 s = v->transform()->localScale();
  if (s.y < 6.1f) {
    // GrowthTim is the seconds needed to gain 6 units of height. With the default 10 that is 0.6
    // per second, so a plant starting at 0.1 reaches the 6.1 limit after about ten seconds.
    s.y += Time::deltaTime() * 6.0f / GrowthTim;
    v->transform()->set_localScale(s);
  } else {
    isSeeded = false;
    isGrow = true;
  }
}

// Each pass blends the colours the sprites have now, not their first ones, so the tint builds up
// from frame to frame. isRiped is set on the first pass with a plant standing, so the crop can be
// harvested while it is still turning yellow.
void MainTile::Riping() {
  GameObject* v = Temp.Get();
  if (!v) return;
  if (steps != 1.0f) steps += Time::deltaTime() * 0.01f;
  float k = Mathf::Clamp01(steps);
  TintChildren(v, [k](const Color& c) { return Color::Lerp(c, kRipe, k); });
  isRiped = true;
}

// A tile that is already ploughed is refused, with a warning if a crop stands on it. Otherwise
// reset runs before isPlough is set, because reset clears that flag along with the rest. The
// result is the manager's answer, or false without a manager.
bool MainTile::Ploughing() {
  if (isPlough) {
    if (isSeeded) Notification::Note("<color=red>Plants are seeded.cuttivating destroying</color>");
    else if (isGrow || isRiped) Notification::Note("<color=red>destroying already grown feild</color>");
    return false;
  }
  reset();
  isHarvested = false;
  isPlough = true;
  FieldsManager* m = Manager.Get();
  return m ? m->isPloughed(ParentID) : false;
}

void MainTile::Seeding(PlantsName i) {
  if (isSeeded) return;
  int v = static_cast<int>(i);
  // Crop values 1 to 3 become indexes 0 to 2, so Corn, 3, picks entry 2. A value outside that
  // range, such as the seeder's initial 0, leaves the tile's own crop as it was.
  if (v >= 1 && v <= 3) {
    PlantIndex = v - 1;
    ProductNames = ProductOf(PlantIndex);
  }
  // Stubble from the last harvest goes now. The reference is emptied as well, so that Growth finds
  // nothing to stretch until the new plant is up.
  if (GameObject* t = Temp.Get()) Object::Destroy(t);
  Temp = Ref<GameObject>();
  Invoke([this] { Planting(); }, kPlantingDelay);
  // Set at once and not when the plant appears, so a second pass during the delay cannot queue
  // another planting.
  isSeeded = true;
  isRiped = false;
  if (FieldsManager* m = Manager.Get()) m->isSeeded(ParentID);
}

void MainTile::Planting() { Temp = Ref<GameObject>(MakeVisual(PlantsType)); }
void MainTile::Trash() { Temp = Ref<GameObject>(MakeVisual(thrashObjects)); }
void MainTile::Harvested() { Temp = Ref<GameObject>(MakeVisual(thrashObjects)); }

// A repeated spraying returns before the manager is told, so the manager does not hear of the same
// tile twice.
bool MainTile::Sprayinging() {
  if (isSpray) return false;
  isSpray = true;
  FieldsManager* m = Manager.Get();
  return m ? m->isSprayed(ParentID) : false;
}

// Only a ripe tile is harvested. reset also clears isPlough, so the field can be ploughed anew,
// and isHarvested is set after it. The stubble follows a second later through Trash.
bool MainTile::Harvesting() {
  if (!isRiped) return false;
  reset();
  isHarvested = true;
  Invoke([this] { Trash(); }, 1.0f);
  FieldsManager* m = Manager.Get();
  return m ? m->isHarvested(ParentID) : false;
}

void MainTile::reset() {
  if (GameObject* t = Temp.Get()) Object::Destroy(t);
  Temp = Ref<GameObject>();
  isPlough = isSeeded = isGrow = isRiped = false;
}

// Adds the same 6 units that Growth would have added over time, and sets the flags as Growth does
// at its end. A missing plant template still leaves the tile marked as grown.
void MainTile::FullGrowed() {
  GameObject* v = MakeVisual(PlantsType);
  Temp = Ref<GameObject>(v);
  if (v) {
    Vector3 s = v->transform()->localScale();
    s.y += 6.0f;
    v->transform()->set_localScale(s);
  }
  if (PlantIndex >= 0 && PlantIndex <= 2) ProductNames = ProductOf(PlantIndex);
  isSeeded = false;
  isGrow = true;
}

// Needs the plant that FullGrowed made. Clearing isGrow stops Riping, which has nothing left to
// blend.
void MainTile::FullRipped() {
  TintChildren(Temp.Get(), [](const Color&) { return kRipe; });
  isGrow = false;
  isRiped = true;
}

void MainTile::savingData() {
  MaintileData d;
  d.isSeeded = isSeeded;
  d.isPlough = isPlough;
  d.isGrow = isGrow;
  d.isRiped = isRiped;
  d.isHarvested = isHarvested;
  d.PlantIndex = PlantIndex;
  d.ProductNames = static_cast<int>(ProductNames);
  if (GameObject* v = Temp.Get()) {
    // Height and colour are read off the standing visual, the colour from its first child alone.
    // With no visual they keep the record's zeros.
    d.PlantGrowth = v->transform()->localScale().y;
    if (Transform* first = v->transform()->GetChild(0))
      if (auto* s = first->gameObject()->GetComponent<SpriteRenderer>()) d.PlantColor = s->color;
  }
  savedTile = d;
  // dataName is the key for the next save and is shared, so it has to be set right before Save or
  // the tile is stored under another name.
  DataHandler::dataName = Tile_ID;
  DataHandler::Save(d);
}

void RegisterTileTypes() {
  // Scenes write the crop by name; the numbers have to stay equal to the PlantsName values.
  Reflect::Enum<MainTile::PlantsName>("MainTile.PlantsName", {{"Wheat", 1}, {"Rice", 2}, {"Corn", 3}});
  Reflect::Record<MainTile::MaintileData>("MainTile.MaintileData", [](auto& f) {
    using D = MainTile::MaintileData;
    f.Field("PlantIndex", &D::PlantIndex);
    f.Field("isPlough", &D::isPlough);
    f.Field("isSeeded", &D::isSeeded);
    f.Field("isGrow", &D::isGrow);
    f.Field("isRiped", &D::isRiped);
    f.Field("isHarvested", &D::isHarvested);
    f.Field("PlantGrowth", &D::PlantGrowth);
    f.Field("PlantColor", &D::PlantColor);
    f.Field("ProductNames", &D::ProductNames);
  });
  Reflect::Component<MainTile>("MainTile", [](auto& f) {
    f.Field("Tile_ID", &MainTile::Tile_ID);
    f.Field("PlantsType", &MainTile::PlantsType);
    f.Field("thrashObjects", &MainTile::thrashObjects);
    f.Field("PlantIndex", &MainTile::PlantIndex);
    f.Field("ParentID", &MainTile::ParentID);
    f.Field("GrowthTim", &MainTile::GrowthTim);
    f.Field("Manager", &MainTile::Manager);
    f.Method("Planting", &MainTile::Planting);
    f.Method("Trash", &MainTile::Trash);
  });
}

}  // namespace furrow
