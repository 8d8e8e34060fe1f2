// Presses, drags and releases reaching the right handlers, one finger or two at once.
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Writes every trigger event of one object into a shared log: "wheel:Down@0".
void Record(EventTrigger* t, const std::string& name, std::vector<std::string>& log) {
  const std::pair<EventTriggerType, const char*> kinds[] = {
      {EventTriggerType::PointerDown, "Down"},   {EventTriggerType::PointerUp, "Up"},
      {EventTriggerType::PointerClick, "Click"}, {EventTriggerType::BeginDrag, "BeginDrag"},
      {EventTriggerType::Drag, "Drag"},          {EventTriggerType::EndDrag, "EndDrag"}};
  for (auto& [type, label] : kinds) {
    std::string text = name + ":" + label;
    // The text is copied into the listener because it ends with this loop pass. The log is held by
    // reference, so it must outlive any event the trigger can still send.
    t->AddListener(type, [&log, text](PointerEventData& e) { log.push_back(text + "@" + std::to_string(e.pointerId)); });
  }
}

class Pointers : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);  // scale 1: canvas units are pixels
    canvas = MakeCanvas();
    // The wheel covers 100 to 500 on both axes. The pedal hangs from the bottom-right corner with
    // its centre at 1920 - 200 = 1720, so it covers x 1620 to 1820 and y 50 to 350. The touch
    // positions in the tests rely on these ranges.
    wheel = MakeImage("Wheel", canvas, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {400, 400}});
    pedal = MakeImage("Pedal", canvas, {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-200, 200}, {200, 300}});
    wheelTrigger = wheel->gameObject()->AddComponent<EventTrigger>();
    pedalTrigger = pedal->gameObject()->AddComponent<EventTrigger>();
    Record(wheelTrigger, "wheel", log);
    Record(pedalTrigger, "pedal", log);
  }
  // Empties the log as it returns it, so each expectation sees just the events since the previous
  // call.
  std::vector<std::string> Take() {
    auto l = log;
    log.clear();
    return l;
  }
  Canvas* canvas = nullptr;
  Image *wheel = nullptr, *pedal = nullptr;
  EventTrigger *wheelTrigger = nullptr, *pedalTrigger = nullptr;
  std::vector<std::string> log;
};

TEST_F(Pointers, PressDragReleaseSequence) {
  Touch(3, PointerPhase::Began, {300, 300});
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Down@3"}));
  Touch(3, PointerPhase::Moved, {305, 300});
  EXPECT_TRUE(Take().empty()) << "5 pixels is under the drag threshold";
  Touch(3, PointerPhase::Moved, {320, 300});
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:BeginDrag@3", "wheel:Drag@3"}));
  Touch(3, PointerPhase::Moved, {900, 300});  // far outside the wheel: the drag stays with it
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Drag@3"}));
  Touch(3, PointerPhase::Ended, {900, 300});
  // The release at x = 900 lies beyond the wheel's right edge at 500, which rules out the click.
  // Up still goes to the wheel, and before EndDrag.
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Up@3", "wheel:EndDrag@3"})) << "no click off the wheel";
}

TEST_F(Pointers, TapGivesDownUpClickAndNoDrag) {
  Touch(0, PointerPhase::Began, {300, 300});
  Touch(0, PointerPhase::Ended, {302, 301});
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Down@0", "wheel:Up@0", "wheel:Click@0"}));
}

TEST_F(Pointers, EventDataCarriesPositionsAndDeltas) {
  std::vector<PointerEventData> seen;
  // This listener joins the recording one from SetUp. Use() has to come before the copy, or the
  // stored event would not carry the used flag checked at the end.
  wheelTrigger->AddListener(EventTriggerType::Drag, [&](PointerEventData& e) {
    e.Use();
    seen.push_back(e);
  });
  // Three events wait for a single Frame(). The two moves must not be merged: each gives its own
  // Drag, and the second delta is measured from the first move, {340 - 330, 330 - 310} = {10, 20}.
  events.PointerEvent(1, PointerPhase::Began, {300, 300});
  events.PointerEvent(1, PointerPhase::Moved, {330, 310});
  events.PointerEvent(1, PointerPhase::Moved, {340, 330});
  Frame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].pressPosition, (Vector2{300, 300}));
  EXPECT_EQ(seen[1].position, (Vector2{340, 330}));
  EXPECT_EQ(seen[1].delta, (Vector2{10, 20}));
  EXPECT_EQ(seen[1].pointerId, 1);
  EXPECT_TRUE(seen[1].used);
}

