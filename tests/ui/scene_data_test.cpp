// Interface objects authored in scene JSON: fields, references and wired events.
#include "engine/reflect/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/register.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Builds interface trees from JSON text the way a scene is loaded, then checks the resulting
// components and plays touches on them. Load turns a string into a live tree that each test then
// walks by child index, so the order of children in the JSON matters. The tests cover plain
// fields, events wired to another object by its id, values that depend on fields written later,
// and the message given for a bad value.
class SceneData : public UiTest {
 protected:
  void SetUp() override {
    RegisterAll();
    Canvas::SetScreenSize(1920, 1080);
  }
  // Builds the whole tree, finishes the builder, and only then wakes the root, so no object wakes
  // before the builder is done. The file name is just a label handed to the builder; nothing is
  // read from disk. A load error leaves through here to the caller.
  GameObject* Load(const char* text) {
    SceneBuilder b(engine.activeScene(), "ui_test.json");
    GameObject* root = b.Build(Json::parse(text), nullptr);
    b.Finish();
    engine.Wake(root);
    return root;
  }
};

// The button's click and the trigger's press set the same toggle to opposite values, so its state
// tells which event ran last. The button refers to the toggle by the id "sound". The label covers
// the whole button but has its raycast target off, leaving touches to the image beneath.
const char* kPanel = R"({
  "id": "canvas", "name": "Canvas",
  "components": [{"type": "RectTransform"}, {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}],
  "children": [
    {"id": "sound", "name": "Sound",
     "components": [{"type": "RectTransform"}, {"type": "Toggle"}]},
    {"id": "ok", "name": "OK",
     "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 100], "sizeDelta": [240, 80]},
       {"type": "Image", "color": "#ff8800", "imageType": "Sliced"},
       {"type": "Button", "interactable": true,
        "colors": {"pressedColor": [0.5, 0.5, 0.5, 1]},
        "onClick": [{"target": "sound", "component": "Toggle", "method": "set_isOn", "arg": false}]},
       {"type": "EventTrigger", "triggers": [
         {"eventID": "PointerDown", "callback": [{"target": "sound", "component": "Toggle", "method": "set_isOn", "arg": true}]}]}
     ],
     "children": [
       {"name": "Label", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Text", "text": "<color=yellow>OK</color>", "fontSize": 36, "alignment": "MiddleCenter", "raycastTarget": false}]}
     ]}
  ]
})";

TEST_F(SceneData, PanelLoadsWithFieldsAndEvents) {
  GameObject* root = Load(kPanel);
  GameObject* ok = root->transform()->GetChild(1)->gameObject();
  auto* img = ok->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->type, ImageType::Sliced);
  EXPECT_NEAR(img->color.g, 0x88 / 255.0f, 1e-4f);
  auto* button = ok->GetComponent<Button>();
  // The JSON names no target graphic for the button, so this one was filled in by the code.
  EXPECT_EQ(button->targetGraphic.Get(), img) << "defaults to the image beside it";
  EXPECT_EQ(button->colors.pressedColor, (Color{0.5f, 0.5f, 0.5f, 1}));
  auto* label = ok->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  auto* toggle = root->transform()->GetChild(0)->gameObject()->GetComponent<Toggle>();
  ASSERT_TRUE(toggle->isOn());

  Canvas::ForceUpdateCanvases();
  Vector2 p = Centre(button);
  // The scale is 1080 / 1080 = 1, so units equal pixels: the anchor at half the width gives 960,
  // and the offset gives 100.
  EXPECT_NEAR(p.x, 960, 1e-3f);
  EXPECT_NEAR(p.y, 100, 1e-3f);
  Touch(0, PointerPhase::Began, p);
  EXPECT_TRUE(toggle->isOn()) << "the trigger's press sets it on";
  Touch(0, PointerPhase::Ended, p);
  EXPECT_FALSE(toggle->isOn()) << "the click sets it off";
}

// Each value here can only be judged by a field that follows it. Limiting it as soon as it is read
// would test 3 against a maximum not yet set, or 2 against an empty option list. The input field
// likewise drops the "x" although its content type comes after the text.
TEST_F(SceneData, ValuesMayComeBeforeTheirRange) {
  GameObject* root = Load(R"({"name": "C", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [
      {"name": "S", "components": [{"type": "RectTransform"}, {"type": "Slider", "value": 3, "maxValue": 4, "wholeNumbers": true}]},
      {"name": "D", "components": [{"type": "RectTransform"}, {"type": "Dropdown", "value": 2, "options": ["a", "b", "c"]}]},
      {"name": "F", "components": [{"type": "RectTransform"}, {"type": "InputField", "text": "12x5", "contentType": "IntegerNumber"}]}
    ]})");
  auto child = [&](int i) { return root->transform()->GetChild(i)->gameObject(); };
  EXPECT_FLOAT_EQ(child(0)->GetComponent<Slider>()->value(), 3.0f);
  EXPECT_EQ(child(1)->GetComponent<Dropdown>()->value(), 2);
  EXPECT_EQ(child(2)->GetComponent<InputField>()->text(), "125");
}

TEST_F(SceneData, BadValuesNameThePath) {
  const char* bad = R"({"name": "C", "components": [{"type": "RectTransform"},
                       {"type": "Text", "alignment": "Sideways"}]})";
  // The exception is caught by hand because its message is what matters. If nothing is thrown,
  // FAIL reports it and returns.
  try {
    Load(bad);
    FAIL() << "expected a load error";
  } catch (const LoadError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("alignment"), std::string::npos) << m;
    // This name does not occur in the input, so finding it shows that the message lists the
    // accepted values.
    EXPECT_NE(m.find("MiddleCenter"), std::string::npos) << "lists the names it takes: " << m;
  }
}

}  // namespace
