// Touching pairs after each step, and the enter / stay / exit messages they produce.
//
// Sources of touches: Bullet's contact manifolds (solid against solid, at least one body
// dynamic); each trigger on a body tested against the simulation (static solids and other
// bodies); triggers on bodies against each other; and every collider of every body against
// the grid of static triggers. Messages go to the behaviours on both colliders' objects and
// on their bodies' objects, after the step, never from inside Bullet.
#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

// Bullet keeps points up to a couple of centimetres apart; closer than this counts as touching.
constexpr float kContactOffset = 0.01f;
constexpr int kMaxContactsPerPair = 16;
// How far a body collider may move before its list of nearby static triggers is gathered anew.
constexpr float kNearMargin = 1.0f;
// Distances a collider is known to stay apart from a trigger are trusted to less this
// (rounding); the motion summed since a list was gathered starts afresh past the limit.
constexpr double kClearSlack = 1e-4;
constexpr double kMovedLimit = 1e6;
// A list of nearby triggers kept whole, for a collider someone listens to.
constexpr uint64_t kWholeList = ~0ull;

ColliderRec* RecOfManifold(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kStaticObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
  return b->solids.size() == 1 ? b->solids[0] : nullptr;
}

bool PairLess(const PairRec& x, const PairRec& y) { return x.key < y.key || (x.key == y.key && x.trigger < y.trigger); }

template <class F>
void Guard(Behaviour* b, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + (b->gameObject() ? b->gameObject()->name : "?") + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of " + (b->gameObject() ? b->gameObject()->name : "?") + " failed");
  }
}

bool Alive(Behaviour* l, GameObject* go) {
  return l->isActiveAndEnabled() && !l->IsDestroying() && !go->IsDestroying();
}

}  // namespace

void PhysicsWorld::Impl::AddTouch(ColliderRec* x, ColliderRec* y, bool trigger, const RawContact* contact) {
  bool swap = x->id > y->id;
  Touch t;
  t.a = swap ? y : x;
  t.b = swap ? x : y;
  t.key = (static_cast<uint64_t>(t.a->id) << 32) | t.b->id;
  t.trigger = trigger;
  if (contact) {
    t.contact = static_cast<int>(touchContacts.size());
    touchContacts.push_back(*contact);
    if (swap) touchContacts.back().normal = contact->normal * -1.0f;
  }
  touches.push_back(t);
}

