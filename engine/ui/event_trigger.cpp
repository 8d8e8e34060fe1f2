/*
 * Keeps one list of reactions per event type and runs the matching ones when a pointer event
 * arrives.
 */
#include "engine/ui/event_trigger.h"

namespace furrow {

void EventTrigger::AddListener(EventTriggerType type, Callable<void(PointerEventData&)> fn) {
  for (auto& t : triggers)
    if (t.eventID == type) {
      t.listeners += std::move(fn);
      return;
    }
  EventTriggerEntry e;
  e.eventID = type;
  e.listeners += std::move(fn);
  triggers.push_back(std::move(e));
}

void EventTrigger::RemoveAllListeners() {
  for (auto& t : triggers) t.listeners.Clear();
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
  // By index: a reaction may add entries.
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    // Copies are invoked because a reaction may add entries, and the vector could then move the
    // originals while they run.
    SceneEvent<> scene = triggers[i].callback;
    Multicast<void(PointerEventData&)> code = triggers[i].listeners;
    scene.Invoke();
    code.Invoke(e);
  }
}

}  // namespace furrow
