#include "game/controls/input_controller.h"

namespace furrow {

namespace {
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
  uint64_t id = StartCoroutine(LerpValue(RefOf(input), n));
  if (auto again = Triggers.find(n); again != Triggers.end()) again->second.coStart = id;
}

void InputController::OnPointerUp(IButtonAxis* input) {
  if (!input) return;
  auto it = Triggers.find(input->name());
  if (it == Triggers.end()) return;
  std::string n = input->name();
  uint64_t id = StartCoroutine(AntiLerpValue(RefOf(input), n));
  if (auto again = Triggers.find(n); again != Triggers.end()) again->second.coEnd = id;
}

Routine InputController::LerpValue(Ref<Component> control, std::string name) {
  if (auto it = Triggers.find(name); it != Triggers.end() && it->second.coEnd) StopCoroutine(it->second.coEnd);
  for (;;) {
    IButtonAxis* input = AsAxis(control);
    auto it = Triggers.find(name);
    if (!input || it == Triggers.end()) co_return;
    float target = input->axisValue();
    if (it->second.value == target) co_return;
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

}  // namespace furrow
