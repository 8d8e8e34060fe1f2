#include "game/world/minimap.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/templates.h"
#include "engine/render/lighting.h"
#include "engine/ui/text.h"
#include "game/controls/interfaces.h"
#include "game/world/arrows.h"
#include "game/world/vehicle_camera.h"

namespace furrow {

namespace {

constexpr float kIconSize = 40;
constexpr float kIconEase = 8;
// The full map: the camera over the farm's centre, high above everything, and how long the
// interface gets to lay out the new container before the map area takes its size.
constexpr float kZoomHeight = 430;
constexpr float kZoomFarClip = 450;
constexpr float kZoomDrop = 370;
constexpr float kFitDelay = 0.1f;
constexpr float kNearClip = 1;

// The heading of a direction on the ground, degrees clockwise from +z seen from above.
float HeadingOf(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }

// Markers ease on real time: they keep growing while the full map holds game time.
void EaseToIconSize(RectTransform* r) {
  float t = Time::unscaledDeltaTime() * kIconEase;
  r->sizeDelta = Vector2::Lerp(r->sizeDelta, {kIconSize, kIconSize}, t);
}

// An implement or trailer on a vehicle's hitch rides under the player's marker; its icon
// shows only while it waits to be picked up.
bool Hitched(GameObject* go) {
  auto* h = go->GetComponent<IHitchable>();
  return h && h->IsHitched();
}

CommonDelgate* BackSlot() {
  ILevelControls* level = ILevelControls::Current();
  return level ? level->BackAction() : nullptr;
}

void SetActive(GameObject* go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

// The coverage colour: orange for untouched ground through yellow to green when done.
Color CoverageColor(float share) {
  const Color none{0.95f, 0.42f, 0.12f, 0.42f}, half{0.98f, 0.8f, 0.2f, 0.42f}, done{0.3f, 0.82f, 0.3f, 0.45f};
  return share < 0.5f ? Color::Lerp(none, half, share * 2) : Color::Lerp(half, done, share * 2 - 1);
}

}  // namespace

std::map<std::string, Ref<Transform>> MiniMap::BuildTargets(
    const std::vector<Ref<Transform>>& extra,
    const std::vector<std::pair<std::string, Ref<Transform>>>& warehouses) {
  std::map<std::string, Ref<Transform>> table;
  auto add = [&table](const std::string& name, const Ref<Transform>& place) {
    if (!place.Get()) return;
    if (!table.emplace(name, place).second)
      Log::Error("minimap: the destination \"" + name + "\" is given twice; the first one is kept");
  };
  auto fixed = [&extra](size_t i) { return i < extra.size() ? extra[i] : Ref<Transform>(); };
  add("Home", fixed(0));
  for (const auto& w : warehouses) add(w.first, w.second);
  add("Home Gas Station", fixed(1));
  add("City Gas Station", fixed(2));
  add("Shop", fixed(3));
  return table;
}

std::string MiniMap::DestinationKey(const std::string& request) {
  static const std::map<std::string, std::string> kKeys = {
      {"HomePump", "Home Gas Station"}, {"Pump", "City Gas Station"}, {"Silo", "Home"},
      {"Station", "Railway Station"},   {"DairyFarm", "DairyForm"},   {"Shop", "Shop"},
      {"WindFactory", "WindFactory"},   {"OilFactory", "OilFactory"}, {"Inn", "Inn"},
  };
  auto it = kKeys.find(request);
  return it == kKeys.end() ? std::string() : it->second;
}

Vector2 MiniMap::MapPosition(Vector2 viewport, Vector2 size, float border) {
  float hx = size.x / 2, hy = size.y / 2;
  float x = viewport.x * size.x - hx, y = viewport.y * size.y - hy;
  // A point behind a top-down camera cannot occur; a NaN from a broken transform stays centred.
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  return {Mathf::Clamp(x, -(hx - border), hx - border), Mathf::Clamp(y, -(hy - border), hy - border)};
}

void MiniMap::SetTarget(const std::string& targetName) {
  std::string key = DestinationKey(targetName);
  if (key.empty()) return;
  auto it = AllTargets.find(key);
  if (it == AllTargets.end() || !it->second.Get()) return;  // a place this farm does not have
  Target2 = it->second;
}

void MiniMap::Register(MiniMapItem* item) { AllItems.push_back(Ref<MiniMapItem>(item)); }

void MiniMap::Awake() {
  instance = Ref<MiniMap>(this);
  auto& waiting = MiniMapItem::Waiting();
  for (const Ref<MiniMapItem>& item : waiting)
    if (MiniMapItem* i = item.Get()) Register(i);
  waiting.clear();
}

void MiniMap::OnEnable() {
  if (Camera* c = Cam.Get()) c->set_enabled(true);
  m_drawn = false;  // the farm has moved on while the map was hidden
}

void MiniMap::OnDisable() {
  if (Camera* c = Cam.Get()) c->set_enabled(false);
}

void MiniMap::OnDestroy() {
  if (isZoom) ZoomOut();  // game time and fog as they were
  if (instance.Get() == this) instance = Ref<MiniMap>();
  if (Camera* c = Cam.Get()) Destroy(c->gameObject());
}

void MiniMap::Start() {
  std::vector<std::pair<std::string, Ref<Transform>>> warehouses;
  if (auto* market = dynamic_cast<IMapPlaces*>(_stockManager.Get())) warehouses = market->MapPlaces();
  AllTargets = BuildTargets(ExtraTransforms, warehouses);
  if (!Cam.Get()) {
    // The map's own camera: straight down, the world's +z at the top of the picture.
    auto* go = new GameObject("MiniMapCamera");
    Camera* c = go->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = viewHalfSize;
    c->nearClipPlane = kNearClip;
    c->farClipPlane = 150;
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = Color(0.36f, 0.52f, 0.28f, 1);
    c->depth = -10;
    int side = textureSize < 16 ? 16 : (textureSize > 2048 ? 2048 : textureSize);
    c->targetTexture = std::make_shared<RenderTexture>(side, side);
    go->transform()->set_rotation(Quaternion::Euler(90, 0, 0));
    go->transform()->set_position({0, cameraHeight, 0});
    Cam = Ref<Camera>(c);
  }
  if (RawImage* view = mapView.Get()) view->texture = Cam->targetTexture;
}

void MiniMap::FindTarget() {
  // The scene may leave the first target to the chase camera, which follows the player;
  // the camera is looked up once, its target read until it has one.
  if (!m_chaseLooked) {
    m_chaseLooked = true;
    m_chase = Ref<vx_VehicleCamera>(FindObjectOfType<vx_VehicleCamera>());
  }
  if (vx_VehicleCamera* chase = m_chase.Get())
    if (Transform* t = chase->target.Get()) Target = Ref<Transform>(t);
}

MiniMap::View MiniMap::CameraView() const {
  return View{Cam->worldToCameraMatrix(), Cam->projectionMatrix(), Cam->orthographic};
}

Vector3 MiniMap::View::Viewport(const Vector3& world) const {
  Vector3 v = view.MultiplyPoint3x4(world);
  Vector4 c = projection * Vector4{v.x, v.y, v.z, 1};
  float w = orthographic ? 1.0f : c.w;
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

Vector2 MiniMap::AreaPosition(const Vector3& v, const Vector2& area) const {
  return MapPosition({v.x, v.y}, area, BorderOffScreen);
}

bool MiniMap::InView(const Vector3& v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; }

void MiniMap::LateUpdate() {
  if (!Target.Get()) FindTarget();
  Transform* target = Target.Get();
  if (!target || !Cam.Get() || !AreaRect.Get()) return;
  const Vector2 area = AreaRect->size();
  const View view = CameraView();  // before the camera follows the player below

  // Without a destination of its own the map shows the checkpoint the world arrow guides to.
  Transform* dest = Target2.Get();
  if (!dest) {
    if (!m_arrowLooked) {
      m_arrowLooked = true;
      m_arrow = Ref<DirectionalArrow>(FindObjectOfType<DirectionalArrow>());
    }
    if (DirectionalArrow* a = m_arrow.Get()) dest = a->target.Get();
  }
  if (Image* marker = DirectionImage.Get())
    if (marker->enabled() != (dest != nullptr)) marker->set_enabled(dest != nullptr);
  if (dest) {
    if (Image* marker = DirectionImage.Get()) {
      float y = HeadingOf(target->position() - dest->position());
      marker->transform()->set_localEulerAngles({0, 0, 180 - y});
      RectTransform* r = marker->rectTransform();
      r->anchoredPosition = AreaPosition(view.Viewport(dest->position()), area);
      EaseToIconSize(r);
    }
  }

  UpdateItems(target, view, area);

  // The camera follows the player over the ground and never turns, so north stays up. It
  // moves only on the frames it draws, so the picture and the markers agree.
  bool draws = isZoom || DrawsThisFrame(target->position());
  if (Cam->enabled() != draws) Cam->set_enabled(draws);
  Vector3 p = Cam->transform()->position();
  if (!isZoom && draws) Cam->transform()->set_position({target->position().x, p.y, target->position().z});
  if (Image* m = TargetImage.Get()) {
    Vector3 e = m->transform()->localEulerAngles();
    m->transform()->set_localEulerAngles({e.x, e.y, -target->eulerAngles().y});
    // The full map shows where the player is; the small one keeps them at its centre.
    // (The full map's camera stays where it is, so the view taken above still holds.)
    m->rectTransform()->anchoredPosition = isZoom ? AreaPosition(view.Viewport(target->position()), area) : Vector2{0, 0};
  }
  if (isZoom) UpdateCoverage();
}

bool MiniMap::DrawsThisFrame(const Vector3& followed) {
  ++m_sinceDraw;
  if (m_drawn) {
    if (m_sinceDraw < drawEvery) return false;
    int side = Cam->targetTexture ? std::max(16, Cam->targetTexture->height()) : 256;
    float texel = 2 * viewHalfSize / static_cast<float>(side);
    float dx = followed.x - m_drawnAt.x, dz = followed.z - m_drawnAt.z;
    if (dx * dx + dz * dz < texel * texel && m_sinceDraw < refreshEvery) return false;
  }
  m_sinceDraw = 0;
  m_drawn = true;
  m_drawnAt = followed;
  return true;
}

void MiniMap::UpdateItems(Transform*& target, const View& view, const Vector2& area) {
  for (const Ref<MiniMapItem>& ref : AllItems) {
    MiniMapItem* item = ref.Get();
    if (!item) continue;
    if (item->isPlayer) {
      // The player's own item: no icon, it is what the map follows (the marker turns below).
      if (RectTransform* r = item->ItemTranform.Get()) Destroy(r->gameObject());
      item->ItemTranform = Ref<RectTransform>();
      Target = Ref<Transform>(item->transform());
      target = item->transform();
      continue;
    }
    Transform* follows = item->Traget.Get() ? item->Traget.Get() : item->transform();
    if (RectTransform* r = item->ItemTranform.Get()) {
      // Icons of things off the small map are left out (only the destination keeps to the
      // edge), as are those of implements riding on a hitch.
      const Vector3 v = view.Viewport(follows->position());
      bool shown = item->gameObject()->activeInHierarchy() && !Hitched(item->gameObject()) && (isZoom || InView(v));
      SetActive(r->gameObject(), shown);
      r->anchoredPosition = AreaPosition(v, area);
      EaseToIconSize(r);
    } else if (item->icon >= 0 && item->icon < static_cast<int>(icons.size()) && icons[item->icon].Get()) {
      // The icon is a copy of its template under the map area, drawn under the markers; it
      // is placed from the next frame.
      Image* tmpl = icons[item->icon].Get();
      auto* go = new GameObject(item->gameObject()->name + "Icon");
      auto* r = go->AddComponent<RectTransform>();
      RectTransform* tr = tmpl->rectTransform();
      r->sizeDelta = tr ? tr->sizeDelta : Vector2{kIconSize, kIconSize};
      go->transform()->SetParent(AreaRect->transform(), false);
      if (Image* below = DirectionImage.Get())
        if (below->transform()->parent() == AreaRect->transform())
          go->transform()->SetSiblingIndex(below->transform()->GetSiblingIndex());
      auto* img = go->AddComponent<Image>();
      img->sprite = tmpl->sprite;
      img->color = tmpl->color;
      img->raycastTarget = false;
      item->ItemTranform = Ref<RectTransform>(r);
    }
  }
}

void MiniMap::ZoomCamera() {
  if (isZoom) return;
  Camera* cam = Cam.Get();
  GameObject* panel = ZoomPanel.Get();
  RectTransform* area = AreaRect.Get();
  Transform* holder = panel && panel->transform()->GetChild(0) ? panel->transform()->GetChild(0)->GetChild(0) : nullptr;
  if (!cam || !area || !holder) {
    Log::Warning("minimap: the full map needs its camera, map area and full-screen panel");
    return;
  }
  isZoom = true;
  cam->transform()->set_position({zoomCenter.x, kZoomHeight, zoomCenter.y});
  cam->farClipPlane = kZoomFarClip;
  cam->orthographicSize = zoomHalfSize;
  SetActive(panel, true);
  m_fogBeforeZoom = RenderSettings::Current().fog;
  RenderSettings::Current().fog = false;
  // Game time holds while the whole farm shows: the countdown and the vehicle wait for the
  // player, as behind the pause panel.
  m_timeScaleBeforeZoom = Time::timeScale();
  Time::set_timeScale(0);

  area->transform()->SetParent(holder, false);
  StartCoroutine(FitAreaLater(Ref<GameObject>(holder->gameObject())));
  ShowCoverage(true);
  if (CommonDelgate* back = BackSlot()) *back = Bind<void()>(this, &MiniMap::ZoomOut);
}

void MiniMap::ZoomOut() {
  if (!isZoom) return;
  isZoom = false;
  RenderSettings::Current().fog = m_fogBeforeZoom;
  Camera* cam = Cam.Get();
  if (cam) {
    Vector3 p = cam->transform()->position();
    cam->transform()->set_position({p.x, p.y - kZoomDrop, p.z});
    cam->farClipPlane = 150;
    cam->orthographicSize = viewHalfSize;
  }
  SetActive(ZoomPanel.Get(), false);
  // Game time runs on as before, unless something else has set it meanwhile.
  if (Time::timeScale() == 0) Time::set_timeScale(m_timeScaleBeforeZoom);

  ShowCoverage(false);
  if (RectTransform* area = AreaRect.Get())
    if (GameObject* small = ZoomOutPanel.Get()) {
      area->transform()->SetParent(small->transform(), false);
      StartCoroutine(FitAreaLater(ZoomOutPanel));
    }
  if (CommonDelgate* back = BackSlot()) back->Clear();
}

Routine MiniMap::FitAreaLater(Ref<GameObject> container) {
  // Real time: the full map holds game time.
  co_await WaitForSecondsRealtime(kFitDelay);
  RectTransform* area = AreaRect.Get();
  GameObject* box = container.Get();
  if (!area || !box || area->transform()->parent() != box->transform()) co_return;
  auto* boxRect = box->GetComponent<RectTransform>();
  if (!boxRect) co_return;
  Vector2 size = boxRect->size();
  area->anchorMin = area->anchorMax = {0.5f, 0.5f};
  area->sizeDelta = size;
  area->anchoredPosition = {0, 0};
  // The picture takes the container's shape: square on the driving screen, the screen's
  // shape on the full map, sharp at its size there.
  if (Camera* cam = Cam.Get(); cam && cam->targetTexture && size.x > 0 && size.y > 0) {
    int side = isZoom ? zoomTextureSize : textureSize;
    side = side < 16 ? 16 : (side > 2048 ? 2048 : side);
    int w = side, h = side;
    if (size.x >= size.y) h = std::max(16, static_cast<int>(std::lround(side * size.y / size.x)));
    else w = std::max(16, static_cast<int>(std::lround(side * size.x / size.y)));
    if (cam->targetTexture->width() != w || cam->targetTexture->height() != h) {
      cam->targetTexture->Resize(w, h);
      m_drawn = false;  // drawn again at once
    }
    // The view's half height: the full map fits the farm's width on its shorter side.
    if (isZoom) cam->orthographicSize = size.x >= size.y ? zoomHalfSize : zoomHalfSize * size.y / size.x;
  }
}

void MiniMap::ShowCoverage(bool show) {
  if (show && m_coverage.empty()) {
    GameObject* tmpl = coverageTemplate.Get();
    auto* fields = dynamic_cast<IFieldCoverage*>(fieldsManager.Get());
    if (tmpl && fields && AreaRect.Get()) {
      // Over the picture, under the icons and markers.
      int at = mapView.Get() && mapView->transform()->parent() == AreaRect->transform()
                   ? mapView->transform()->GetSiblingIndex() + 1
                   : 0;
      for (int i = 0; i < fields->FieldCount(); ++i) {
        GameObject* overlay = Instantiate(tmpl, AreaRect->transform());
        overlay->name = "FieldCoverage" + std::to_string(i + 1);
        overlay->transform()->SetSiblingIndex(at + i);
        m_coverage.emplace_back(overlay);
      }
    }
  }
  for (const Ref<GameObject>& o : m_coverage) SetActive(o.Get(), show);
  if (show) UpdateCoverage();
}

void MiniMap::UpdateCoverage() {
  auto* fields = dynamic_cast<IFieldCoverage*>(fieldsManager.Get());
  if (!fields || !Cam.Get() || !AreaRect.Get()) return;
  const Vector2 area = AreaRect->size();
  const View view = CameraView();
  for (size_t i = 0; i < m_coverage.size(); ++i) {
    GameObject* overlay = m_coverage[i].Get();
    auto* r = overlay ? overlay->GetComponent<RectTransform>() : nullptr;
    Vector3 corners[4];
    if (!r || !fields->FieldCorners(static_cast<int>(i), corners)) continue;
    // Over the field's tiles: the box around their corners on the map.
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vector3& corner : corners) {
      Vector2 c = AreaPosition(view.Viewport(corner), area);
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    r->anchorMin = r->anchorMax = {0.5f, 0.5f};
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = (lo + hi) * 0.5f;
    r->sizeDelta = hi - lo;
    float share = fields->WorkedShare(static_cast<int>(i));
    if (auto* img = overlay->GetComponent<Image>()) img->color = CoverageColor(share);
    if (auto* text = overlay->GetComponentInChildren<Text>(true)) {
      // Whole percent, rounded down: 100% only once every tile is worked.
      int percent = static_cast<int>(std::floor(share * 100 + 1e-4f));
      text->text = "FIELD " + std::to_string(i + 1) + "  " + std::to_string(percent) + "%";
    }
  }
}

void MiniMapItem::Start() {
  if (MiniMap* map = MiniMap::instance.Get()) map->Register(this);
  else Waiting().emplace_back(this);
}

std::vector<Ref<MiniMapItem>>& MiniMapItem::Waiting() {
  static std::vector<Ref<MiniMapItem>> s_waiting;
  return s_waiting;
}

void RegisterMiniMapTypes() {
  Reflect::Component<MiniMap>("MiniMap", [](auto& f) {
    f.Field("Target", &MiniMap::Target);
    f.Field("Target2", &MiniMap::Target2);
    f.Field("ExtraTransforms", &MiniMap::ExtraTransforms);
    f.Field("TargetImage", &MiniMap::TargetImage);
    f.Field("DirectionImage", &MiniMap::DirectionImage);
    f.Field("AreaRect", &MiniMap::AreaRect);
    f.Field("BorderOffScreen", &MiniMap::BorderOffScreen);
    f.Field("ZoomOutPanel", &MiniMap::ZoomOutPanel);
    f.Field("ZoomPanel", &MiniMap::ZoomPanel);
    f.Field("zoomHalfSize", &MiniMap::zoomHalfSize);
    f.Field("zoomCenter", &MiniMap::zoomCenter);
    f.Field("zoomTextureSize", &MiniMap::zoomTextureSize);
    f.Field("coverageTemplate", &MiniMap::coverageTemplate);
    f.Field("fieldsManager", &MiniMap::fieldsManager);
    f.Field("_stockManager", &MiniMap::_stockManager);
    f.Field("icons", &MiniMap::icons);
    f.Field("mapView", &MiniMap::mapView);
    f.Field("Cam", &MiniMap::Cam);
    f.Field("cameraHeight", &MiniMap::cameraHeight);
    f.Field("viewHalfSize", &MiniMap::viewHalfSize);
    f.Field("textureSize", &MiniMap::textureSize);
    f.Field("drawEvery", &MiniMap::drawEvery);
    f.Field("refreshEvery", &MiniMap::refreshEvery);
    f.Method("SetTarget", &MiniMap::SetTarget);
    f.Method("ZoomCamera", &MiniMap::ZoomCamera);
    f.Method("ZoomOut", &MiniMap::ZoomOut);
  });
  Reflect::Component<MiniMapItem>("MiniMapItem", [](auto& f) {
    f.Field("Traget", &MiniMapItem::Traget);
    f.Field("icon", &MiniMapItem::icon);
    f.Field("isPlayer", &MiniMapItem::isPlayer);
  });
}

}  // namespace furrow
