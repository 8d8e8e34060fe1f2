/*
 * Turns single key, mouse, touch and pad changes into the per-frame picture the game reads.
 * Setters change held state at once and mark edges, BeginFrame clears those edges and ages the
 * touches, and Update steps the keyboard axes once the events are in. Keyboard and pad buttons
 * meet in m_holds, a count per key, so axes and buttons read both in the same way. The mouse also
 * feeds the touch list, where a TouchSource says whose touch a slot is. Calling BeginFrame after
 * the events would wipe the edges they had just set.
 */
#include "engine/input/input_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace furrow {
namespace {

size_t Index(KeyCode key) { return static_cast<size_t>(key); }

// None and Count fail here, so an unmapped key marks nothing and no index runs past the key
// arrays.
bool ValidKey(KeyCode key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < kKeyCodeCount;
}

}  // namespace

InputState& TheInputState() {
  static InputState state;
  return state;
}

InputState::InputState() {
  for (const VirtualAxis& a : DefaultAxes()) m_axes.push_back({a, 0.0f});
}

void InputState::Reset() {
  // Copied out first because assigning a fresh InputState puts back 1280 x 720 and a scale of 1.
  const int w = m_width, h = m_height;
  const float sx = m_windowScaleX, sy = m_windowScaleY;
  *this = InputState();
  m_width = w;
  m_height = h;
  m_windowScaleX = sx;
  m_windowScaleY = sy;
}

void InputState::BeginFrame() {
  m_downEdge.fill(false);
  m_upEdge.fill(false);
  m_mouseDownEdge.fill(false);
  m_mouseUpEdge.fill(false);
  m_mouseDelta = {};
  m_scroll = {};
  // Touches that ended last frame go before pending ends become real ones. The other way round, a
  // tap's Ended would be erased before the game could read it.
  m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                 [](const TouchSlot& s) {
                                   return s.touch.phase == TouchPhase::Ended ||
                                          s.touch.phase == TouchPhase::Canceled;
                                 }),
                  m_touches.end());
  for (TouchSlot& s : m_touches) {
    s.touch.deltaPosition = {};
    if (s.endPending) {
      s.touch.phase = s.pendingPhase;
      s.endPending = false;
    } else {
      s.touch.phase = TouchPhase::Stationary;
    }
  }
}

void InputState::Update(float deltaTime) {
  if (!std::isfinite(deltaTime) || deltaTime < 0.0f) {
    Log::Warning("Input: ignoring a frame time that is negative or not finite");
    return;
  }
  for (AxisEntry& e : m_axes) {
    // Mouse axes hold no smoothed value; Axis works them out from this frame's movement or scroll.
    if (e.def.source != AxisSource::Keys) continue;
    e.value = StepAxis(e.value, KeysRaw(e.def), deltaTime, e.def.sensitivity, e.def.gravity, e.def.snap);
  }
}

// --- Screen ---

void InputState::SetScreenSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    Log::Warning("Input: ignoring screen size " + std::to_string(pixelWidth) + "x" +
                 std::to_string(pixelHeight));
    return;
  }
  m_width = pixelWidth;
  m_height = pixelHeight;
  // Pixels per window unit: a surface 2560 wide in a window of 1280 gives 2, so a mouse at x 100
  // lands on pixel 200.
  m_windowScaleX = windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
  m_windowScaleY = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
}

// The corners of the normalised range land on the corner pixels, as the mouse's do.
Vector2 InputState::FingerToPixels(float x, float y) const {
  // At 1280 x 720, (0, 0) in the top left becomes (0, 719) and (1, 1) becomes (1279, 0).
  return {Mathf::Clamp01(x) * static_cast<float>(m_width - 1),
          (1.0f - Mathf::Clamp01(y)) * static_cast<float>(m_height - 1)};
}

Vector2 InputState::WindowToPixels(float x, float y) const {
  return {x * m_windowScaleX, static_cast<float>(m_height - 1) - y * m_windowScaleY};
}

Vector2 InputState::WindowDeltaToPixels(float dx, float dy) const {
  return {dx * m_windowScaleX, -dy * m_windowScaleY};
}

// --- Keys ---

