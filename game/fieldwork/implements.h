// The working implements: mounted cultivator, seeder and sprayer, and the jointed disk
// cultivator on its own wheels. Switched on, each changes every field tile its trigger enters
// and shows its work markers (painters that colour the ground, dust, spray).
#pragma once

#include "engine/core/delegate.h"
#include "game/fieldwork/hitching.h"
#include "game/fieldwork/main_tile.h"

namespace furrow {

class AudioSourceComponent;
class ParticleSystem;

class vx_Cultivator : public FixedAttach {
 public:
  Ref<GameObject> skider;
  Ref<GameObject> skider2;
  SceneEvent<> AnimationAction;
  Ref<AudioSourceComponent> ploughingSound;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
  bool Task();
  void AnimationPlay();
};

class vx_Seeder : public FixedAttach {
 public:
  MainTile::PlantsName SeedingProducts = MainTile::PlantsName{0};
  int index = 0;
  Ref<GameObject> SkidmakeVorlet;
  Ref<GameObject> SkidmakeVorlet2;
  Ref<AudioSourceComponent> SeedingSound;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider* other) override;
  bool MashineTask();
  void SeederSeedSelection();

 protected:
  void Mounted() override { ShowCrop(); }

 private:
  // The crop on the level's seed button.
  void ShowCrop();
};

class vx_SprayMachine : public FixedAttach {
 public:
  Ref<ParticleSystem> Effects;
  Ref<AudioSourceComponent> SparyAudio;
  Ref<GameObject> skider;
  Ref<GameObject> skider2;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
  bool MachineTask();
};

class DiskCultivator : public IJointAble {
 public:
  std::vector<Ref<GameObject>> Skiders;
  SceneEvent<> AnimationAction;

  // Replaces the jointed base's start step; the physics step stays the base's.
  void JointStart() override;
  bool Task();
  void Receiver2(Collider* col);
  void ReceiverExit(Collider* col);
  void AnimationPlay();
  void SetStartPainter(bool isActive);
};

// Blade helpers: place or remove a blade visual on command.
class Cultivator : public Behaviour {
 public:
  Ref<Transform> target;
  Ref<Transform> Blades;
  Vector3 offset{0, 7.5f, 0};
  bool isAttached = false;
  Ref<GameObject> temp;

  void LateUpdate() override;
  void Task(bool isWorking);
};

class jointCultivator : public Behaviour {
 public:
  Ref<GameObject> stand;
  Ref<Transform> COM;
  Ref<GameObject> Skiter;
  Ref<GameObject> temp;

  void task(bool isWorking);
};

void RegisterImplementTypes();

}  // namespace furrow
