/*
 * Components add themselves to a shared list when enabled and leave it when disabled or destroyed.
 * Sun searches the lights by intensity, while Current takes the last settings entry. The lists
 * hold plain pointers and own nothing.
 */
#include "engine/render/lighting.h"

#include <algorithm>
#include <vector>

namespace furrow {

namespace {
std::vector<Light*>& Lights() {
  static std::vector<Light*> l;
  return l;
}
std::vector<RenderSettings*>& Settings() {
  static std::vector<RenderSettings*> s;
  return s;
}
}  // namespace

Vector3 Light::direction() const {
  const Transform* t = transform();
  return t ? t->forward() : Vector3{0, -1, 0};
}

void Light::OnEnable() {
  auto& l = Lights();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
// Unlists the light even if it was never disabled, so Sun cannot meet a dangling pointer.
Light::~Light() { OnDisable(); }

void Light::OnDisable() {
  auto& l = Lights();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Light* Light::Sun() {
  Light* best = nullptr;
  // Strict comparison: on equal intensity the earlier-listed light stays.
  for (Light* l : Lights())
    if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

RenderSettings& RenderSettings::Current() {
  auto& s = Settings();
  if (!s.empty()) return *s.back();
  // Shared by all callers, so edits made through Current persist here but don't carry over to
  // settings enabled later.
  static RenderSettings* defaults = new RenderSettings();  // never attached to an object
  return *defaults;
}

void RenderSettings::OnEnable() {
  auto& s = Settings();
  // Re-enabling moves an entry to the back: A, B, then A again gives B, A.
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
}
RenderSettings::~RenderSettings() { OnDisable(); }

void RenderSettings::OnDisable() {
  auto& s = Settings();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

}  // namespace furrow