TEST_F(Pointers, TwoFingersEachKeepTheirOwnTarget) {
  // Steering thumb down, pedal thumb down, both move, steering lifts first.
  events.PointerEvent(0, PointerPhase::Began, {300, 300});
  events.PointerEvent(1, PointerPhase::Began, {1720, 200});
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Down@0", "pedal:Down@1"}));
  events.PointerEvent(0, PointerPhase::Moved, {360, 340});
  events.PointerEvent(1, PointerPhase::Moved, {1721, 201});  // a twitch, under the threshold
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:BeginDrag@0", "wheel:Drag@0"}));
  Touch(0, PointerPhase::Ended, {360, 340});
  // Finger 0 lifts at {360, 340}, still over the wheel, so it clicks even though it dragged. A
  // drag on the pressed object itself does not cancel the click, which comes between Up and
  // EndDrag.
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Up@0", "wheel:Click@0", "wheel:EndDrag@0"}));
  EXPECT_NE(events.Pointer(1), nullptr) << "the pedal finger is still down";
  Touch(1, PointerPhase::Ended, {1721, 201});
  EXPECT_EQ(Take(), (std::vector<std::string>{"pedal:Up@1", "pedal:Click@1"}));
  EXPECT_EQ(events.Pointer(1), nullptr);
}

TEST_F(Pointers, CanceledTouchReleasesWithoutClick) {
  Touch(0, PointerPhase::Began, {1720, 200});
  // The finger is still over the pedal, so the missing click comes from the phase and not from the
  // position.
  Touch(0, PointerPhase::Canceled, {1720, 200});
  EXPECT_EQ(Take(), (std::vector<std::string>{"pedal:Down@0", "pedal:Up@0"}));
}

TEST_F(Pointers, EventsAreHandledWhileTheGameIsPaused) {
  // The time scale is global and has to be put back for later tests. The check below is an EXPECT,
  // which carries on after a failure, so the restoring line is still reached.
  Time::set_timeScale(0.0f);
  Touch(0, PointerPhase::Began, {300, 300});
  Touch(0, PointerPhase::Ended, {300, 300});
  EXPECT_EQ(Take().size(), 3u);
  Time::set_timeScale(1.0f);
}

TEST_F(Pointers, EventGoesToTheNearestParentWithAHandler) {
  // A label on the pedal has no handler: the pedal, its parent, takes the press.
  auto* label = MakeImage("Label", pedal, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  (void)label;
  // The label is stretched over the whole pedal, so this point hits the label first.
  Touch(0, PointerPhase::Began, {1720, 200});
  EXPECT_EQ(Take(), (std::vector<std::string>{"pedal:Down@0"}));
  Touch(0, PointerPhase::Ended, {1720, 200});
}

// ---------------------------------------------------------------- buttons

class Buttons : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
    // The button is centred on the screen and covers x 860 to 1060 and y 490 to 590.
    image = MakeImage("Button", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    button = image->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { log.push_back("click"); });
    button->onPress.AddListener([this] { log.push_back("press"); });
    button->onRelease.AddListener([this] { log.push_back("release"); });
  }
  Canvas* canvas = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  std::vector<std::string> log;
};

TEST_F(Buttons, ClickOnlyWhenReleasedOverIt) {
  struct Case {
    const char* what;
    Vector2 releaseAt;
    std::vector<std::string> expect;
  } cases[] = {
      {"released over it", {960, 540}, {"press", "release", "click"}},
      {"released at its edge", {1060, 590}, {"press", "release", "click"}},
      {"slid off and released", {1300, 540}, {"press", "release"}},
  };
  // The edge case releases exactly on the top-right corner, which counts as inside. It has also
  // moved 100 pixels across, far past the drag threshold, yet still clicks, because nothing here
  // takes drags.
  for (const Case& c : cases) {
    log.clear();
    events.PointerEvent(0, PointerPhase::Began, {960, 540});
    events.PointerEvent(0, PointerPhase::Moved, c.releaseAt);
    events.PointerEvent(0, PointerPhase::Ended, c.releaseAt);
    Frame();
    EXPECT_EQ(log, c.expect) << c.what;
  }
}