void PhysicsWorld::Impl::GatherContacts() {
  ++stepCount;
  prevGatherRevision = gatherRevision;
  gatherRevision = GameObject::ComponentsRevision();
  if (gatherRevision != prevGatherRevision) ++listenEpoch;
  touches.clear();
  touchContacts.clear();

  // Solid against solid: Bullet's manifolds.
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kContactOffset) continue;
      ColliderRec* c0 = RecOfManifold(o0, pt.m_index0);
      ColliderRec* c1 = RecOfManifold(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      RawContact rc;
      rc.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      rc.normal = FromBt(pt.m_normalWorldOnB);  // from object 1 toward object 0
      rc.separation = static_cast<float>(pt.getDistance());
      rc.impulse = static_cast<float>(pt.getAppliedImpulse());
      AddTouch(c0, c1, false, &rc);
    }
  }

  // Triggers riding on bodies, and every body collider against the static trigger grid.
  bodyTriggers.clear();
  bool gridUsed = grid.Size() > 0;
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    if (!b->inWorld || (b->triggers.empty() && !gridUsed)) continue;
    Pose objPose = BodyObjectPose(b);
    auto refresh = [&](ColliderRec* r) {
      WorldShape now = WorldShapeOf(r, objPose * r->localInBody);
      // The motion sums only serve a list of nearby triggers; an empty one has nothing to
      // skip (the next list starts them afresh).
      if (!r->gridNear.empty()) {
        Motion m = r->worldKnown ? MotionBetween(r->world, now, r->gridLever) : Motion::Unbounded();
        const float step[kMotionKinds] = {m.axis[0], m.axis[1], m.axis[2], m.any, m.local[0], m.local[1], m.local[2]};
        for (int k = 0; k < kMotionKinds; ++k) {
          r->lastMotion[k] = step[k];
          r->moved[k] += step[k];
        }
      }
      r->prevWorld = r->world;
      r->prevWorldStep = r->worldStep;
      r->world = now;
      r->worldStep = stepCount;
      r->worldKnown = true;
      r->aabb = AabbOf(r->world);
    };
    for (ColliderRec* r : b->triggers) {
      refresh(r);
      bodyTriggers.push_back(r);
    }
    if (!gridUsed) continue;
    for (ColliderRec* r : b->solids) refresh(r);
    auto query = [&](ColliderRec* r) {
      // A static trigger and a body collider that nobody listens to, on either side, are not
      // tested or kept as a pair: a collider nobody hears keeps in its list only the triggers
      // someone listens to, and gathers it anew whenever that may have changed.
      bool hears = HasListeners(r);
      uint64_t sortedFor = hears ? kWholeList : listenEpoch;
      const Aabb& box = r->aabb;
      const Aabb& near = r->gridNearBox;
      bool inside = box.min.x >= near.min.x && box.min.y >= near.min.y && box.min.z >= near.min.z &&
                    box.max.x <= near.max.x && box.max.y <= near.max.y && box.max.z <= near.max.z;
      if (!inside || r->gridNearRevision != grid.Revision() || r->gridNearSorted != sortedFor ||
          !(r->moved[kMotionAny] < kMovedLimit)) {
        const Vector3 margin{kNearMargin, kNearMargin * 0.5f, kNearMargin};
        r->gridNearBox = {box.min - margin, box.max + margin};
        if (hears) {
          grid.Collect(r->gridNearBox, r->gridNear);
        } else {
          // Whether anyone listens to a trigger, remembered beside it in the grid.
          auto heard = [&](int entry) {
            uint64_t& memo = grid.MemoOf(entry);
            if ((memo >> 1) != listenEpoch) memo = (listenEpoch << 1) | (HasListeners(grid.OwnerOf(entry)) ? 1u : 0u);
            return (memo & 1u) != 0;
          };
          grid.CollectKept(r->gridNearBox, listenEpoch, heard, r->gridNear);
        }
        r->gridNearRevision = grid.Revision();
        r->gridNearSorted = sortedFor;
        // While the list holds the collider's centre stays in the near box: the lever of its
        // local bounds is the farthest trigger's centre distance from there plus its reach.
        Bounds nearBounds = r->gridNearBox.ToBounds();
        float lever = 0.0f;
        for (int entry : r->gridNear) {
          Bounds t = grid.BoxOf(entry).ToBounds();
          lever = std::max(lever, (t.center - nearBounds.center).Magnitude() + t.extents.Magnitude());
        }
        r->gridLever = lever + nearBounds.extents.Magnitude();
        for (double& m : r->moved) m = 0.0;
        r->gridNearClear.assign(r->gridNear.size(), -1.0);
        r->gridNearAxis.assign(r->gridNear.size(), kMotionAny);
      }
      // When a listener comes, a pair that touched the step before already counts as
      // entered, as it would had it been kept: it hears stays and the exit.
      bool mayCarry = prevGatherRevision != gatherRevision && r->prevWorldStep + 1 == stepCount;
      // A trigger found apart by some distance stays apart until the collider has moved that
      // far toward it, so it is not tested again before then.
      for (size_t k = 0; k < r->gridNear.size(); ++k) {
        double& clear = r->gridNearClear[k];
        uint8_t& axis = r->gridNearAxis[k];
        if (r->moved[axis] < clear) continue;
        int entry = r->gridNear[k];
        const Aabb& tile = grid.BoxOf(entry);
        axis = kMotionAny;
        clear = -1.0;
        if (!tile.Overlaps(box)) {
          // Apart along a world axis: keep the one expected to stay clear the longest.
          float best = -1.0f;
          for (int i = 0; i < 3; ++i) {
            float gap = std::max(tile.min[i] - box.max[i], box.min[i] - tile.max[i]);
            float steps = gap / (r->lastMotion[i] + 1e-4f);
            if (gap <= 0.0f || steps <= best) continue;
            best = steps;
            axis = static_cast<uint8_t>(i);
            clear = r->moved[i] + gap - kClearSlack;
          }
          continue;
        }
        ColliderRec* s = grid.OwnerOf(entry);
        if (!RecsCollide(r, s)) continue;
        Parting parting;
        const WorldShape& shape = grid.ShapeOf(entry);
        if (OverlapKnowingBoxes(shape, r->world, &parting)) {
          AddTouch(s, r, true, nullptr);
          if (mayCarry && s->gridSince + 1 < stepCount && !Tracked(touches.back()) && Overlap(shape, r->prevWorld))
            touches.back().carried = true;
        } else if (parting.gap > kClearSlack) {
          axis = static_cast<uint8_t>(parting.box == 1 ? kMotionLocal + parting.axis : kMotionAny);
          clear = r->moved[axis] + parting.gap - kClearSlack;
        }
      }
    };
    for (ColliderRec* r : b->solids) query(r);
    for (ColliderRec* r : b->triggers) query(r);
  }
  // Triggers on bodies against the solids Bullet holds (static ones and other bodies').
  for (ColliderRec* r : bodyTriggers) {
    if (!r->object) r->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = r->object.get();
    o->setCollisionShape(r->shape.get());
    o->setWorldTransform(ToBt(BodyObjectPose(r->body) * r->localInBody));
    o->setUserIndex(kQueryObject);
    o->setUserPointer(r);
    overlapScratch.clear();
    OverlapSolids(r->world, o, r->kind == ColliderShape::Mesh, r->body, overlapScratch);
    for (ColliderRec* other : overlapScratch)
      if (RecsCollide(r, other)) AddTouch(r, other, true, nullptr);
  }
  for (size_t i = 0; i < bodyTriggers.size(); ++i)
    for (size_t j = i + 1; j < bodyTriggers.size(); ++j) {
      ColliderRec* x = bodyTriggers[i];
      ColliderRec* y = bodyTriggers[j];
      if (x->body == y->body || !x->aabb.Overlaps(y->aabb)) continue;
      if (RecsCollide(x, y) && OverlapKnowingBoxes(x->world, y->world)) AddTouch(x, y, true, nullptr);
    }

  // Merge into pairs.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
    return x.key < y.key || (x.key == y.key && x.trigger < y.trigger);
  });
  scratchPairs.clear();
  scratchContacts.clear();
  for (size_t i = 0; i < touches.size();) {
    size_t j = i;
    PairRec p;
    p.key = touches[i].key;
    p.trigger = touches[i].trigger;
    p.a = touches[i].a;
    p.b = touches[i].b;
    p.firstContact = static_cast<int>(scratchContacts.size());
    for (; j < touches.size() && touches[j].key == p.key && touches[j].trigger == p.trigger; ++j) {
      p.entered = p.entered || touches[j].carried;  // kept pairs take their own state below
      if (touches[j].contact >= 0 && p.contactCount < kMaxContactsPerPair) {
        scratchContacts.push_back(touchContacts[static_cast<size_t>(touches[j].contact)]);
        ++p.contactCount;
      }
    }
    scratchPairs.push_back(p);
    i = j;
  }

  // Compare with the last step: exits, enters, stays.
  events.clear();
  size_t i = 0, j = 0;
  while (i < pairs.size() || j < scratchPairs.size()) {
    if (j >= scratchPairs.size() || (i < pairs.size() && PairLess(pairs[i], scratchPairs[j]))) {
      PairRec& old = pairs[i];
      if (old.entered && (HasListeners(old.a) || HasListeners(old.b)))
        events.push_back(MakeEvent(ContactPhase::Exit, pairs[i]));
      ++i;
    } else if (i >= pairs.size() || PairLess(scratchPairs[j], pairs[i])) {
      ++j;  // new: its enter is made below, once the contacts are in place
    } else {
      scratchPairs[j].entered = pairs[i].entered;
      ++i;
      ++j;
    }
  }
  pairs.swap(scratchPairs);
  contacts.swap(scratchContacts);
  // Exits (above), then enters, then stays.
  for (PairRec& p : pairs) {
    if (p.entered) continue;
    if (!HasListeners(p.a) && !HasListeners(p.b)) {
      p.entered = true;  // nobody to tell; later listeners hear stays and the exit
      continue;
    }
    events.push_back(MakeEvent(ContactPhase::Enter, p));
  }
  // Stays go only where someone listens for them (a field of tiles that hear enters only
  // costs nothing while an implement rests on it).
  for (PairRec& p : pairs) {
    uint32_t stay = p.trigger ? kHookTriggerStay : kHookCollisionStay;
    if (p.entered && (HasListeners(p.a, stay) || HasListeners(p.b, stay)))
      events.push_back(MakeEvent(ContactPhase::Stay, p));
  }
}

