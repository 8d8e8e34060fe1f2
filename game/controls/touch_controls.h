// The on-screen controls of the gameplay screen: steering wheel, pedal and arrow buttons,
// a drag area for looking around, and the lever sliders.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/pointer_events.h"
#include "game/controls/interfaces.h"

namespace furrow {

class RectTransform;
class Slider;

// The steering wheel: writes the "Horizontal" axis straight from its rotation.
class InputSteer : public Behaviour, public AxisControl {
 public:
  static constexpr RunOrder kRunOrder = RunOrder::Input;  // before the vehicles
  InputSteer() { _axisValue = 1; }  // not used by the wheel
  float steeringWheelAngle = 0;
  float steeringWheelMaximumsteerAngle = 270;
  float steeringWheelResetPosSpeed = 20;
  float steeringWheelCenterDeadZoneRadius = 5;
  float steeringWheelTempAngle = 0;
  float steeringWheelNewAngle = 0;
  bool steeringWheelPressed = false;
  Vector2 steeringWheelCenter;
  Vector2 steeringWheelTouchPos;
  Ref<RectTransform> steeringWheelRect;
  // The keys and the gamepad stick turn the wheel too (so it is the one writer of its axis):
  // toward full lock in this many seconds while held; let go, the wheel centres itself.
  std::string keysAxis = "Horizontal";
  float keysFullLockSeconds = 0.25f;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override { steeringWheelPressed = false; }

  void SteeringWheelControlling();
  float GetSteeringWheelInput() const;
  // The finger's events (the wheel's own event trigger calls them).
  void PressAt(Vector2 screen);
  void DragTo(Vector2 screen) { steeringWheelTouchPos = screen; }
  // The end of a drag, and a finger lifted without one: the wheel is let go either way.
  void EndDrag() { steeringWheelPressed = false; }
  // One frame of keyboard or stick steering toward `keys` (-1 to 1) of full lock.
  void SteerFromKeys(float keys, float dt);
};

// A pedal or arrow button: ramps its axis toward `_axisValue` while held.
class CustomButton : public Button, public AxisControl {
 public:
  static constexpr RunOrder kRunOrder = RunOrder::Input;  // before the vehicles
  void OnEnable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
};

// A horizontal drag on a screen area turns into a shared look value.
class DragInput : public Behaviour {
 public:
  static inline float inputMove = 0;
  Vector2 point, point2;
  void BegainDrag();
  void Drag();
  void DragEnd() { inputMove = 0; }
};

class MouseLook : public Behaviour {
 public:
  enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15, sensitivityY = 15;
  float minimumX = -360, maximumX = 360, minimumY = -60, maximumY = 60;
  float rotationX = 0, rotationY = 0;
  Quaternion originalRotation;
  void Start() override { originalRotation = transform()->localRotation(); }
  void Update() override;
  static float ClampAngle(float angle, float min, float max);
};

// Two lever sliders (throttle and steering) and a bar sized to its visible buttons.
class HandlesController : public Behaviour {
 public:
  static constexpr RunOrder kRunOrder = RunOrder::Input;  // before the vehicles
  Ref<Slider> RaceSlider, SteerSlider;
  bool isRace = true, isSteer = true;
  float Vertical = 0, Horizontal = 0, Brake = 0;
  Ref<RectTransform> backGroud;
  std::vector<Ref<RectTransform>> contents;
  float width = 50;
  void FixedUpdate() override;
  void Update() override;
  void OnRacePointerDown() { isRace = false; }
  void OnRacePointerUp() { isRace = true; }
  void OnSteerPointerDown() { isSteer = false; }
  void OnSteerPointerUp() { isSteer = true; }
  // One physics step of the throttle lever's release rule.
  static float ReleaseThrottle(float v, float dt);
};

// A dropdown list without the click-away blocker behind its open list.
class CustomDropdown : public Dropdown {
 protected:
  GameObject* CreateBlocker(Canvas*) override { return nullptr; }
};

// Keyboard and gamepad drive the same axes as the on-screen controls, only while the level
// is being played; C, H and F work the camera, horn and fuel buttons. Steering goes through
// the on-screen wheel while it shows, so "Horizontal" has one writer.
class KeyboardDrive : public Behaviour {
 public:
  static constexpr RunOrder kRunOrder = RunOrder::Input;  // before the vehicles
  void LateUpdate() override;

 private:
  bool m_steering = false, m_driving = false;
  Ref<InputSteer> m_wheel;
};

void RegisterTouchControlTypes();

}  // namespace furrow
