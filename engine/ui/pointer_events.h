// What a finger (or the mouse) does to the interface, and the interfaces that receive it.
// Any Behaviour may implement the handlers; the event system calls every enabled handler on
// the object it picks (the nearest one up from the touched graphic that has any).
#pragma once

#include <string>

#include "engine/core/object.h"

namespace furrow {

enum class PointerPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct PointerEventData {
  int pointerId = 0;         // finger id; the mouse is -1
  Vector2 position;          // screen pixels, origin bottom-left
  Vector2 delta;             // since the pointer's previous event
  Vector2 pressPosition;     // where it went down
  bool used = false;         // a handler may mark the event taken
  void Use() { used = true; }

  bool pressed = false;      // down at the moment
  bool dragging = false;     // a drag began (moved past the threshold with a drag handler)
  bool eligibleForClick = false;
  int clickCount = 0;
  bool useDragThreshold = true;  // a potential-drag handler may turn it off (sliders follow at once)
  Ref<GameObject> pointerEnter;  // object under the pointer
  Ref<GameObject> pointerPress;  // object that took the press
  Ref<GameObject> pointerDrag;   // object that takes the drag
  Ref<GameObject> rawPointerPress;  // object first hit when it went down
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Called when the pointer goes down on an object that takes drags, before any drag begins.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

// The selected object (an edited number field) hears when it gains and loses the selection.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

enum class UiKey { Backspace = 0, Return = 1, Escape = 2 };

// Keyboard text for the selected object (from the platform's text input).
class ITextInputHandler {
 public:
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(const std::string& utf8) = 0;
  virtual void OnKey(UiKey key) = 0;
};

}  // namespace furrow