bool PhysicsWorld::Impl::Tracked(const Touch& t) const {
  PairRec probe;
  probe.key = t.key;
  probe.trigger = t.trigger;
  auto it = std::lower_bound(pairs.begin(), pairs.end(), probe, PairLess);
  return it != pairs.end() && it->key == t.key && it->trigger == t.trigger;
}

bool PhysicsWorld::Impl::HasListeners(ColliderRec* r, uint32_t hooks) {
  if (!r->comp) return false;
  // Who listens changes only with the listening epoch (handlers only run after gathering):
  // each collider and each object is looked at once per epoch.
  if (r->hooksEpoch != listenEpoch) {
    auto hooksOf = [&](ListenerCache& cache, const GameObject* go) {
      if (cache.hooksEpoch != listenEpoch) {
        cache.hooksEpoch = listenEpoch;
        cache.hooks = 0;
        for (const Behaviour* l : cache.Get(go)) cache.hooks |= l->Hooks() & kHookContacts;
      }
      return cache.hooks;
    };
    GameObject* go = r->comp->gameObject();
    r->hooks = hooksOf(r->listeners, go);
    BodyRec* body = r->body;
    if (body && body->comp && body->comp->gameObject() != go) r->hooks |= hooksOf(body->listeners, body->comp->gameObject());
    r->hooksEpoch = listenEpoch;
  }
  return (r->hooks & hooks) != 0;
}

