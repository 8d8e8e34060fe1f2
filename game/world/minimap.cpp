#include "game/world/minimap.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "game/world/arrows.h"
#include "game/world/vehicle_camera.h"

namespace furrow {

namespace {

constexpr float kIconSize = 40;
constexpr float kIconEase = 8;

// The heading of a direction on the ground, degrees clockwise from +z seen from above.
float HeadingOf(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }

void EaseToIconSize(RectTransform* r) {
  float t = Time::deltaTime() * kIconEase;
  r->sizeDelta = Vector2::Lerp(r->sizeDelta, {kIconSize, kIconSize}, t);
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

void MiniMap::Awake() { instance = Ref<MiniMap>(this); }

void MiniMap::OnDestroy() {
  if (instance.Get() == this) instance = Ref<MiniMap>();
  if (Camera* c = Cam.Get()) Destroy(c->gameObject());
}

void MiniMap::Start() {
  AllTargets = BuildTargets(ExtraTransforms, {});
  if (!Cam.Get()) {
    // The map's own camera: straight down, the world's +z at the top of the picture.
    auto* go = new GameObject("MiniMapCamera");
    Camera* c = go->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = viewHalfSize;
    c->nearClipPlane = 1;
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
  // The scene may leave the first target to the chase camera, which follows the player.
  if (auto* chase = FindObjectOfType<vx_VehicleCamera>())
    if (Transform* t = chase->target.Get()) Target = Ref<Transform>(t);
}

Vector2 MiniMap::AreaPosition(const Vector3& world) const {
  Vector3 v = Cam->WorldToViewportPoint(world);
  return MapPosition({v.x, v.y}, AreaRect->size(), BorderOffScreen);
}

void MiniMap::LateUpdate() {
  if (!Target.Get()) FindTarget();
  Transform* target = Target.Get();
  if (!target || !Cam.Get() || !AreaRect.Get()) return;

  // Without a destination of its own the map shows the checkpoint the world arrow guides to.
  Transform* dest = Target2.Get();
  if (!dest) {
    if (!m_arrow.Get()) m_arrow = Ref<DirectionalArrow>(FindObjectOfType<DirectionalArrow>());
    if (DirectionalArrow* a = m_arrow.Get()) dest = a->target.Get();
  }
  if (Image* marker = DirectionImage.Get())
    if (marker->enabled() != (dest != nullptr)) marker->set_enabled(dest != nullptr);
  if (dest) {
    if (Image* marker = DirectionImage.Get()) {
      float y = HeadingOf(target->position() - dest->position());
      marker->transform()->set_localEulerAngles({0, 0, 180 - y});
      RectTransform* r = marker->rectTransform();
      r->anchoredPosition = AreaPosition(dest->position());
      EaseToIconSize(r);
    }
  }

  for (const Ref<MiniMapItem>& ref : AllItems) {
    MiniMapItem* item = ref.Get();
    if (!item) continue;
    if (item->isPlayer) {
      if (RectTransform* r = item->ItemTranform.Get()) Destroy(r->gameObject());
      item->ItemTranform = Ref<RectTransform>();
      Target = Ref<Transform>(item->transform());
      target = item->transform();
      if (Image* m = TargetImage.Get()) {
        Vector3 e = m->transform()->localEulerAngles();
        m->transform()->set_localEulerAngles({e.x, e.y, -target->eulerAngles().y});
      }
      continue;
    }
    Transform* follows = item->Traget.Get() ? item->Traget.Get() : item->transform();
    if (RectTransform* r = item->ItemTranform.Get()) {
      r->anchoredPosition = AreaPosition(follows->position());
      EaseToIconSize(r);
    } else if (item->icon >= 0 && item->icon < static_cast<int>(icons.size()) && icons[item->icon].Get()) {
      // The icon is a copy of its template under the map area; it is placed from the next frame.
      Image* tmpl = icons[item->icon].Get();
      auto* go = new GameObject(item->gameObject()->name + "Icon");
      auto* r = go->AddComponent<RectTransform>();
      RectTransform* tr = tmpl->rectTransform();
      r->sizeDelta = tr ? tr->sizeDelta : Vector2{kIconSize, kIconSize};
      go->transform()->SetParent(AreaRect->transform(), false);
      auto* img = go->AddComponent<Image>();
      img->sprite = tmpl->sprite;
      img->color = tmpl->color;
      img->raycastTarget = false;
      item->ItemTranform = Ref<RectTransform>(r);
    }
  }

  // The camera follows the player over the ground and never turns, so north stays up.
  Vector3 p = Cam->transform()->position();
  if (!isZoom) Cam->transform()->set_position({target->position().x, p.y, target->position().z});
  if (Image* m = TargetImage.Get()) {
    Vector3 e = m->transform()->localEulerAngles();
    m->transform()->set_localEulerAngles({e.x, e.y, -target->eulerAngles().y});
  }
}

void MiniMapItem::Start() {
  if (MiniMap* map = MiniMap::instance.Get()) map->Register(this);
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
    f.Field("icons", &MiniMap::icons);
    f.Field("mapView", &MiniMap::mapView);
    f.Field("Cam", &MiniMap::Cam);
    f.Field("cameraHeight", &MiniMap::cameraHeight);
    f.Field("viewHalfSize", &MiniMap::viewHalfSize);
    f.Field("textureSize", &MiniMap::textureSize);
    f.Method("SetTarget", &MiniMap::SetTarget);
  });
  Reflect::Component<MiniMapItem>("MiniMapItem", [](auto& f) {
    f.Field("Traget", &MiniMapItem::Traget);
    f.Field("icon", &MiniMapItem::icon);
    f.Field("isPlayer", &MiniMapItem::isPlayer);
  });
}

}  // namespace furrow
