/*
 * Each implement puts a toggle into its task slot; calling it flips isTask, switches the markers,
 * sound or particles and returns the new state. While isTask is set, a collider that enters the
 * trigger is resolved to its MainTile, and the tile does the ploughing, seeding or spraying by its
 * own rules. The disk cultivator gets its colliders through Receiver2 instead of its own trigger
 * callback. Two small helpers place and remove a copy of a blade, and the registration at the end
 * publishes fields and methods under the names that scenes use.
 */
#include "game/fieldwork/implements.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/particle_system.h"
#include "game/flow/game_manager.h"

namespace furrow {

namespace {
// An empty or dead reference is passed over, so an implement with a marker left unset in the scene
// still works.
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}

void Sound(const Ref<AudioSourceComponent>& s, bool on) {
  AudioSourceComponent* a = s.Get();
  if (!a) return;
  if (on) a->Play();
  else a->Stop();
}

// Gives the tile behind a collider, or null for a null collider, another tag or a tagged object
// without a MainTile. The tag test comes first, so other bodies are turned away before the
// component lookup.
MainTile* TileOf(Collider* col) {
  if (!col || !col->gameObject()->CompareTag("FieldPatch")) return nullptr;
  return col->gameObject()->GetComponent<MainTile>();
}

// An implement without an Animator on its own object skips this. The parameter name has to match
// the one in the animator's graph.
void SetAnimatorTask(Component* self, bool isTask) {
  if (auto* a = self->GetComponent<Animator>()) a->SetBool("isTask", isTask);
}
}  // namespace

// ---------------------------------------------------------------- cultivator

void vx_Cultivator::Start() {
  // This slot is how the toggle gets called from outside; until it is bound the machine has no
  // work switch to offer.
  TaskDelegate = Bind<bool()>(this, &vx_Cultivator::Task);
  // SetCollider is put off for two seconds; the markers below are set at once so that they agree
  // with isTask from the start.
  Invoke([this] { SetCollider(); }, 2.0f);
  Show(skider2, isTask);
  Show(skider, isTask);
}

// The flip comes first because everything after it reads isTask. AnimationAction fires after the
// flip too, so a handler such as AnimationPlay sends the new state to the animator and not the old
// one.
bool vx_Cultivator::Task() {
  isTask = !isTask;
  Show(skider2, isTask);
  Show(skider, isTask);
  AnimationAction.Invoke();
  Sound(ploughingSound, isTask);
  return isTask;
}

void vx_Cultivator::AnimationPlay() { SetAnimatorTask(this, isTask); }

// Work happens on entry: a tile entered while the machine was off is not ploughed by switching on
// above it, but has to be entered again. Tiles already ploughed are passed over here, which keeps
// MainTile::Ploughing from putting up its warnings about destroying plants.
void vx_Cultivator::OnTriggerEnter(Collider* other) {
  if (!isTask) return;
  if (MainTile* tile = TileOf(other); tile && !tile->isPlough) tile->Ploughing();
}

// ---------------------------------------------------------------- seeder

void vx_Seeder::Awake() { TaskDelegate = Bind<bool()>(this, &vx_Seeder::MashineTask); }

void vx_Seeder::Start() {
  Invoke([this] { SetCollider(); }, 2.0f);
  Show(SkidmakeVorlet2, isTask);
  Show(SkidmakeVorlet, isTask);
  // The seed button is offered for a machine whose slot is filled, and among the implements here
  // the seeder is the one that fills it.
  SeedChangerDelegate = Bind<void()>(this, &vx_Seeder::SeederSeedSelection);
}

bool vx_Seeder::MashineTask() {
  isTask = !isTask;
  Show(SkidmakeVorlet, isTask);
  Show(SkidmakeVorlet2, isTask);
  Sound(SeedingSound, isTask);
  return isTask;
}

