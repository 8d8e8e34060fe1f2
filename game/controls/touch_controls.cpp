/*
 * Turns touches, keys and slider levers into steering, throttle and look values. Pointer events on
 * the wheel only store where the finger is and whether it holds on; the wheel's own update turns
 * that into an angle and writes it to a shared axis. Buttons pass their presses to the
 * InputController, with which they register when enabled. The drag area publishes one static
 * number that the look component reads, while the levers keep their results in their own fields.
 * Keys are written in LateUpdate, which leaves steering to the wheel while that is active on the
 * same axis.
 */
#include "game/controls/touch_controls.h"

#include "engine/input/input.h"
#include "engine/reflect/registry.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/controls/input_controller.h"

namespace furrow {

namespace {
// The mean of the four corners stays put while the wheel turns about its middle, so the centre can
// be taken at any steering angle.
Vector2 CentreOf(const RectTransform* r) {
  auto c = r->ScreenCorners();
  return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}
// The angle is unsigned, 0 to 180: a point straight right and one straight left both give 90. The
// caller has to work out the side itself.
float AngleFromUp(Vector2 d) { return Vector3::Angle({0, 1, 0}, {d.x, d.y, 0}); }
}  // namespace

// ---------------------------------------------------------------- steering wheel

void InputSteer::OnEnable() { InputController::Instance()->Register(this); }

void InputSteer::Start() {
  if (!steeringWheelRect) steeringWheelRect = Ref<RectTransform>(GetComponent<RectTransform>());
  if (RectTransform* r = steeringWheelRect.Get()) steeringWheelCenter = CentreOf(r);
  auto* trigger = GetComponent<EventTrigger>();
  if (!trigger) trigger = gameObject()->AddComponent<EventTrigger>();
  // The handlers capture a Ref and test it on each event, so they do nothing once it no longer
  // yields the wheel.
  Ref<InputSteer> self(this);
  trigger->AddListener(EventTriggerType::PointerDown, Callable<void(PointerEventData&)>([self](PointerEventData& e) {
    e.Use();
    if (InputSteer* s = self.Get()) s->PressAt(e.position);
  }));
  trigger->AddListener(EventTriggerType::Drag, Callable<void(PointerEventData&)>([self](PointerEventData& e) {
    e.Use();
    if (InputSteer* s = self.Get()) s->DragTo(e.position);
  }));
  trigger->AddListener(EventTriggerType::EndDrag, Callable<void(PointerEventData&)>([self](PointerEventData&) {
    if (InputSteer* s = self.Get()) s->EndDrag();
  }));
  // A tap lets go too, or the wheel would stay held and never centre itself.
  trigger->AddListener(EventTriggerType::PointerUp, Callable<void(PointerEventData&)>([self](PointerEventData&) {
    if (InputSteer* s = self.Get()) s->EndDrag();
  }));
}

void InputSteer::PressAt(Vector2 screen) {
  // The centre is taken again here so a resized window still turns around the wheel.
  if (RectTransform* r = steeringWheelRect.Get()) steeringWheelCenter = CentreOf(r);
  steeringWheelPressed = true;
  steeringWheelTouchPos = screen;
  // Measuring the starting angle at the press makes the first difference zero, so grabbing the rim
  // anywhere does not make the wheel jump.
  steeringWheelTempAngle = AngleFromUp(screen - steeringWheelCenter);
}

void InputSteer::Update() {
  float keys = keysAxis.empty() ? 0.0f : Input::GetAxisRaw(keysAxis);
  // A finger on the wheel wins over the keys. With neither in use the other branch runs too,
  // because it also brings the wheel back to centre.
  if (!steeringWheelPressed && Mathf::IsFinite(keys) && std::fabs(keys) > 0.001f) SteerFromKeys(keys, Time::deltaTime());
  else SteeringWheelControlling();
  InputController::SetValue(_name, GetSteeringWheelInput());
}

void InputSteer::SteerFromKeys(float keys, float dt) {
  // Moves at constant speed: with 270 degrees and 0.25 seconds the rate is 1080 degrees a second,
  // so a 0.02 second frame turns 21.6 degrees. A time of zero or less gives a rate so large that
  // the target is reached in one ordinary frame.
  float target = Mathf::Clamp(keys, -1.0f, 1.0f) * steeringWheelMaximumsteerAngle;
  float rate = keysFullLockSeconds > 0 ? steeringWheelMaximumsteerAngle / keysFullLockSeconds : 1e9f;
  steeringWheelAngle = Mathf::MoveTowards(steeringWheelAngle, target, rate * std::max(dt, 0.0f));
  if (RectTransform* r = steeringWheelRect.Get()) r->transform()->set_localEulerAngles({0, 0, -steeringWheelAngle});
}

void InputSteer::SteeringWheelControlling() {
  if (steeringWheelPressed) {
    Vector2 d = steeringWheelTouchPos - steeringWheelCenter;
    steeringWheelNewAngle = AngleFromUp(d);
    // Close to the centre a tiny movement swings the angle widely, so the wheel ignores it there.
    // The reference angle below is still updated, which avoids a jump when the finger leaves this
    // zone.
    if (d.Magnitude() > steeringWheelCenterDeadZoneRadius) {
      float diff = steeringWheelNewAngle - steeringWheelTempAngle;
      // Clockwise motion raises the unsigned angle on the right half and lowers it on the left.
      // Going from 80 to 90 on the right adds 10, and going from 90 to 80 on the left subtracts
      // -10, which also adds 10.
      if (steeringWheelTouchPos.x > steeringWheelCenter.x) steeringWheelAngle += diff;
      else steeringWheelAngle -= diff;
    }
    // Clamping the stored angle, not just the output, means a finger that overshoots full lock
    // gets a response as soon as it turns back.
    steeringWheelAngle =
        Mathf::Clamp(steeringWheelAngle, -steeringWheelMaximumsteerAngle, steeringWheelMaximumsteerAngle);
    steeringWheelTempAngle = steeringWheelNewAngle;
  } else if (!Mathf::Approximately(0.0f, steeringWheelAngle)) {
    // The reset speed is degrees per call. From 50 with a speed of 20 the wheel goes to 30, 10,
    // then 0; without this test it would swing past zero and back. The early return leaves the
    // picture at its last angle until the next call, which finds zero and falls through to the
    // rotation.
    if (steeringWheelResetPosSpeed > std::fabs(steeringWheelAngle)) {
      steeringWheelAngle = 0;
      return;
    }
    steeringWheelAngle += steeringWheelAngle > 0 ? -steeringWheelResetPosSpeed : steeringWheelResetPosSpeed;
  }
  if (RectTransform* r = steeringWheelRect.Get()) r->transform()->set_localEulerAngles({0, 0, -steeringWheelAngle});
}

float InputSteer::GetSteeringWheelInput() const {
  // A zero maximum would divide by zero below. Otherwise the result is rounded to hundredths: 100
  // of 270 degrees gives 0.37.
  if (steeringWheelMaximumsteerAngle == 0) return 0;
  return Mathf::Round(steeringWheelAngle / steeringWheelMaximumsteerAngle * 100.0f) / 100.0f;
}

// ---------------------------------------------------------------- pedals and arrows

void CustomButton::OnEnable() {
  Button::OnEnable();
  InputController::Instance()->Register(this);
}

void CustomButton::OnPointerDown(PointerEventData& e) {
  Button::OnPointerDown(e);
  InputController::Instance()->OnPointerDown(this);
}

void CustomButton::OnPointerUp(PointerEventData& e) {
  Button::OnPointerUp(e);
  InputController::Instance()->OnPointerUp(this);
}

// ---------------------------------------------------------------- looking around

void DragInput::BegainDrag() {
  if (Input::TouchCount() > 0) point = Input::GetTouch(0).position;
}

void DragInput::Drag() {
  int n = Input::TouchCount();
  if (n > 0) {
    Touch last = Input::GetTouch(n - 1);
    if (last.phase != TouchPhase::Stationary && last.phase != TouchPhase::Ended) {
      point2 = last.position;
      // The distance is measured from where the drag began, not from the previous frame, so it
      // grows as the finger moves away. A finger 100 to the right in a 0.02 second frame gives 80.
      // A stationary or lifted finger falls through to zero.
      inputMove = Time::deltaTime() * ((point2 - point).x * 40.0f);
      return;
    }
  }
  inputMove = 0;
}

float MouseLook::ClampAngle(float angle, float min, float max) {
  // The remainder keeps its sign, so 370 becomes 10 and -370 becomes -10. With limits of -360 and
  // 360 the angle wraps before it can hit a stop, so turning is endless; narrower limits do stop
  // it.
  angle = std::fmod(angle, 360.0f);
  return Mathf::Clamp(angle, min, max);
}

void MouseLook::Update() {
  switch (axes) {
    case RotationAxes::MouseXAndY: {
      // Angles are accumulated and applied to the rotation saved in Start, not to the current one,
      // so rounding errors do not build up in the transform.
      rotationX = ClampAngle(rotationX + DragInput::inputMove * sensitivityX, minimumX, maximumX);
      rotationY = ClampAngle(rotationY + Input::GetAxis("Mouse Y") * sensitivityY, minimumY, maximumY);
      Quaternion qx = Quaternion::AngleAxis(rotationX, Vector3::up());
      // Negating the axis here has the same effect as negating the angle in the MouseY case, so a
      // positive rotationY tilts the same way in both.
      Quaternion qy = Quaternion::AngleAxis(rotationY, -Vector3::right());
      transform()->set_localRotation(originalRotation * qx * qy);
      break;
    }
    case RotationAxes::MouseX:
      rotationX = ClampAngle(rotationX + DragInput::inputMove * sensitivityX, minimumX, maximumX);
      transform()->set_localRotation(originalRotation * Quaternion::AngleAxis(rotationX, Vector3::up()));
      break;
    case RotationAxes::MouseY:
      rotationY = ClampAngle(rotationY + DragInput::inputMove * sensitivityY, minimumY, maximumY);
      transform()->set_localRotation(originalRotation * Quaternion::AngleAxis(-rotationY, Vector3::right()));
      break;
  }
}

// ---------------------------------------------------------------- levers

float HandlesController::ReleaseThrottle(float v, float dt) {
  // Below 3.5 the lever slides back to zero at 2 units a second, from either side: 3 becomes 2.96
  // after a 0.02 second step. Above 3.5 it latches at 4, so full throttle stays on without a
  // finger.
  if (v < 3.5f) return Mathf::MoveTowards(v, 0.0f, 2.0f * dt);
  if (v > 3.5f) return 4.0f;
  return v;
}

void HandlesController::FixedUpdate() {
  float dt = Time::fixedDeltaTime();
  Slider* race = RaceSlider.Get();
  Slider* steer = SteerSlider.Get();
  // The flags are true while the lever is released, since pointer down clears them. The return
  // movement therefore never fights the finger.
  if (race && isRace) race->set_value(ReleaseThrottle(race->value(), dt));
  if (steer && isSteer) steer->set_value(Mathf::MoveTowards(steer->value(), 0.0f, 2.0f * dt));
  float r = race ? race->value() : 0.0f;
  if (r > 0) {
    // Forward throttle needs the lever at 4 to reach 1, so 2 gives 0.5, while reverse is already
    // full at -1.
    Vertical = Mathf::Clamp01(r * 0.25f);
    Brake = 0;
  } else if (r < 0) {
    Vertical = Mathf::Clamp(r, -1.0f, 0.0f);
    Brake = 0;
  } else {
    Vertical = 0;
    // The brake comes on only at exactly zero, which MoveTowards does reach. A lever let go at 3
    // thus takes about 1.5 seconds before braking starts. A missing slider reads as zero and
    // brakes as well.
    Brake = 1;
  }
  float s = steer ? steer->value() : 0.0f;
  Horizontal = s == 0 ? 0.0f : Mathf::Clamp(s, -1.0f, 1.0f);
}

void HandlesController::Update() {
  int active = 0;
  for (auto& c : contents)
    if (RectTransform* r = c.Get(); r && r->gameObject()->activeSelf()) ++active;
  // Three active entries give 10 + 3 * 114 = 352. Only the width changes; the bar keeps its
  // height.
  width = 10.0f + 114.0f * static_cast<float>(active);
  if (RectTransform* bg = backGroud.Get()) bg->sizeDelta = {width, bg->sizeDelta.y};
}

// ---------------------------------------------------------------- keyboard and gamepad

void KeyboardDrive::LateUpdate() {
  // No control moves the vehicle before START (nor on a panel that holds the game).
  ILevelControls* level = ILevelControls::Current();
  // Without a level, driving is allowed, but the shortcut keys below still need one.
  bool playing = !level || level->IsPlaying();
  float h = playing ? Input::GetAxis("Horizontal") : 0.0f;
  float v = playing ? Input::GetAxis("Vertical") : 0.0f;
  auto& axes = InputController::Instance()->Triggers;
  // Adds a missing axis entry and leaves an existing value alone.
  axes.try_emplace("Horizontal");
  axes.try_emplace("Vertical");
  // Only while a key or stick is in use, so the on-screen controls keep their axes otherwise.
  bool steering = std::fabs(h) > 0.001f;
  bool driving = std::fabs(v) > 0.001f;
  // Inactive wheels are searched too, so one hidden now is remembered, and the next lines decide
  // each frame whether it steers.
  if (!m_wheel) m_wheel = Ref<InputSteer>(FindObjectOfType<InputSteer>(true));
  InputSteer* wheel = m_wheel.Get();
  bool wheelSteers = wheel && wheel->isActiveAndEnabled() && wheel->_name == "Horizontal";
  // The flag from the previous frame allows one last write after the key is let go. Full right
  // writes 1, the release writes a value near 0, and later frames write nothing; without that last
  // write the axis would stay turned.
  if (!wheelSteers && (steering || m_steering)) InputController::SetValue("Horizontal", h);
  if (driving || m_driving) InputController::SetValue("Vertical", v);
  // Stored after the writes above, which need the previous frame's values.
  m_steering = steering;
  m_driving = driving;
  if (level && level->IsPlaying()) {
    if (Input::GetKeyDown(KeyCode::C)) level->OnClickCamera();
    if (Input::GetKeyDown(KeyCode::H)) level->OnClickHorn();
    if (Input::GetKeyDown(KeyCode::F)) level->OnClickFuel();
  }
}

void RegisterTouchControlTypes() {
  Reflect::Component<InputSteer>("InputSteer", [](auto& f) {
    // The keyboard settings keysAxis and keysFullLockSeconds are not registered, so reflection
    // does not reach them through this list.
    f.Field("_name", &InputSteer::_name);
    f.Field("_sensitivity", &InputSteer::_sensitivity);
    f.Field("steeringWheelMaximumsteerAngle", &InputSteer::steeringWheelMaximumsteerAngle);
    f.Field("steeringWheelResetPosSpeed", &InputSteer::steeringWheelResetPosSpeed);
    f.Field("steeringWheelCenterDeadZoneRadius", &InputSteer::steeringWheelCenterDeadZoneRadius);
    f.Field("steeringWheelRect", &InputSteer::steeringWheelRect);
    f.Field("_axisValue", &InputSteer::_axisValue);
  });
  Reflect::Component<CustomButton>("CustomButton", [](auto& f) {
    f.template Base<Button>();
    f.Field("_name", &CustomButton::_name);
    f.Field("_axisValue", &CustomButton::_axisValue);
    f.Field("_sensitivity", &CustomButton::_sensitivity);
  });
  Reflect::Component<DragInput>("DragInput", [](auto& f) {
    f.Method("BegainDrag", &DragInput::BegainDrag);
    f.Method("Drag", &DragInput::Drag);
    f.Method("DragEnd", &DragInput::DragEnd);
  });
  // These numbers repeat the enum's values in the header and must change together with them.
  Reflect::Enum<MouseLook::RotationAxes>("RotationAxes", {{"MouseXAndY", 0}, {"MouseX", 1}, {"MouseY", 2}});
  Reflect::Component<MouseLook>("MouseLook", [](auto& f) {
    f.Field("axes", &MouseLook::axes);
    f.Field("sensitivityX", &MouseLook::sensitivityX);
    f.Field("sensitivityY", &MouseLook::sensitivityY);
    f.Field("minimumX", &MouseLook::minimumX);
    f.Field("maximumX", &MouseLook::maximumX);
    f.Field("minimumY", &MouseLook::minimumY);
    f.Field("maximumY", &MouseLook::maximumY);
  });
  Reflect::Component<HandlesController>("HandlesController", [](auto& f) {
    f.Field("RaceSlider", &HandlesController::RaceSlider);
    f.Field("SteerSlider", &HandlesController::SteerSlider);
    f.Field("backGroud", &HandlesController::backGroud);
    f.Field("contents", &HandlesController::contents);
    f.Method("OnRacePointerDown", &HandlesController::OnRacePointerDown);
    f.Method("OnRacePointerUp", &HandlesController::OnRacePointerUp);
    f.Method("OnSteerPointerDown", &HandlesController::OnSteerPointerDown);
    f.Method("OnSteerPointerUp", &HandlesController::OnSteerPointerUp);
  });
  Reflect::Component<KeyboardDrive>("KeyboardDrive", [](auto&) {});
  Reflect::Component<CustomDropdown>("CustomDropdown", [](auto& f) { f.template Base<Dropdown>(); });
}

}  // namespace furrow