ContactEvent PhysicsWorld::Impl::MakeEvent(ContactPhase phase, const PairRec& p) {
  ContactEvent e;
  e.phase = phase;
  e.trigger = p.trigger;
  e.key = p.key;
  e.recA = p.a;
  e.recB = p.b;
  e.bodyRecA = p.a->body;
  e.bodyRecB = p.b->body;
  if (phase == ContactPhase::Exit || p.trigger) return e;
  e.firstContact = p.firstContact;
  e.contactCount = p.contactCount;
  // Impact speed from the velocities before the step (kinematic bodies: the velocity of their move).
  auto velocityAt = [](const BodyRec* b, const Vector3& point) {
    if (!b || !b->rb) return Vector3::zero();
    if (b->builtKinematic)
      return FromBt(b->rb->getVelocityInLocalPoint(ToBt(point) - b->rb->getCenterOfMassPosition()));
    return b->preVelocity + Vector3::Cross(b->preSpin, point - b->preCom);
  };
  Vector3 at;
  for (int k = 0; k < p.contactCount; ++k) {
    const RawContact& c = contacts[static_cast<size_t>(p.firstContact + k)];
    at += c.point;
    e.impulseA += c.normal * c.impulse;
  }
  if (p.contactCount > 0) at = at / static_cast<float>(p.contactCount);
  e.relativeVelocityA = velocityAt(p.b->body, at) - velocityAt(p.a->body, at);
  return e;
}

void PhysicsWorld::Impl::CollectExits(ColliderRec* r, std::vector<ContactEvent>& out) {
  for (size_t i = 0; i < pairs.size();) {
    PairRec& p = pairs[i];
    if (p.a != r && p.b != r) {
      ++i;
      continue;
    }
    if (p.entered) out.push_back(MakeEvent(ContactPhase::Exit, p));
    pairs.erase(pairs.begin() + static_cast<long>(i));
  }
}

void PhysicsWorld::Impl::DispatchEvents() {
  std::vector<ContactEvent> list;
  list.swap(events);
  dispatching = true;
  for (const ContactEvent& e : list) {
    if (e.phase != ContactPhase::Exit) {
      // Still touching? A handler earlier in this pass may have taken one side away.
      PairRec probe;
      probe.key = e.key;
      probe.trigger = e.trigger;
      auto it = std::lower_bound(pairs.begin(), pairs.end(), probe, PairLess);
      if (it == pairs.end() || it->key != e.key || it->trigger != e.trigger) continue;
      it->entered = true;
    }
    Deliver(e);
  }
  dispatching = false;
  list.clear();
  if (events.empty()) events.swap(list);
}

