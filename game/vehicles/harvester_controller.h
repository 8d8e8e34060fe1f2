// The combine harvester's machine controller and its board of action slots: the cutting
// header on and off (the machine task), reaping the ripe tiles the header sweeps while the
// combine drives forward, the grain tank, the unloading pipe that swings out when a trolley
// comes alongside and pours the tank into it, and the autopilot offered on a ripe field.
//
// Which trigger volume feeds which receiver is scene data: the header's volume feeds
// `Receiver`, the volume under the pipe on the left feeds the side receivers.
#pragma once

#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/core/engine.h"
#include "game/controls/interfaces.h"

namespace furrow {

class Collider;
class ParticleSystem;

// The slots (deattaching, aIDelegate, ... taskCheckDelegate) come from MachineSlots.
class HarvesterController : public Behaviour, public MachineSlots {
 public:
  Ref<AudioSourceComponent> Horn;
  Ref<Animator> anim;        // found at start
  bool isClutivating = false;  // the header works
  bool isEmpty = false;        // cleared when a tile is reaped
  Ref<Component> _Controller;  // the IVehicleInput on this object, found at start
  float MaxUnitStorage = 500;
  float AmountStorage = 0;
  bool isTrailer = false;  // a trolley stands under the pipe
  bool isFilled = false;   // the tank is full
  Ref<Component> Trl;      // that trolley (its IGrainCarrier)
  std::string myKey;
  Ref<ParticleSystem> GraneEfect;  // the grain stream from the pipe's end
  ProductNames ProductName = ProductNames::Wheat;
  Ref<GameObject> SkidEffect;
  Ref<GameObject> SkidEffect2;
  Ref<Component> _SkidCreater;

  // Grain one reaped tile puts in the tank (a whole 150-tile field fills 450 of the 500).
  float amountPerTile = 3;
  // Grain the pipe pours into a trolley per second.
  float unloadRate = 60;
  // Below this forward speed (m/s) the combine counts as standing: the header reaps nothing.
  float minHarvestSpeed = 0.05f;

  // Raised each time the pipe has emptied the whole tank into a trolley (the trolley's object).
  std::function<void(GameObject* trolley)> onUnloaded;

  IVehicleInput* vehicle() const { return ComponentAs<IVehicleInput>(_Controller.Get()); }
  IGrainCarrier* trolley() const { return dynamic_cast<IGrainCarrier*>(Trl.Get()); }
  // Whether the pipe is pouring this step (the grain stream shows).
  bool isPouring() const { return m_pouring; }

  // Switches the header on or off; returns the new state (the task slot).
  bool MachineTask();
  // Shows the tank's state on the pipe: out while full.
  void ControlActivity();
  void Receiver(Collider* col);
  void ReceiverEnterSide(Collider* col);
  void ReceiverExitSide(Collider* col);
  void ReceiverExit(Collider* col);
  void showStorage() {}
  void ExitingAmount() {}
  void SoundHorn();

  void Awake() override;
  void Start() override;
  // Pours into the trolley under the pipe and burns fuel while the throttle is pressed.
  void FixedUpdate() override;
  // A ready field entered by the combine's own colliders offers the autopilot.
  void OnTriggerEnter(Collider* other) override;

 private:
  void SetDrop(bool on);
  void Pour(float dt);
  void StopStream();
  bool m_drop = false;      // the pipe is out ("IsDrop")
  float m_dropFor = 0;      // seconds since it swung out
  bool m_pouring = false;
  bool m_toldFull = false;
};

// Registers HarvesterController with reflection.
void RegisterHarvesterControllerTypes();

}  // namespace furrow