void InputState::AddHold(KeyCode key, int delta) {
  // Counts holders, so one source can't release a key another still holds. Two pads pressing the
  // same button take it 0, 1, 2 with one down edge; letting go takes it 2, 1, 0 with one up edge.
  // The count stays within 0 to 255, the range of its byte.
  const size_t k = Index(key);
  const int before = m_holds[k];
  const int after = std::max(0, before + delta);
  m_holds[k] = static_cast<std::uint8_t>(std::min(after, 255));
  if (before == 0 && after > 0) m_downEdge[k] = true;
  if (before > 0 && after == 0) m_upEdge[k] = true;
}

void InputState::SetPhysicalKey(KeyCode key, bool down) {
  if (!ValidKey(key)) return;
  bool& held = m_keyboard[Index(key)];
  // Only real changes reach AddHold; a repeated press would raise the count twice, and a single
  // release would then leave the key held.
  if (held == down) return;
  held = down;
  const int delta = down ? 1 : -1;
  AddHold(key, delta);
  // The platform back key: Escape on a keyboard, the back button on a phone.
  if (key == KeyCode::Escape) AddHold(KeyCode::Back, delta);
  // With Escape and Back both pressed each count is 2, so releasing one of them leaves both
  // reading as held.
  if (key == KeyCode::Back) AddHold(KeyCode::Escape, delta);
}

bool InputState::Key(KeyCode key) const { return ValidKey(key) && m_holds[Index(key)] > 0; }
bool InputState::KeyDown(KeyCode key) const { return ValidKey(key) && m_downEdge[Index(key)]; }
bool InputState::KeyUp(KeyCode key) const { return ValidKey(key) && m_upEdge[Index(key)]; }

bool InputState::AnyKey() const {
  return std::any_of(m_holds.begin(), m_holds.end(), [](std::uint8_t h) { return h > 0; }) ||
         std::find(m_mouseHeld.begin(), m_mouseHeld.end(), true) != m_mouseHeld.end();
}

bool InputState::AnyKeyDown() const {
  return std::find(m_downEdge.begin(), m_downEdge.end(), true) != m_downEdge.end() ||
         std::find(m_mouseDownEdge.begin(), m_mouseDownEdge.end(), true) != m_mouseDownEdge.end();
}

// --- Mouse ---

void InputState::MouseMotion(Vector2 position, Vector2 delta) {
  m_mousePosition = position;
  m_mouseDelta += delta;
  TouchMove({TouchOrigin::Mouse, 0, 0}, position);
}

void InputState::MouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  bool& held = m_mouseHeld[static_cast<size_t>(button)];
  if (held == down) return;
  held = down;
  (down ? m_mouseDownEdge : m_mouseUpEdge)[static_cast<size_t>(button)] = true;
  if (button != 0) return;
  const TouchSource mouse{TouchOrigin::Mouse, 0, 0};
  if (down) {
    // Injected touches count as fingers here too. A press made while one is down still counts as a
    // mouse button but starts no touch, and its release finds none to end.
    if (!AnyFingerDown()) TouchDown(mouse, m_mousePosition);
  } else {
    TouchUp(mouse, m_mousePosition, false);
  }
}

void InputState::Scroll(Vector2 amount) { m_scroll += amount; }

bool InputState::MouseHeld(int b) const { return b >= 0 && b < kMouseButtons && m_mouseHeld[static_cast<size_t>(b)]; }
bool InputState::MouseDown(int b) const { return b >= 0 && b < kMouseButtons && m_mouseDownEdge[static_cast<size_t>(b)]; }
bool InputState::MouseUp(int b) const { return b >= 0 && b < kMouseButtons && m_mouseUpEdge[static_cast<size_t>(b)]; }

// --- Touches ---

int InputState::FindActiveTouch(const TouchSource& source) const {
  // Ended slots stay in the list until BeginFrame, so a source that lifts and lands again in one
  // frame gets a second slot beside the old one.
  for (size_t i = 0; i < m_touches.size(); ++i) {
    const TouchSlot& s = m_touches[i];
    if (s.source == source && !s.endPending && s.touch.phase != TouchPhase::Ended &&
        s.touch.phase != TouchPhase::Canceled)
      return static_cast<int>(i);
  }
  return -1;
}

bool InputState::AnyFingerDown() const {
  return std::any_of(m_touches.begin(), m_touches.end(), [](const TouchSlot& s) {
    return s.source.origin != TouchOrigin::Mouse && !s.endPending &&
           s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled;
  });
}

