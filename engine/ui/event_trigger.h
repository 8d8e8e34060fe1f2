// Scene-wired and code-added reactions to pointer events on one object.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/ui/pointer_events.h"

namespace furrow {

// The values are explicit and leave a gap after Drag, so they can't serve as dense array indices.
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  BeginDrag = 13,
  EndDrag = 14,
};

// Fire runs the scene callback before the listeners, and only the listeners receive the event
// data.
struct EventTriggerEntry {
  static constexpr bool kIsRecord = true;
  EventTriggerType eventID = EventTriggerType::PointerClick;
  SceneEvent<> callback;                           // wired in scene data
  Multicast<void(PointerEventData&)> listeners;    // added by code; they see the event
};

// Implementing all these interfaces makes the object a handler for each of them even when
// `triggers` is empty. The event system's upward search stops here, so a parent that handles drags
// gets none that start on this object.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  // Several entries may share a type: each of them fires, but AddListener extends the first.
  std::vector<EventTriggerEntry> triggers;

  // Adds a listener to the entry of that type (made when missing).
  void AddListener(EventTriggerType type, Callable<void(PointerEventData&)> fn);
  // Clears only the listeners added by code; the entries and their scene callbacks stay.
  void RemoveAllListeners();

  void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }

 private:
  void Fire(EventTriggerType type, PointerEventData& e);
};

}  // namespace furrow
