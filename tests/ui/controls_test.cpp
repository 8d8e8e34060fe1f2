// Dropdowns, number fields, toggles and scroll bars driven by touches and keys.
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Drives dropdowns, number fields, toggles and scroll bars the way a player would, through pointer
// events, text and keys. The fixture makes one canvas on a 1920 x 1080 screen, so positions in the
// tests can be worked out in screen pixels. A test places its control, sends input through events,
// runs a frame and then reads the control's value and what its listeners recorded. Where a test
// looks for objects by Raycast after a change of layout, it calls ForceUpdateCanvases first.
class Controls : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
  }
  // Press and release come from the same pointer at the same point, which makes a click and not a
  // drag. The frame afterwards lets the controls react.
  void Tap(Vector2 p) {
    events.PointerEvent(0, PointerPhase::Began, p);
    events.PointerEvent(0, PointerPhase::Ended, p);
    Frame();
  }
  Canvas* canvas = nullptr;
};

// A 300 x 60 dropdown near the top (or the bottom) of the screen.
Dropdown* MakeDropdown(UiTest* t, GameObject*& captionOut, Canvas* canvas, float y) {
  (void)t;
  auto* go = new GameObject("Dropdown");
  go->transform()->SetParent(canvas->transform(), false);
  auto* rt = RequireRectTransform(go);
  // Anchored to the middle of the canvas's bottom edge, so y counts up from the bottom of the
  // screen and the centre is at x = 960.
  rt->anchorMin = rt->anchorMax = {0.5f, 0};
  rt->anchoredPosition = {0, y};
  rt->sizeDelta = {300, 60};
  go->AddComponent<Image>();
  auto* d = go->AddComponent<Dropdown>();
  auto* caption = new GameObject("Label");
  caption->transform()->SetParent(go->transform(), false);
  RequireRectTransform(caption)->Stretch();
  d->captionText = Ref<Text>(caption->AddComponent<Text>());
  d->options = {"Low", "Medium", "High"};
  captionOut = caption;
  return d;
}

TEST_F(Controls, DropdownOpensBelowAndPicksAnOption) {
  GameObject* caption;
  Dropdown* d = MakeDropdown(this, caption, canvas, 900);  // centre at y = 900
  std::vector<int> picked;
  d->onValueChanged.AddListener([&](int v) { picked.push_back(v); });
  Frame();
  EXPECT_EQ(caption->GetComponent<Text>()->text, "Low");
  // The box is 60 high and centred at 900, so its lower edge is at 870 and the three items take 60
  // each below that.
  Tap({960, 900});
  ASSERT_TRUE(d->IsExpanded());
  Canvas::ForceUpdateCanvases();
  // Items of the dropdown's height hang below it: "High" is the third, centred at 870 - 150.
  GameObject* hit = events.Raycast({960, 870 - 150});
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit->name.find("High"), std::string::npos) << hit->name;
  Tap({960, 870 - 150});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(picked, (std::vector<int>{2}));
  // The caption is read after another frame, while the value and the listener call are already in
  // place before it.
  Frame();
  EXPECT_EQ(caption->GetComponent<Text>()->text, "High");
}

TEST_F(Controls, DropdownListFlipsAboveNearTheBottomAndClosesOnATapBeside) {
  GameObject* caption;
  Dropdown* d = MakeDropdown(this, caption, canvas, 100);
  // The lower edge is at 70 and three items need 180, so there is no room below. The list starts
  // at the upper edge, 130, which puts High at 130 + 30 and Low at 130 + 150.
  Tap({960, 100});
  ASSERT_TRUE(d->IsExpanded());
  Canvas::ForceUpdateCanvases();
  // The list sits on top of the dropdown, options still in order from the top down.
  GameObject* first = events.Raycast({960, 130 + 150});
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->name.find("Low"), std::string::npos) << first->name;
  GameObject* last = events.Raycast({960, 130 + 30});
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last->name.find("High"), std::string::npos) << last->name;
  Tap({100, 1000});  // beside the list: the blocker takes it
  Frame();
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 0);
}

// A dropdown whose list closes only by choosing (no blocker behind it).
class OpenDropdown : public Dropdown {
 protected:
  // Returning null leaves nothing behind the list to catch touches, so Show has to cope with a
  // missing blocker.
  GameObject* CreateBlocker(Canvas*) override { return nullptr; }
};

TEST_F(Controls, DropdownWithoutBlockerLetsTouchesThrough) {
  GameObject* caption;
  // The plain dropdown is switched off and an OpenDropdown is put on the same object, which is
  // found as the caption's parent.
  MakeDropdown(this, caption, canvas, 900)->set_enabled(false);
  auto* go = caption->transform()->parent()->gameObject();
  auto* d = go->AddComponent<OpenDropdown>();
  d->options = {"A", "B"};
  auto* back = MakeImage("Back", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}});
  d->Show();
  Canvas::ForceUpdateCanvases();
  // The image covers (0, 0) to (200, 200), so the ray should reach it even while the list is open.
  EXPECT_EQ(events.Raycast({100, 100}), back->gameObject());
  EXPECT_TRUE(d->IsExpanded());
}

