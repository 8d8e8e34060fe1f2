/*
 * Turns arrows to face a target each frame, and hides the world arrow's model where it would be in
 * the way. SetTarget places the single world arrow, then Update aims it and measures how near the
 * vehicles and the main camera are. The vehicle list is kept between frames, so its entries can
 * outlive their objects and are checked again before use.
 */
#include "game/world/arrows.h"

#include "engine/reflect/registry.h"
#include "engine/render/camera.h"

namespace furrow {

void DirectionalArrow::SetTarget(Transform* _target, bool _isAnimate) {
  DirectionalArrow* a = Instance();
  a->target = Ref<Transform>(_target);
  if (_target) {
    // Takes the target's position and Euler angles, then rises above it.
    a->transform()->set_position(_target->position());
    a->transform()->set_eulerAngles(_target->eulerAngles());
    a->transform()->set_position(a->transform()->position() + Vector3::up() * 2.0f);
  }
  if (Behaviour* anim = a->animator.Get()) anim->set_enabled(_isAnimate);
}

void DirectionalArrow::Update() {
  Transform* t = target.Get();
  if (!t) return;
  transform()->LookAt(t->position(), Vector3::up());
  bool near = false;
  Vector3 at = t->position();
  // The age starts at the limit, so the first update with a target does the lookup at once.
  if (++m_vehiclesAge >= kVehiclesRefreshFrames) {
    m_vehiclesAge = 0;
    m_vehicles.clear();
    for (GameObject* v : GameObject::FindGameObjectsWithTag("Vehicle")) m_vehicles.push_back(Ref<GameObject>(v));
  }
  for (const Ref<GameObject>& ref : m_vehicles) {
    GameObject* v = ref.Get();
    if (!v || !v->activeInHierarchy()) continue;
    Vector3 p = v->transform()->position();
    near = near || Vector3::Distance({p.x, 0, p.z}, {at.x, 0, at.z}) < hideWithin;
  }
  if (Camera* cam = Camera::main())
    near = near || Vector3::Distance(cam->transform()->position(), transform()->position()) < hideNearCamera;
  // SetActive is called only on a change: activeSelf equal to near means the model is shown while
  // near or hidden while clear.
  if (Behaviour* anim = animator.Get())
    if (anim->gameObject()->activeSelf() == near) anim->gameObject()->SetActive(!near);
}

void Arrow::Update() {
  if (Transform* t = target.Get()) transform()->LookAt(t->position(), Vector3::up());
}

void RegisterArrowTypes() {
  Reflect::Component<DirectionalArrow>("DirectionalArrow", [](auto& f) {
    f.Field("target", &DirectionalArrow::target);
    f.Field("animator", &DirectionalArrow::animator);
    f.Field("hideWithin", &DirectionalArrow::hideWithin);
    f.Field("hideNearCamera", &DirectionalArrow::hideNearCamera);
  });
  Reflect::Component<Arrow>("Arrow", [](auto& f) { f.Field("target", &Arrow::target); });
}

}  // namespace furrow
