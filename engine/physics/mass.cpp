// Mass distribution of a body: the centre of mass and the inertia per kilogram from its
// colliders, shared by volume.
#include <algorithm>

#include "engine/physics/world_impl.h"

namespace furrow::physics_detail {

void ComputeMassDistribution(BodyRec* b) {
  const Rigidbody& c = *b->comp;
  // Centre of mass: set by code, else the centroid of the solid colliders by volume.
  const std::vector<ColliderRec*>& massSet = b->solids.empty() ? b->triggers : b->solids;
  auto centreOf = [](const ColliderRec* r) {
    return r->kind == ColliderShape::Mesh ? r->localInBody.Apply(r->meshCenter) : r->localInBody.p;
  };
  float totalVolume = 0.0f;
  for (ColliderRec* r : massSet) totalVolume += r->volume;
  if (WorldAccess::ComSet(c)) {
    b->com = Vector3::Scale(WorldAccess::ComValue(c), b->tr->lossyScale());
  } else {
    Vector3 sum;
    for (ColliderRec* r : massSet)
      sum += centreOf(r) * (totalVolume > 0.0f ? r->volume / totalVolume : 1.0f / static_cast<float>(massSet.size()));
    b->com = sum;
  }

  // Inertia per kilogram: each collider's share by volume, moved to the centre of mass.
  float I[3][3] = {};
  for (ColliderRec* r : massSet) {
    float share = totalVolume > 0.0f ? r->volume / totalVolume : 1.0f / static_cast<float>(massSet.size());
    btVector3 li;
    if (r->kind == ColliderShape::Mesh) {
      Vector3 h = r->half;
      li = btVector3(share / 3.0f * (h.y * h.y + h.z * h.z), share / 3.0f * (h.x * h.x + h.z * h.z),
                     share / 3.0f * (h.x * h.x + h.y * h.y));
    } else {
      r->shape->calculateLocalInertia(share, li);
    }
    Vector3 ax[3] = {r->localInBody.q * Vector3::right(), r->localInBody.q * Vector3::up(),
                     r->localInBody.q * Vector3::forward()};
    Vector3 d = centreOf(r) - b->com;
    float d2 = d.SqrMagnitude();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float rot = 0.0f;
        for (int k = 0; k < 3; ++k) rot += ax[k][i] * ax[k][j] * static_cast<float>(li[k]);
        I[i][j] += rot + share * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
      }
  }
  if (massSet.empty()) I[0][0] = I[1][1] = I[2][2] = 0.1f;
  const float kMinInertia = 1e-4f;
  b->unitInertia = {std::max(I[0][0], kMinInertia), std::max(I[1][1], kMinInertia), std::max(I[2][2], kMinInertia)};
}

}  // namespace furrow::physics_detail
