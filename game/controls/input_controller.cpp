/*
 * Moves named axis values toward a pressed control's target, and back to 0 after the last release,
 * one step per fixed update. A control has to be registered before its presses count. Presses join
 * the axis's held list and start LerpValue; releasing the last one starts AntiLerpValue. Each
 * routine first stops the other kind, so the two do not pull on one value together.
 */
#include "game/controls/input_controller.h"

#include "engine/reflect/registry.h"

namespace furrow {

namespace {
// Component and IButtonAxis are separate bases, so only a dynamic cast gets from one to the other;
// an empty reference gives null.
IButtonAxis* AsAxis(const Ref<Component>& c) { return dynamic_cast<IButtonAxis*>(c.Get()); }
Ref<Component> RefOf(IButtonAxis* input) { return Ref<Component>(dynamic_cast<Component*>(input)); }
}  // namespace

void InputController::Register(IButtonAxis* input) {
  if (!input) return;
  std::string n = input->name();
  Triggers.erase(n);
  Triggers[n] = AxisValue{};
}

void InputController::OnPointerDown(IButtonAxis* input) {
  if (!input) return;
  auto it = Triggers.find(input->name());
  if (it == Triggers.end()) return;
  std::string n = input->name();
  Ref<Component> control = RefOf(input);
  auto& held = it->second.held;
  // Drops dead references and any earlier entry of this control, so a repeated press moves it to
  // the end instead of listing it twice.
  std::erase_if(held, [&](const Ref<Component>& c) { return !c || c.Get() == control.Get(); });
  held.push_back(control);
  StartPress(control, n);
}

void InputController::OnPointerUp(IButtonAxis* input) {
  if (!input) return;
  auto it = Triggers.find(input->name());
  if (it == Triggers.end()) return;
  std::string n = input->name();
  Component* control = dynamic_cast<Component*>(input);
  auto& held = it->second.held;
  // Must be read before the erase, which removes the entry it looks at.
  bool wasLatest = !held.empty() && held.back().Get() == control;
  std::erase_if(held, [&](const Ref<Component>& c) { return !c || c.Get() == control; });
  if (!held.empty()) {
    // Another control still holds the axis: an earlier press that is let go changes
    // nothing; the latest let go hands the axis back to the one before it.
    if (wasLatest) StartPress(held.back(), n);
    return;
  }
  uint64_t id = StartCoroutine(AntiLerpValue(RefOf(input), n));
  if (auto again = Triggers.find(n); again != Triggers.end()) again->second.coEnd = id;
}

void InputController::StartPress(const Ref<Component>& control, const std::string& name) {
  if (auto it = Triggers.find(name); it != Triggers.end() && it->second.coStart) StopCoroutine(it->second.coStart);
  uint64_t id = StartCoroutine(LerpValue(control, name));
  // Looks the axis up again because its entry may have gone while the coroutine was being started.
  if (auto again = Triggers.find(name); again != Triggers.end()) again->second.coStart = id;
}

// Control and name are taken by value: the coroutine outlives the call, and references could
// dangle after the first wait.
Routine InputController::LerpValue(Ref<Component> control, std::string name) {
  if (auto it = Triggers.find(name); it != Triggers.end() && it->second.coEnd) StopCoroutine(it->second.coEnd);
  for (;;) {
    IButtonAxis* input = AsAxis(control);
    auto it = Triggers.find(name);
    if (!input || it == Triggers.end()) co_return;
    float target = input->axisValue();
    if (it->second.value == target) co_return;
    // With a fixed step of 0.02 and a sensitivity of 5 the value moves 0.1 per update. MoveTowards
    // stops exactly at the target, so the equality test above can end the loop.
    it->second.value = Mathf::MoveTowards(it->second.value, target, Time::fixedDeltaTime() * input->sensitivity());
    co_await WaitForFixedUpdate();
  }
}

Routine InputController::AntiLerpValue(Ref<Component> control, std::string name) {
  auto first = Triggers.find(name);
  if (first != Triggers.end() && first->second.coStart) StopCoroutine(first->second.coStart);
  if (first == Triggers.end()) co_return;
  for (;;) {
    IButtonAxis* input = AsAxis(control);
    auto it = Triggers.find(name);
    if (!input || it == Triggers.end()) co_return;
    if (it->second.value == 0.0f) co_return;
    it->second.value = Mathf::MoveTowards(it->second.value, 0.0f, Time::fixedDeltaTime() * input->sensitivity());
    co_await WaitForFixedUpdate();
  }
}

void InputController::SetValue(const std::string& name, float value) {
  auto& t = Instance()->Triggers;
  auto it = t.find(name);
  if (it != t.end()) it->second.value = value;
}

float InputController::AxisInput(const std::string& axisName) {
  auto& t = Instance()->Triggers;
  auto it = t.find(axisName);
  return it == t.end() ? 0.0f : it->second.value;
}

void RegisterInputControllerTypes() {
  Reflect::Component<InputController>("InputController", [](auto&) {});
}

}  // namespace furrow