// Steps through Wheat, Corn, Rice and back. index starts at 0, so the first press makes it 1 and
// gives Corn, the second gives Rice, and the third makes it 3, which wraps to 0 and gives Wheat.
// This order differs from the enum's numbering, so the table must not be replaced by a cast of
// index.
void vx_Seeder::SeederSeedSelection() {
  static const MainTile::PlantsName kCycle[] = {MainTile::PlantsName::Wheat, MainTile::PlantsName::Corn,
                                                MainTile::PlantsName::Rice};
  index += 1;
  if (index > 2) index = 0;
  SeedingProducts = kCycle[index];
  ShowCrop();
}

// Puts the crop on the seed button, both after a change and when the seeder is mounted. The
// default case takes Wheat and also the 0 that SeedingProducts holds when nothing has set it.
void vx_Seeder::ShowCrop() {
  GameManager* gm = GameManager::instance.Get();
  if (!gm) return;
  switch (SeedingProducts) {
    case MainTile::PlantsName::Rice: gm->ShowSeedChoice("RICE"); break;
    case MainTile::PlantsName::Corn: gm->ShowSeedChoice("CORN"); break;
    default: gm->ShowSeedChoice("WHEAT"); break;
  }
}

// Unlike the cultivator, this asks nothing about the tile's state first: MainTile::Seeding itself
// turns away a tile that is already seeded.
void vx_Seeder::OnTriggerEnter(Collider* other) {
  if (!isTask) return;
  if (MainTile* tile = TileOf(other)) tile->Seeding(SeedingProducts);
}

// ---------------------------------------------------------------- sprayer

void vx_SprayMachine::Start() {
  // The sprayer begins switched off, and the particle system is stopped below to match, even if it
  // was set to play from the start.
  isTask = false;
  TaskDelegate = Bind<bool()>(this, &vx_SprayMachine::MachineTask);
  if (ParticleSystem* p = Effects.Get()) p->Stop();
}

bool vx_SprayMachine::MachineTask() {
  isTask = !isTask;
  Show(skider, isTask);
  Show(skider2, isTask);
  if (ParticleSystem* p = Effects.Get()) {
    if (isTask) p->Play();
    else p->Stop();
  }
  Sound(SparyAudio, isTask);
  return isTask;
}

// A tile that has been sprayed before returns at once from Sprayinging, so crossing it again
// changes nothing.
void vx_SprayMachine::OnTriggerEnter(Collider* other) {
  if (!isTask) return;
  if (MainTile* tile = TileOf(other)) tile->Sprayinging();
}

// ---------------------------------------------------------------- disk cultivator

void DiskCultivator::JointStart() {
  // The jointed base has its own slot with its own spelling, TaskDelgate, apart from the
  // TaskDelegate of the mounted implements.
  TaskDelgate = Bind<bool()>(this, &DiskCultivator::Task);
  Invoke([this] { ActiveCollider(); }, 2.0f);
  SetStartPainter(false);
}

bool DiskCultivator::Task() {
  isTask = !isTask;
  SetStartPainter(isTask);
  AnimationAction.Invoke();
  return isTask;
}

// Takes the collider as an argument and is registered by name, so a scene event that carries a
// collider can be wired to it. The rules are the cultivator's: nothing while switched off, and
// ploughed tiles are left alone.
void DiskCultivator::Receiver2(Collider* col) {
  if (!isTask) return;
  if (MainTile* tile = TileOf(col); tile && !tile->isPlough) tile->Ploughing();
}

// Leaving a tile changes nothing, since ploughing is complete on entry.
void DiskCultivator::ReceiverExit(Collider*) {}

void DiskCultivator::AnimationPlay() { SetAnimatorTask(this, isTask); }

void DiskCultivator::SetStartPainter(bool isActive) {
  for (auto& s : Skiders) Show(s, isActive);
}

// ---------------------------------------------------------------- blade helpers

void Cultivator::LateUpdate() {
  if (Transform* t = target.Get()) transform()->set_position(t->position() + offset);
}

