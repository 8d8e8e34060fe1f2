// The trailers that carry material and the small station-side parts around them: the tipping
// trailer (a heap that grows and shrinks, or loose pieces shown one by one), the grain trolley
// the harvester, silo and market recognise, and the loss detector on each loose piece.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/routine.h"
#include "game/fieldwork/hitching.h"

namespace furrow {

class Collider;

class vx_Kipper : public IJointAble, public ILoadCarrier {
 public:
  enum class typesEnum { Scale = 0, Count = 1 };

  struct MaterialType {
    static constexpr bool kIsRecord = true;
    std::string name;
    Ref<Transform> parentTransfom;
  };
  struct CountMaterial : MaterialType {
    float value = 0;
    std::vector<Ref<GameObject>> carryObjects;
    void Initialize();
    std::vector<Ref<GameObject>> GetMaterial() const { return carryObjects; }
    void FullLoaded();
    void EmptyMat();
    bool Add(float speed);
    bool Remove(float speed);
    // Piece i shows exactly when value × n ≥ i.
    void ShowPieces();
  };
  struct ScaleMaterial : MaterialType {
    Vector3 scale;
    void Initialize();
    Vector3 GetMaterial() const;
    void FullLoaded();
    void EmptyMat();
    bool Add(float speed);
    bool Remove(float speed);
    void Apply();
  };

  std::vector<CountMaterial> countMaterials;
  std::vector<ScaleMaterial> scaleMaterials;
  std::function<void()> CounterAction;
  float MaxStorage = 1000;
  typesEnum materialTypes = typesEnum::Scale;
  int matIndex = 0;
  bool IsEmpty = true;
  bool IsFull = false;
  bool isLoadStation = false;
  bool isDropStation = false;
  float speed = 0.1f;
  uint64_t updateCorrotine = 0;

  void JointStart() override;
  // The trailer's own relay: the first of its colliders to enter a station enters it, the
  // last to leave leaves it.
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

  // Returns false (and changes nothing) for an entry the trailer does not offer.
  bool SetMaterial(typesEnum kind, int index, bool isLoadTrolly);
  std::string GetMaterialName() const;
  void Add();
  void Remove();
  void UpdateCoCall();
  void MaterialTriggerEvent();
  void TriggerEnter(Collider* col);
  void TriggerExit(Collider* col);

  bool PrepareLoad(int kind, int index, bool full) override;
  void SetLossCounter(std::function<void()> counter) override { CounterAction = std::move(counter); }
  float LoadFill() const override { return Fill(); }
  bool LoadComplete() const override { return IsFull; }
  bool LoadEmptied() const override { return IsEmpty; }

  // The current load's fill fraction (0 when the trailer has no such entry).
  float Fill() const;

 private:
  MaterialType* Current();
  std::vector<std::pair<Ref<Collider>, int>> m_stations;
  Routine Filling();
};

// The grain trolley carries loose grain of one product: the combine pours into it, the silo
// intake and the markets take it out. Its first material is the heap, whose height shows the
// fill.
class Trolly : public IJointAble, public IGrainCarrier {
 public:
  struct MaterialProperty {
    static constexpr bool kIsRecord = true;
    std::string Name;
    Ref<Transform> parentTransforom;
    std::vector<Ref<GameObject>> Get() const;
  };
  std::vector<MaterialProperty> trollyMaterials;
  std::vector<Ref<GameObject>> Materials;
  float grainCapacity = 1000;
  float grainAmount = 0;
  ProductNames grainProduct = ProductNames::Null;  // Null while empty

  // A passive body on its joint: no stall nudge, no wheel torque.
  void JointStart() override;
  void JointFixedUpdate() override {}

  void AddingMaterial() {}
  void RemovingMaterial() {}
  // Shows the heap at the current fill.
  void ChangingTrollyAmount();
  void BoxMaterialShow(int) {}
  void Removing() {}
  void showStorage() {}
  float GetTrollyAmountInValue() const { return grainAmount; }
  // The fill shown, 0 .. 1.
  float GetTrollyAmountInDisplayValue() const;

  float GrainAmount() const override { return grainAmount; }
  float GrainRoom() const override;
  ProductNames GrainProduct() const override { return grainProduct; }
  float LoadGrain(ProductNames product, float amount) override;
  float UnloadGrain(float amount) override;

  // The trolley whose "Trailler" collider this is, if any.
  static Trolly* Of(Collider* col);
};

class MatTrigger : public Behaviour {
 public:
  SceneEvent<> lossEvent;
  bool isTriggered = false;

  void Start() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& c) override;
  void ActiveRigidBody();
};

void RegisterCarrierTypes();

}  // namespace furrow