namespace {
uint32_t PhaseHook(const ContactEvent& e) {
  switch (e.phase) {
    case ContactPhase::Enter: return e.trigger ? kHookTriggerEnter : kHookCollisionEnter;
    case ContactPhase::Stay: return e.trigger ? kHookTriggerStay : kHookCollisionStay;
    default: return e.trigger ? kHookTriggerExit : kHookCollisionExit;
  }
}
}  // namespace

void PhysicsWorld::Impl::Deliver(const ContactEvent& e) {
  for (int side = 0; side < 2; ++side) {
    ColliderRec* selfRec = side == 0 ? e.recA : e.recB;
    ColliderRec* otherRec = side == 0 ? e.recB : e.recA;
    BodyRec* bodyRec = side == 0 ? e.bodyRecA : e.bodyRecB;
    BodyRec* otherBodyRec = side == 0 ? e.bodyRecB : e.bodyRecA;
    if (!selfRec->comp || !otherRec->comp) return;  // one side is gone: nothing can be named
    GameObject* own = selfRec->comp->gameObject();
    Collision collision;
    bool built = false;
    for (int t = 0; t < 2; ++t) {
      // Looked up afresh: a handler of the first target may have destroyed the second.
      if (!selfRec->comp || !otherRec->comp) return;
      GameObject* go = selfRec->comp->gameObject();
      ListenerCache* cache = &selfRec->listeners;
      if (t == 1) {
        if (!bodyRec || !bodyRec->comp || bodyRec->comp->gameObject() == own) continue;
        go = bodyRec->comp->gameObject();
        cache = &bodyRec->listeners;
      }
      // Seen empty while this step's pairs were gathered: a listener added since then hears
      // from the next step on.
      if (dispatching && cache->hooksEpoch == listenEpoch && cache->hooks == 0) continue;
      const std::vector<Behaviour*>& first = cache->Get(go);
      if (first.empty()) continue;
      listenerScratch.assign(first.begin(), first.end());
      std::vector<Behaviour*> listeners;
      listeners.swap(listenerScratch);
      bool called = false;
      for (Behaviour* l : listeners) {
        // Re-checked before each call after the first: a handler may have changed anything.
        if (called) {
          if (!selfRec->comp || !otherRec->comp) break;
          if (t == 1 && !bodyRec->comp) break;
          const auto& now = cache->Get(go);
          if (std::find(now.begin(), now.end(), l) == now.end()) continue;
        }
        if (!Alive(l, go)) continue;
        if (!(l->Hooks() & PhaseHook(e))) continue;  // it does not override this hook
        called = true;
        Collider* other = otherRec->comp;
        if (e.trigger) {
          switch (e.phase) {
            case ContactPhase::Enter: Guard(l, "OnTriggerEnter", [&] { l->OnTriggerEnter(other); }); break;
            case ContactPhase::Stay: Guard(l, "OnTriggerStay", [&] { l->OnTriggerStay(other); }); break;
            case ContactPhase::Exit: Guard(l, "OnTriggerExit", [&] { l->OnTriggerExit(other); }); break;
          }
          continue;
        }
        if (!built) {
          built = true;
          float s = side == 0 ? 1.0f : -1.0f;
          collision.collider = Ref<Collider>(other);
          if (otherBodyRec && otherBodyRec->comp) collision.rigidbody = Ref<Rigidbody>(otherBodyRec->comp);
          collision.relativeVelocity = e.relativeVelocityA * s;
          collision.impulse = e.impulseA * s;
          Ref<Collider> self(selfRec->comp);
          for (int k = 0; k < e.contactCount; ++k) {
            const RawContact& c = contacts[static_cast<size_t>(e.firstContact + k)];
            collision.contacts.push_back({c.point, c.normal * s, c.separation, self, collision.collider});
          }
        }
        switch (e.phase) {
          case ContactPhase::Enter: Guard(l, "OnCollisionEnter", [&] { l->OnCollisionEnter(collision); }); break;
          case ContactPhase::Stay: Guard(l, "OnCollisionStay", [&] { l->OnCollisionStay(collision); }); break;
          case ContactPhase::Exit: Guard(l, "OnCollisionExit", [&] { l->OnCollisionExit(collision); }); break;
        }
      }
      listeners.swap(listenerScratch);
    }
  }
}

}  // namespace furrow