int InputState::LowestFreeFingerId() const {
  // Ended touches still in the list keep their ids taken, so a new finger can't share an id the
  // game is about to see end. Ids 0 and 2 in use give 1.
  for (int id = 0;; ++id) {
    const bool used = std::any_of(m_touches.begin(), m_touches.end(),
                                  [id](const TouchSlot& s) { return s.touch.fingerId == id; });
    if (!used) return id;
  }
}

void InputState::TouchDown(const TouchSource& source, Vector2 position, int fixedId) {
  if (FindActiveTouch(source) >= 0) {
    // A second down for an active touch is taken as a move, so its fingerId and place in the order
    // stay.
    TouchMove(source, position);
    return;
  }
  TouchSlot slot;
  slot.source = source;
  slot.touch.fingerId = fixedId >= 0 ? fixedId : LowestFreeFingerId();
  slot.touch.position = position;
  slot.touch.phase = TouchPhase::Began;
  m_touches.push_back(slot);
}

bool InputState::TouchMove(const TouchSource& source, Vector2 position) {
  const int i = FindActiveTouch(source);
  if (i < 0) return false;
  Touch& t = m_touches[static_cast<size_t>(i)].touch;
  if (position == t.position) return true;
  // Deltas add up over the frame: events at 15 and then 12, starting from 10, leave 5 - 3 = 2.
  t.deltaPosition += position - t.position;
  t.position = position;
  // Began is kept even if the finger moves in its first frame; otherwise the game would miss the
  // start.
  if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
  return true;
}

void InputState::TouchUp(const TouchSource& source, Vector2 position, bool canceled) {
  const int i = FindActiveTouch(source);
  if (i < 0) return;
  TouchSlot& s = m_touches[static_cast<size_t>(i)];
  s.touch.deltaPosition += position - s.touch.position;
  s.touch.position = position;
  const TouchPhase end = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  // Overwriting Began now would hide the start from the game, so the end waits in pendingPhase
  // until BeginFrame delivers it.
  if (s.touch.phase == TouchPhase::Began) {
    s.endPending = true;
    s.pendingPhase = end;
  } else {
    s.touch.phase = end;
  }
}

// --- Pads ---

void InputState::SetPad(int id, const GamepadState& state) {
  auto it = std::find_if(m_pads.begin(), m_pads.end(), [id](const auto& p) { return p.first == id; });
  if (it == m_pads.end()) {
    m_pads.emplace_back(id, GamepadState{});
    it = m_pads.end() - 1;
  }
  // Each button adds or removes one hold only when it differs from the stored state. A new pad
  // starts empty, so buttons already down in its first report count as pressed.
  for (int b = 0; b < kGamepadButtonCount; ++b) {
    const bool was = it->second.buttons[static_cast<size_t>(b)];
    const bool now = state.buttons[static_cast<size_t>(b)];
    if (was != now) AddHold(GamepadButtonKey(b), now ? 1 : -1);
  }
  it->second = state;
}

void InputState::RemovePad(int id) {
  auto it = std::find_if(m_pads.begin(), m_pads.end(), [id](const auto& p) { return p.first == id; });
  if (it == m_pads.end()) return;
  // Erasing the pad without this would leave its holds in m_holds with nothing left to take them
  // away.
  SetPad(id, GamepadState{});  // lets go of its buttons
  m_pads.erase(std::find_if(m_pads.begin(), m_pads.end(), [id](const auto& p) { return p.first == id; }));
}

GamepadState InputState::Pad(int id) const {
  for (const auto& p : m_pads)
    if (p.first == id) return p.second;
  return {};
}

float InputState::PadValue(GamepadAxis axis) const {
  float v = 0.0f;
  for (const auto& p : m_pads) {
    const GamepadAxes a = MapGamepad(p.second);
    switch (axis) {
      case GamepadAxis::None: return 0.0f;
      case GamepadAxis::Horizontal: v = LargerMagnitude(v, a.horizontal); break;
      case GamepadAxis::Vertical: v = LargerMagnitude(v, a.vertical); break;
      case GamepadAxis::Horizontal1: v = LargerMagnitude(v, a.horizontal1); break;
      case GamepadAxis::Vertical1: v = LargerMagnitude(v, a.vertical1); break;
    }
  }
  return v;
}

// --- Axes ---