TEST_F(Buttons, PressedLooksPressedUntilTheFingerSlidesOff) {
  button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  Touch(0, PointerPhase::Began, {960, 540});
  EXPECT_EQ(button->currentState(), SelectionState::Pressed);
  // The tint is read from the draw list, so the list must be built after the press. The button's
  // image is the last quad in it.
  events.BuildDrawList();
  ASSERT_FALSE(events.quads().empty());
  EXPECT_NEAR(events.quads().back().color.r, 0.5f, 1e-6f) << "the image is drawn in the pressed tint";
  // The finger stays down through both moves, so the look follows whether it is over the button
  // and returns when it slides back.
  Touch(0, PointerPhase::Moved, {1500, 540});
  EXPECT_EQ(button->currentState(), SelectionState::Normal);
  Touch(0, PointerPhase::Moved, {960, 540});
  EXPECT_EQ(button->currentState(), SelectionState::Pressed);
  Touch(0, PointerPhase::Ended, {960, 540});
  EXPECT_EQ(button->currentState(), SelectionState::Normal);
}

TEST_F(Buttons, SecondFingerOnAHeldButtonIsIgnored) {
  events.PointerEvent(0, PointerPhase::Began, {960, 540});
  events.PointerEvent(1, PointerPhase::Began, {980, 540});
  // The second finger goes down and up on the button while the first holds it. Neither step may
  // log anything, or the first finger's hold would seem to end early.
  events.PointerEvent(1, PointerPhase::Ended, {980, 540});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"press"}));
  Touch(0, PointerPhase::Ended, {960, 540});
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(Buttons, ReleaseFollowsAPressEvenIfTurnedOffMeanwhile) {
  Touch(0, PointerPhase::Began, {960, 540});
  button->set_interactable(false);
  // The finger lifts over the button, so only the interactable flag suppresses the click; the
  // release is still sent to pair with the press.
  Touch(0, PointerPhase::Ended, {960, 540});
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release"})) << "a held pedal must always hear its release";
}

