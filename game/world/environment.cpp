/*
 * Switches the farm between its snowy and green looks by rewriting shared materials, active flags
 * and the skybox. The manager applies its look every frame, then passes it to LandscapeOnly::Wear,
 * which acts only on a change. The pieces enrol themselves in a static list as they wake and
 * compare themselves with the look last worn. The settings button stores the new look and hands it
 * to the managers that follow the setting, whose next Update shows it.
 */
#include "game/world/environment.h"

#include <algorithm>

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/text.h"

namespace furrow {

namespace {
// Apply calls this every frame, so SetActive runs only when the state differs. An empty reference
// is passed over.
void Show(const Ref<GameObject>& ref, bool on) {
  GameObject* g = ref.Get();
  if (g && g->activeSelf() != on) g->SetActive(on);
}

// The pieces of one look only, and the look they were last switched to.
std::vector<LandscapeOnly*>& Pieces() {
  static std::vector<LandscapeOnly*> pieces;
  return pieces;
}
// Matches the green look, so when the first Apply is Forest, Wear has nothing to do: Awake has
// already hidden the snow pieces.
vx_EnvirementManager::vx_EName g_worn = vx_EnvirementManager::vx_EName::Forest;

void Dress(Material* m, const std::shared_ptr<Texture>& texture, const Color& color) {
  if (!m) return;
  // A look without its texture keeps what the material had rather than going blank.
  if (texture) m->mainTexture = texture;
  // The colour is set even when the look has no texture, tinting whatever texture stayed.
  m->color = color;
}
}  // namespace

vx_EnvirementManager::vx_EName vx_EnvirementManager::Stored() {
  return Settings().GetString(kSettingKey, "green") == "snowy" ? vx_EName::Snow : vx_EName::Forest;
}

void vx_EnvirementManager::Store(vx_EName look) {
  Settings().SetString(kSettingKey, look == vx_EName::Snow ? "snowy" : "green");
}

void vx_EnvirementManager::Start() {
  // Has to come before Apply, or the first frame would wear the look set on the component.
  if (useStoredLandscape) EnvirementName = Stored();
  Show(SnowFall, false);
  // The sky follows the look (both ways), from the first frame on.
  Apply();
}

void vx_EnvirementManager::Update() { Apply(); }

void vx_EnvirementManager::Apply() {
  const bool snow = EnvirementName == vx_EName::Snow;
  if (snow) {
    Show(SnowFall, true);
    Dress(Road.get(), SnowRoadTexture, SnowRoadColor);
    for (auto& m : OtherRoads) Dress(m.get(), SnowRoadTexture, SnowRoadColor);
    // The roadsides change texture only; their colour is the same in both looks.
    if (RoadSides && SnowTexture) RoadSides->mainTexture = SnowTexture;
    Show(SnowEnvirementEelemets, true);
    Show(ForestEnvirementElements, false);
  } else {
    Dress(Road.get(), ForestRoadTexture, ForestRoadColor);
    for (auto& m : OtherRoads) Dress(m.get(), ForestRoadTexture, ForestRoadColor);
    if (RoadSides && ForestSideTexture) RoadSides->mainTexture = ForestSideTexture;
    Show(ForestEnvirementElements, true);
    Show(SnowFall, false);
    Show(SnowEnvirementEelemets, false);
  }
  LandscapeOnly::Wear(EnvirementName);
  // After the objects: a look's own render settings (fog, light) may have just come in.
  RenderSettings::Current().skybox = snow ? SnowSkyBox : ForestSkyBox;
}

void LandscapeOnly::Awake() {
  Pieces().push_back(this);
  // A hidden piece stays in the list, which is how Wear can find it and switch it on later.
  if (g_worn != look) gameObject()->SetActive(false);
}

void LandscapeOnly::OnDestroy() {
  auto& p = Pieces();
  // A destroyed piece must leave the list, since Wear follows the raw pointers in it.
  p.erase(std::remove(p.begin(), p.end(), this), p.end());
}

void LandscapeOnly::Wear(vx_EnvirementManager::vx_EName now) {
  if (now == g_worn) return;
  g_worn = now;
  for (LandscapeOnly* piece : Pieces()) piece->gameObject()->SetActive(piece->look == now);
}

void LandscapeSetting::OnEnable() { Show(); }

void LandscapeSetting::Next() {
  using E = vx_EnvirementManager::vx_EName;
  // Steps from the stored look, not from a manager's, so the button also works where no manager is
  // present. With nothing stored the look reads as Forest, and the first press gives Snow.
  const E next = vx_EnvirementManager::Stored() == E::Snow ? E::Forest : E::Snow;
  vx_EnvirementManager::Store(next);
  for (vx_EnvirementManager* m : FindObjectsOfType<vx_EnvirementManager>())
    if (m->useStoredLandscape) m->EnvirementName = next;
  Show();
}

void LandscapeSetting::Show() {
  if (Text* t = label.Get())
    t->text = vx_EnvirementManager::Stored() == vx_EnvirementManager::vx_EName::Snow ? "SNOWY" : "GREEN";
}

void StayAboveCamera::LateUpdate() {
  // Offset along the world's up, so tilting the camera does not swing the object aside. Only the
  // position follows; the rotation stays its own.
  if (Camera* c = Camera::main()) transform()->set_position(c->transform()->position() + Vector3::up() * height);
}

void RegisterEnvironmentTypes() {
  using M = vx_EnvirementManager;
  // These numbers must stay equal to the enum's values in the header.
  Reflect::Enum<M::vx_EName>("vx_EnvirementManager.vx_EName", {{"Snow", 0}, {"Forest", 1}});
  Reflect::Component<M>("vx_EnvirementManager", [](auto& f) {
    f.Field("EnvirementName", &M::EnvirementName);
    f.Field("SnowSkyBox", &M::SnowSkyBox);
    f.Field("ForestSkyBox", &M::ForestSkyBox);
    f.Field("RoadSides", &M::RoadSides);
    f.Field("Road", &M::Road);
    f.Field("SnowTexture", &M::SnowTexture);
    f.Field("SnowRoadTexture", &M::SnowRoadTexture);
    f.Field("ForestRoadTexture", &M::ForestRoadTexture);
    f.Field("ForestSideTexture", &M::ForestSideTexture);
    f.Field("SnowEnvirementEelemets", &M::SnowEnvirementEelemets);
    f.Field("SnowFall", &M::SnowFall);
    f.Field("ForestEnvirementElements", &M::ForestEnvirementElements);
    f.Field("OtherRoads", &M::OtherRoads);
    f.Field("SnowRoadColor", &M::SnowRoadColor);
    f.Field("ForestRoadColor", &M::ForestRoadColor);
    f.Field("useStoredLandscape", &M::useStoredLandscape);
  });
  Reflect::Component<LandscapeOnly>("LandscapeOnly", [](auto& f) { f.Field("look", &LandscapeOnly::look); });
  Reflect::Component<LandscapeSetting>("LandscapeSetting", [](auto& f) {
    f.Field("label", &LandscapeSetting::label);
    f.Method("Next", &LandscapeSetting::Next);
  });
  Reflect::Component<StayAboveCamera>("StayAboveCamera",
                                      [](auto& f) { f.Field("height", &StayAboveCamera::height); });
}

}  // namespace furrow
