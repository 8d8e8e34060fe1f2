/*
 * Serves the gameplay scene with a notice panel and a handful of stateless helpers. Both Note
 * overloads go through ShowMessage, which gets the panel from GameManager::instance and reaches
 * its text and buttons by fixed child positions, so the panel's layout is part of the contract.
 * Without a GameManager or a panel the notice calls do nothing. Counters go to the settings store,
 * whole amounts through StoredProgress and fractional ones directly.
 */
#include "game/flow/notification.h"

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/finish_point.h"
#include "game/flow/game_manager.h"
#include "game/flow/stored_progress.h"

namespace furrow {

namespace {
// child 0 -> child path under the panel, or null when the layout is not as expected.
Transform* Child(GameObject* panel, std::initializer_list<int> path) {
  // An empty path gives the panel's own transform.
  if (!panel) return nullptr;
  Transform* t = panel->transform();
  for (int i : path) {
    // Once a step yields null, t stays null for the remaining indices, so a broken path ends as
    // null at whatever depth it breaks.
    t = t ? t->GetChild(i) : nullptr;
  }
  return t;
}

// Activates the panel if needed, sets the text, then leaves one of the two buttons on: with an
// action, {0, 2, 1} goes off and {0, 2, 2} comes on. ActionButton looks up the same {0, 2, 2}, so
// both paths must change together.
void ShowMessage(const std::string& message, bool withAction) {
  GameObject* p = Notification::panel();
  if (!p) return;
  if (!p->activeSelf()) p->SetActive(true);
  if (Transform* t = Child(p, {0, 1}))
    if (auto* text = t->GetComponent<Text>()) text->text = message;
  if (Transform* plain = Child(p, {0, 2, 1})) plain->gameObject()->SetActive(!withAction);
  if (Transform* action = Child(p, {0, 2, 2})) action->gameObject()->SetActive(withAction);
}

Button* ActionButton() {
  Transform* t = Child(Notification::panel(), {0, 2, 2});
  return t ? t->GetComponent<Button>() : nullptr;
}
}  // namespace

GameObject* Notification::panel() {
  GameManager* gm = GameManager::instance.Get();
  return gm ? gm->Notificationpanel.Get() : nullptr;
}

void Notification::Note(const std::string& message) { ShowMessage(message, false); }

// The message is shown even when the panel has no action button; _Event is then not attached.
void Notification::Note(const std::string& message, Callable<void()> _Event) {
  ShowMessage(message, true);
  Button* b = ActionButton();
  if (!b) return;
  b->onClick.AddListener(_Event);
  // The listener after it detaches the action, so each Note runs it on one press only.
  b->onClick.AddListener(Callable<void()>([_Event] { Notification::Removelistoner(_Event); }));
}

void Notification::Removelistoner(const Callable<void()>& _Event) {
  if (Button* b = ActionButton()) b->onClick.RemoveListener(_Event);
}

// Switches off before switching on, so passing the same object twice leaves it active.
void Notification::SetActiveOther(GameObject* _obj, GameObject* obj) {
  if (_obj) _obj->SetActive(false);
  if (obj) obj->SetActive(true);
}

// The stored number is read whatever its type (a counter saved as a float still counts) and
// the sum saturates, so a counter never wraps and progress is never lost to a type mismatch.
void Notification::SetIncrement(const std::string& Name, int value) { StoredProgress::Add(Name, value); }

// A stored float keeps its fraction, while other types count by their whole part: the text "2.7"
// counts as 2. The sum is written back as a float, so an int 5 plus 0.5 becomes 5.5 and the entry
// changes type.
void Notification::SetIncrement(const std::string& Name, float value) {
  SettingsEntry e;
  float base = 0.0f;
  if (Settings().Find(Name, e))
    base = e.type == SettingType::Float ? e.floatValue
                                        : static_cast<float>(StoredProgress::ReadWhole(Name).value_or(0));
  Settings().SetFloat(Name, base + value);
}

TransfromObj Notification::GetTransformValues(const Transform* trans) {
  TransfromObj o;
  if (!trans) return o;
  o.position = trans->position();
  o.rotation = trans->eulerAngles();
  return o;
}

// Takes what GetTransformValues returns, world position and Euler angles; scale is not part of the
// record and stays as it is.
void Notification::SetTransformValues(Transform* trans, const TransfromObj& values) {
  if (!trans) return;
  trans->set_position(values.position);
  trans->set_eulerAngles(values.rotation);
}

// Replaces all three callbacks at once, so an empty one clears its slot.
void Notification::SetEvents(FinishPoint* point, ColliderCallback enter, ColliderCallback stay, ColliderCallback exit) {
  if (!point) return;
  point->TriggerEnter = std::move(enter);
  point->TriggerStay = std::move(stay);
  point->TriggerExit = std::move(exit);
}

// Looks the name up by text: Milk is 3, kNames[3] is "Milk", and the search returns 3. Values
// outside 0 to 5 are turned away before they index the table and give 0, the same answer as Wheat.
int Notification::GetEnumIndex(ProductNames name) {
  static const char* const kNames[] = {"Wheat", "Corn", "Rice", "Milk", "Meat", "Null"};
  int v = static_cast<int>(name);
  if (v < 0 || v > 5) return 0;
  std::string text = kNames[v];
  for (int i = 0; i < 6; ++i)
    if (text == kNames[i]) return i;
  return 0;
}

void RegisterNotificationTypes() {
  Reflect::Record<TransfromObj>("TransfromObj", [](auto& f) {
    f.Field("position", &TransfromObj::position);
    f.Field("rotation", &TransfromObj::rotation);
  });
  // These numbers follow the order of kNames in GetEnumIndex; a new product has to go into both,
  // and into the bounds there.
  Reflect::Enum<ProductNames>("ProductNames",
                              {{"Wheat", 0}, {"Corn", 1}, {"Rice", 2}, {"Milk", 3}, {"Meat", 4}, {"Null", 5}});
}

}  // namespace furrow
