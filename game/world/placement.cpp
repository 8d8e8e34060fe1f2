/*
 * Fills a scene with copies of a template object when its component wakes, either in an even row
 * or at listed points. Both components check the template, cap the number of copies, then hand
 * each one to the same helper, which parents it to the component's own transform. The registration
 * at the end exposes their fields to reflection by name.
 */
#include "game/world/placement.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"

namespace furrow {

namespace {
// More copies than this is a slip of the keyboard (a count with two zeros too many).
constexpr int kMaxCopies = 10000;

void PlaceCopy(GameObject* original, Transform* parent, const Vector3& position, float yaw, float scale) {
  GameObject* copy = Instantiate(original, parent);
  if (!copy) return;
  Transform* t = copy->transform();
  Transform* o = original->transform();
  t->set_localPosition(position);
  // The yaw multiplies from the left, so it turns the copy about the parent's vertical axis after
  // the template's own tilt; swapped, a tilted template would spin about its leaning axis.
  t->set_localRotation(Quaternion::Euler(0, yaw, 0) * o->localRotation());
  t->set_localScale(o->localScale() * scale);
}

bool HasPiece(const Behaviour* who, const Ref<GameObject>& piece) {
  if (piece) return true;
  Log::Warning(who->gameObject()->name + ": nothing to place (no template)");
  return false;
}

size_t CopiesToPlace(const Behaviour* who, long long asked) {
  // A negative count places nothing; it must be caught before the cast to an unsigned size.
  if (asked <= kMaxCopies) return asked < 0 ? 0 : static_cast<size_t>(asked);
  Log::Warning(who->gameObject()->name + ": " + std::to_string(asked) + " copies asked; placing the first " +
               std::to_string(kMaxCopies));
  return kMaxCopies;
}
}  // namespace

void TemplateRow::Awake() {
  if (!HasPiece(this, piece)) return;
  int n = static_cast<int>(CopiesToPlace(this, count));
  for (int k = 0; k < n; ++k) {
    // A skipped index leaves a gap: spacing 2, count 4 and skip {1} give copies at x = 0, 4 and 6.
    if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
    PlaceCopy(piece.Get(), transform(), {spacing * static_cast<float>(k), 0, 0}, 0, 1);
  }
}

void TemplateScatter::Awake() {
  if (!HasPiece(this, piece)) return;
  size_t n = CopiesToPlace(this, static_cast<long long>(points.size()));
  for (size_t i = 0; i < n; ++i) PlaceCopy(piece.Get(), transform(), points[i].position, points[i].yaw, points[i].scale);
}

void RegisterPlacementTypes() {
  Reflect::Record<ScatterPoint>("ScatterPoint", [](auto& f) {
    f.Field("position", &ScatterPoint::position);
    f.Field("yaw", &ScatterPoint::yaw);
    f.Field("scale", &ScatterPoint::scale);
  });
  Reflect::Component<TemplateRow>("TemplateRow", [](auto& f) {
    f.Field("piece", &TemplateRow::piece);
    f.Field("spacing", &TemplateRow::spacing);
    f.Field("count", &TemplateRow::count);
    f.Field("skip", &TemplateRow::skip);
  });
  Reflect::Component<TemplateScatter>("TemplateScatter", [](auto& f) {
    f.Field("piece", &TemplateScatter::piece);
    f.Field("points", &TemplateScatter::points);
  });
}

}  // namespace furrow