TEST_F(Buttons, ButtonUnderADraggingListLetsGo) {
  // The button lies on a list that takes drags: dragging releases the button without a click.
  auto* back = MakeImage("List", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  back->transform()->SetAsFirstSibling();
  // Passing false keeps the anchors and offsets as they are. The list fills the canvas, so the
  // button stays centred at {960, 540}.
  image->transform()->SetParent(back->transform(), false);
  int drags = 0;
  back->gameObject()->AddComponent<EventTrigger>()->AddListener(EventTriggerType::Drag,
                                                                [&](PointerEventData&) { ++drags; });
  events.PointerEvent(0, PointerPhase::Began, {960, 540});
  events.PointerEvent(0, PointerPhase::Moved, {960, 600});
  // This point is back inside the button, so it is the drag that prevents the click. It also
  // differs from the last move, at y = 600, so the release itself adds the second of the two drags
  // counted below.
  events.PointerEvent(0, PointerPhase::Ended, {960, 560});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
  EXPECT_EQ(drags, 2);
}

// ---------------------------------------------------------------- sliders

class Sliders : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
    // A 400-wide track from x = 760 to 1160, with a fill area and a 20-wide handle.
    auto* track = MakeImage("Slider", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}});
    auto* fillArea = MakeElement("Fill Area", track, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    fill = MakeImage("Fill", fillArea, {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* handleArea = MakeElement("Handle Area", track, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    handle = MakeImage("Handle", handleArea, {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0}});
    slider = track->gameObject()->AddComponent<Slider>();
    slider->fillRect = Ref<RectTransform>(fill->rectTransform());
    slider->handleRect = Ref<RectTransform>(handle->rectTransform());
    slider->minValue = -1;
    slider->maxValue = 4;
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    // The range is set first so that 0 lies within it. Setting the value without notifying keeps
    // the changes list empty for the tests.
    slider->SetValueWithoutNotify(0);
    Canvas::ForceUpdateCanvases();
  }
  Canvas* canvas = nullptr;
  Image *fill = nullptr, *handle = nullptr;
  Slider* slider = nullptr;
  std::vector<float> changes;
};

TEST_F(Sliders, PressAndDragSetTheValue) {
  // The handle stands at 0, a fifth of the way along, and covers x 830 to 850. This press misses
  // it, so the value jumps to the finger.
  Touch(0, PointerPhase::Began, {760 + 300, 540});  // 3/4 of the way: -1 + 5 * 0.75
  EXPECT_FLOAT_EQ(slider->value(), 2.75f);
  Touch(0, PointerPhase::Moved, {760 + 100, 560});  // follows at once, no threshold
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  Touch(0, PointerPhase::Moved, {2000, 560});
  EXPECT_FLOAT_EQ(slider->value(), 4.0f) << "clamped at the end";
  Touch(0, PointerPhase::Ended, {2000, 560});
  // The release happens where the last move ended and reports no further change.
  EXPECT_EQ(changes, (std::vector<float>{2.75f, 0.25f, 4.0f}));
  Canvas::ForceUpdateCanvases();
  ExpectRectNear(fill->rectTransform()->ScreenCorners(), 760, 520, 1160, 560);
  EXPECT_NEAR(Centre(handle).x, 1160, 0.01f);
}

TEST_F(Sliders, WholeNumbersAndDirection) {
  slider->wholeNumbers = true;
  slider->direction = SliderDirection::RightToLeft;
  // At x = 860 the press lies outside the handle, whichever end the handle is measured from, so
  // the value is taken from the finger's position.
  Touch(0, PointerPhase::Began, {760 + 100, 540});  // 1/4 from the left = 3/4 of a right-to-left slider
  EXPECT_FLOAT_EQ(slider->value(), 3.0f) << "2.75 rounds to 3";
  Touch(0, PointerPhase::Ended, {760 + 100, 540});
}

TEST_F(Sliders, GrabbingTheHandleDoesNotJumpIt) {
  slider->SetValueWithoutNotify(1.5f);  // handle centre at 760 + 200
  // The handle has to be laid out at its new place before the press, which is tested against its
  // rectangle, 950 to 970.
  Canvas::ForceUpdateCanvases();
  Touch(0, PointerPhase::Began, {965, 540});  // 5 right of the handle's centre
  EXPECT_FLOAT_EQ(slider->value(), 1.5f);
  // The 5-pixel grab offset is kept: 1065 - 5 = 1060 is 3/4 of the track, giving 2.75. Without it
  // the value would be 2.8125.
  Touch(0, PointerPhase::Moved, {1065, 540});
  EXPECT_FLOAT_EQ(slider->value(), 2.75f);
  Touch(0, PointerPhase::Ended, {1065, 540});
}

TEST_F(Sliders, NonInteractableSliderIgnoresDrags) {
  slider->set_interactable(false);
  // On a working slider this press would give 3.25 and the move -0.5, so an unchanged 0 shows that
  // both were ignored.
  Touch(0, PointerPhase::Began, {1100, 540});
  Touch(0, PointerPhase::Moved, {800, 540});
  Touch(0, PointerPhase::Ended, {800, 540});
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_TRUE(changes.empty());
}

TEST_F(Sliders, ValueFromCodeIsClampedAndNaNIsRefused) {
  slider->set_value(99);
  EXPECT_FLOAT_EQ(slider->value(), 4.0f);
  // NaN ends at the minimum, -1, rather than leaving the 4 set just before.
  slider->set_value(std::nanf(""));
  EXPECT_FLOAT_EQ(slider->value(), -1.0f);
}

}  // namespace

// ---------------------------------------------------------------- touches from the input library

namespace {

TEST_F(Pointers, TouchesFromInputReachTheTriggers) {
  // Input keeps its touches in global state, so it is cleared here and again at the end to keep
  // tests apart.
  Input::Reset();
  Input::InjectTouch(0, TouchPhase::Began, {300, 300});
  Input::InjectTouch(1, TouchPhase::Began, {1720, 200});
  Frame();
  // BeginFrame() separates the frames: a touch that gets no new injection afterwards counts as
  // stationary and sends nothing.
  Input::BeginFrame();
  Input::InjectTouch(0, TouchPhase::Moved, {350, 300});
  Frame();
  Input::BeginFrame();  // both stationary now: nothing to send
  Frame();
  Input::BeginFrame();
  Input::InjectTouch(0, TouchPhase::Ended, {350, 300});
  Input::InjectTouch(1, TouchPhase::Ended, {1720, 200});
  Frame();
  // One more frame after both touches have ended shows that their releases are not sent twice. The
  // log is read once, at the end, so a repeated or stray event from any frame would make the
  // comparison fail.
  Input::BeginFrame();
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel:Down@0", "pedal:Down@1", "wheel:BeginDrag@0", "wheel:Drag@0",
                                              "wheel:Up@0", "wheel:Click@0", "wheel:EndDrag@0", "pedal:Up@1",
                                              "pedal:Click@1"}));
  Input::Reset();
}

}  // namespace