// Adds an integer field of 300 x 60 in the middle of the screen, so a tap at (960, 540) focuses
// it. The text it reports at the end of each edit is collected in ended, in order.
class NumberField : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    auto* go = MakeImage("Field", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 60}})->gameObject();
    auto* label = MakeElement("Text", go->GetComponent<RectTransform>(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    field = go->AddComponent<InputField>();
    field->textComponent = Ref<Text>(label->AddComponent<Text>());
    field->contentType = InputContentType::IntegerNumber;
    field->onEndEdit.AddListener([this](std::string s) { ended.push_back(s); });
  }
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(NumberField, TapTypeAndReturn) {
  EXPECT_FALSE(events.WantsTextInput());
  Tap({960, 540});
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(events.WantsTextInput());
  events.InjectText("-12a.5");
  // Characters are judged one by one: the minus, 1, 2 and 5 pass while a and the point are
  // dropped, and the rest of the string still goes in.
  EXPECT_EQ(field->text(), "-125") << "letters and the point are refused in an integer";
  events.InjectKey(UiKey::Backspace);
  EXPECT_EQ(field->text(), "-12");
  events.InjectKey(UiKey::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"-12"}));
  events.InjectText("9");
  EXPECT_EQ(field->text(), "-12") << "no typing once the edit ended";
}

TEST_F(NumberField, EscapeRestoresAndATapElsewhereEnds) {
  // Set before the tap, so 40 is the text the edit starts from and the one Escape brings back.
  field->SetTextWithoutNotify("40");
  Tap({960, 540});
  events.InjectText("5");
  events.InjectKey(UiKey::Escape);
  EXPECT_EQ(field->text(), "40");
  Tap({960, 540});
  events.InjectText("1");
  Tap({100, 100});
  EXPECT_FALSE(field->isFocused());
  // Escape ends an edit too and reports the restored 40. The second edit adds a 1 to it, and the
  // tap outside the field reports 401.
  EXPECT_EQ(ended, (std::vector<std::string>{"40", "401"}));
}

TEST(InputFieldRules, WhatEachContentTypeAccepts) {
  struct Case {
    InputContentType type;
    std::string current;
    char32_t c;
    bool ok;
  } cases[] = {
      {InputContentType::IntegerNumber, "", '-', true},   {InputContentType::IntegerNumber, "1", '-', false},
      {InputContentType::IntegerNumber, "1", '.', false}, {InputContentType::DecimalNumber, "1", '.', true},
      {InputContentType::DecimalNumber, "1.5", '.', false}, {InputContentType::DecimalNumber, "1", ',', true},
      {InputContentType::DecimalNumber, "", 'e', false},  {InputContentType::Standard, "", U'\u00e9', true},
      {InputContentType::Standard, "", '\n', false},
  };
  // A minus is taken only at the start and a second decimal mark is refused, so the answer depends
  // on the current text as well as the character. On failure the character is printed as a number,
  // which also works for a line break.
  for (const Case& k : cases)
    EXPECT_EQ(InputField::Accepts(k.type, k.current, k.c), k.ok)
        << static_cast<int>(k.type) << " '" << k.current << "' + " << static_cast<uint32_t>(k.c);
}

TEST_F(Controls, ToggleFlipsOnClickAndShowsItsCheck) {
  auto* box = MakeImage("Toggle", canvas);
  auto* check = MakeImage("Check", box);
  auto* t = box->gameObject()->AddComponent<Toggle>();
  t->graphic = Ref<Graphic>(check);
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
  Tap({960, 540});
  EXPECT_FALSE(t->isOn());
  Frame();
  EXPECT_FALSE(check->enabled());
  Tap({960, 540});
  // The toggle starts on, so the first tap reports false and the second true.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(Controls, ScrollbarHandleFollowsTheDrag) {
  auto* track = MakeImage("Bar", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 500}});
  auto* area = MakeElement("Sliding Area", track, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* handle = MakeImage("Handle", area, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  bar->direction = ScrollbarDirection::BottomToTop;
  bar->handleRect = Ref<RectTransform>(handle->rectTransform());
  // The size is a share of the track: 0.2 of 500 is 100, which leaves 400 for the handle to move
  // in.
  bar->set_size(0.2f);  // a 100-long handle over 400 of travel
  bar->SetValueWithoutNotify(0);
  Canvas::ForceUpdateCanvases();
  // Track from y = 290 to 790; the handle sits at the bottom, 290..390.
  ExpectRectNear(handle->rectTransform()->ScreenCorners(), 940, 290, 980, 390);
  events.PointerEvent(0, PointerPhase::Began, {960, 340});  // grab its middle
  events.PointerEvent(0, PointerPhase::Moved, {960, 540});  // up 200 = half the travel
  Frame();
  // Grabbed at its middle, the handle moves by as much as the pointer does: 200 of 400 is 0.5.
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  Touch(0, PointerPhase::Ended, {960, 540});
  bar->numberOfSteps = 3;
  // Three steps allow 0, 0.5 and 1; 0.3 is 0.2 away from 0.5 but 0.3 away from 0.
  bar->set_value(0.3f);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f) << "snapped to the nearest of 0, 0.5, 1";
}

}  // namespace