void InputState::DefineAxis(const VirtualAxis& axis) {
  if (axis.name.empty()) {
    Log::Warning("Input: ignoring an axis without a name");
    return;
  }
  // Redefining keeps the slot but sets the smoothed value to 0, so motion built up under the old
  // settings does not carry over.
  if (AxisEntry* e = FindAxis(axis.name)) {
    *e = {axis, 0.0f};
    return;
  }
  m_axes.push_back({axis, 0.0f});
}

InputState::AxisEntry* InputState::FindAxis(const std::string& name) {
  for (AxisEntry& e : m_axes)
    if (e.def.name == name) return &e;
  return nullptr;
}

float InputState::KeysRaw(const VirtualAxis& axis) const {
  const auto held = [this](const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) { return Key(k); });
  };
  // Opposite keys cancel: both held give 1 - 1 = 0, and several keys on one side still give 1.
  return (held(axis.positive) ? 1.0f : 0.0f) - (held(axis.negative) ? 1.0f : 0.0f);
}

float InputState::Axis(const std::string& name, bool raw) {
  // Overrides come before the lookup, so a pinned name works even with no axis defined and logs no
  // warning.
  const auto o = m_overrides.find(name);
  if (o != m_overrides.end()) return o->second;
  const AxisEntry* e = FindAxis(name);
  if (!e) {
    // insert reports false for a name already warned about. Button shares the set, so a name logs
    // once between them until Reset.
    if (m_warnedAxes.insert(name).second) Log::Warning("Input: no axis named '" + name + "'");
    return 0.0f;
  }
  switch (e->def.source) {
    case AxisSource::Keys: {
      // The pad is compared after smoothing, so only the keys ramp; a stick value of 0.8 beats a
      // key value of 0.3 at once.
      const float keys = raw ? KeysRaw(e->def) : e->value;
      return LargerMagnitude(keys, PadValue(e->def.gamepad));
    }
    case AxisSource::MouseX: return m_mouseDelta.x * e->def.scale;
    case AxisSource::MouseY: return m_mouseDelta.y * e->def.scale;
    case AxisSource::MouseScroll: return m_scroll.y * e->def.scale;
  }
  return 0.0f;
}

bool InputState::Button(const std::string& name) {
  const AxisEntry* e = FindAxis(name);
  if (!e) {
    if (m_warnedAxes.insert(name).second) Log::Warning("Input: no button named '" + name + "'");
    return false;
  }
  const auto any = [this](const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) { return Key(k); });
  };
  return any(e->def.positive) || any(e->def.negative);
}

bool InputState::ButtonDown(const std::string& name) {
  const AxisEntry* e = FindAxis(name);
  if (!e) return Button(name);  // warns once
  const auto any = [this](const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) { return KeyDown(k); });
  };
  return any(e->def.positive) || any(e->def.negative);
}

bool InputState::ButtonUp(const std::string& name) {
  const AxisEntry* e = FindAxis(name);
  if (!e) return Button(name);
  const auto any = [this](const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) { return KeyUp(k); });
  };
  // Releasing one of two held keys isn't an up; the button goes up when the last one is let go.
  return (any(e->def.positive) || any(e->def.negative)) && !Button(name);
}

void InputState::SetOverride(const std::string& name, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("Input: ignoring a non-finite override for '" + name + "'");
    return;
  }
  m_overrides[name] = value;
}

void InputState::ClearOverride(const std::string& name) { m_overrides.erase(name); }

void InputState::ReleaseAll() {
  // Going through SetPhysicalKey keeps m_keyboard, the counts and the Escape and Back pairing in
  // step, and gives up edges as a real release does.
  for (int k = 1; k < kKeyCodeCount; ++k) SetPhysicalKey(static_cast<KeyCode>(k), false);
  for (TouchSlot& s : m_touches) {
    if (s.endPending || s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Canceled) continue;
    if (s.touch.phase == TouchPhase::Began) {
      s.endPending = true;
      s.pendingPhase = TouchPhase::Canceled;
    } else {
      s.touch.phase = TouchPhase::Canceled;
    }
  }
  // The loop above has already canceled the mouse's touch, so only the button state and its up
  // edge are left to set.
  for (int b = 0; b < kMouseButtons; ++b) {
    if (m_mouseHeld[static_cast<size_t>(b)]) {
      m_mouseHeld[static_cast<size_t>(b)] = false;
      m_mouseUpEdge[static_cast<size_t>(b)] = true;
    }
  }
}

}  // namespace furrow