namespace {
// Working: a copy of the blade under the helper's first child; not working: the copy goes.
void ToggleBlade(Component* helper, GameObject* blade, Ref<GameObject>& temp, bool isWorking) {
  // temp is the caller's own field, passed by reference, because the switch-off call has to find
  // the copy that the switch-on call made. Without a blade or a first child nothing is made, and
  // switching off with no live copy does nothing.
  if (isWorking) {
    Transform* under = helper->transform()->GetChild(0);
    if (blade && under) {
      temp = Ref<GameObject>(Instantiate(blade, under));
      if (GameObject* g = temp.Get()) g->SetActive(true);
    }
  } else if (GameObject* g = temp.Get()) {
    Object::Destroy(g);
  }
}
}  // namespace

void Cultivator::Task(bool isWorking) {
  ToggleBlade(this, Blades ? Blades->gameObject() : nullptr, temp, isWorking);
}

void jointCultivator::task(bool isWorking) { ToggleBlade(this, Skiter.Get(), temp, isWorking); }

// Scenes and event wiring refer to these strings, so a renamed member must keep its old string
// here. Base brings in the fields of the attaching base class. Working state such as index and
// temp is left out and starts from the defaults in the class.
void RegisterImplementTypes() {
  Reflect::Component<vx_Cultivator>("vx_Cultivator", [](auto& f) {
    f.template Base<FixedAttach>();
    f.Field("skider", &vx_Cultivator::skider);
    f.Field("skider2", &vx_Cultivator::skider2);
    f.Field("AnimationAction", &vx_Cultivator::AnimationAction);
    f.Field("ploughingSound", &vx_Cultivator::ploughingSound);
    f.Method("Task", &vx_Cultivator::Task);
    f.Method("AnimationPlay", &vx_Cultivator::AnimationPlay);
  });
  Reflect::Component<vx_Seeder>("vx_Seeder", [](auto& f) {
    f.template Base<FixedAttach>();
    f.Field("SeedingProducts", &vx_Seeder::SeedingProducts);
    f.Field("SkidmakeVorlet", &vx_Seeder::SkidmakeVorlet);
    f.Field("SkidmakeVorlet2", &vx_Seeder::SkidmakeVorlet2);
    f.Field("SeedingSound", &vx_Seeder::SeedingSound);
    f.Method("MashineTask", &vx_Seeder::MashineTask);
    f.Method("SeederSeedSelection", &vx_Seeder::SeederSeedSelection);
  });
  Reflect::Component<vx_SprayMachine>("vx_SprayMachine", [](auto& f) {
    f.template Base<FixedAttach>();
    f.Field("Effects", &vx_SprayMachine::Effects);
    f.Field("SparyAudio", &vx_SprayMachine::SparyAudio);
    f.Field("skider", &vx_SprayMachine::skider);
    f.Field("skider2", &vx_SprayMachine::skider2);
    f.Method("MachineTask", &vx_SprayMachine::MachineTask);
  });
  Reflect::Component<DiskCultivator>("DiskCultivator", [](auto& f) {
    f.template Base<IJointAble>();
    f.Field("Skiders", &DiskCultivator::Skiders);
    f.Field("AnimationAction", &DiskCultivator::AnimationAction);
    f.Method("Task", &DiskCultivator::Task);
    f.Method("Receiver2", &DiskCultivator::Receiver2);
    f.Method("ReceiverExit", &DiskCultivator::ReceiverExit);
    f.Method("AnimationPlay", &DiskCultivator::AnimationPlay);
    f.Method("SetStartPainter", &DiskCultivator::SetStartPainter);
  });
  Reflect::Component<Cultivator>("Cultivator", [](auto& f) {
    f.Field("target", &Cultivator::target);
    f.Field("Blades", &Cultivator::Blades);
    f.Field("offset", &Cultivator::offset);
    f.Method("Task", &Cultivator::Task);
  });
  Reflect::Component<jointCultivator>("jointCultivator", [](auto& f) {
    f.Field("stand", &jointCultivator::stand);
    f.Field("COM", &jointCultivator::COM);
    f.Field("Skiter", &jointCultivator::Skiter);
    f.Method("task", &jointCultivator::task);
  });
}

}  // namespace furrow
