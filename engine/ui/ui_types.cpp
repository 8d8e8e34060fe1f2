/*
 * Binds the interface's C++ types to the names that reflection knows them by. RegisterUiTypes goes
 * through enumerations, then records, then components, and a lambda lists the members of each
 * record and component. Four templates list members that several components inherit, and Add
 * registers such a member for the derived type. A plain member goes in as a Field, a getter and
 * setter pair as a Property, a callable as a Method. Scenes spell the quoted names, so changing
 * one breaks scenes that use it, while a C++ member may be renamed if its pointer here follows.
 */
#include "engine/ui/ui_types.h"

#include "engine/reflect/registry.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace furrow {

namespace {
// Registers a member a component inherits (a pointer to a base's member needs its type named).
template <class T, class M, class B>
void Add(TypeBuilder<T>& f, const char* name, M B::*member) {
  // B is deduced from the pointer and may be a base of T, while M is passed by hand. The keyword
  // template is required because the type of f depends on T; without it the < would read as
  // less-than.
  f.template Field<M>(name, member);
}

// Serves Image, RawImage and Text. Writing &T::color through the derived type still yields a
// pointer to a member of the class that declares color, which is why both go through Add.
template <class T>
void GraphicFields(TypeBuilder<T>& f) {
  Add(f, "color", &T::color);
  Add(f, "raycastTarget", &T::raycastTarget);
}

template <class T>
void SelectableFields(TypeBuilder<T>& f) {
  // Both accessors are named through Selectable, so the casts turn them into pointers to members
  // of T, giving the builder a getter and setter of one class. T must derive from Selectable for
  // the casts to compile.
  f.Property("interactable", static_cast<bool (T::*)() const>(&Selectable::interactable),
             static_cast<void (T::*)(bool)>(&Selectable::set_interactable));
  Add(f, "transition", &T::transition);
  Add(f, "colors", &T::colors);
  Add(f, "targetGraphic", &T::targetGraphic);
}

// The horizontal and vertical groups share these seven names, so a member added here must exist in
// both. The grid group lists its own members instead, since it registers no child control or
// expand flags.
template <class T>
void RowFields(TypeBuilder<T>& f) {
  Add(f, "padding", &T::padding);
  Add(f, "childAlignment", &T::childAlignment);
  Add(f, "spacing", &T::spacing);
  Add(f, "childControlWidth", &T::childControlWidth);
  Add(f, "childControlHeight", &T::childControlHeight);
  Add(f, "childForceExpandWidth", &T::childForceExpandWidth);
  Add(f, "childForceExpandHeight", &T::childForceExpandHeight);
}

// Shadow and Outline register the same three members through this template and differ only in the
// type name they are registered under.
template <class T>
void ShadowFields(TypeBuilder<T>& f) {
  Add(f, "effectColor", &T::effectColor);
  Add(f, "effectDistance", &T::effectDistance);
  Add(f, "useGraphicAlpha", &T::useGraphicAlpha);
}
}  // namespace

void RegisterUiTypes() {
  // The numbers in these tables are written by hand, not read from the C++ enumerations, so a
  // change to an enumerator's value must be repeated here or the name will stand for the wrong
  // one.
  Reflect::Enum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  // The numbers run row by row, three to a row: row times 3 plus column. MiddleRight is in row 1,
  // column 2, so 1 * 3 + 2 = 5.
  Reflect::Enum<TextAnchor>("TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                                           {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
                                           {"LowerCenter", 7}, {"LowerRight", 8}});
  // No name is registered for 2, so Filled is 3 and not the next number in line. FillMethod below
  // has a gap too, between 1 and 4; keep such gaps when adding names.
  Reflect::Enum<ImageType>("ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Filled", 3}});
  Reflect::Enum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 4}});
  Reflect::Enum<HorizontalWrapMode>("HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}});
  Reflect::Enum<VerticalWrapMode>("VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
  // The values combine as bits: Bold 1 together with Italic 2 gives 3, BoldAndItalic.
  Reflect::Enum<FontStyle>("FontStyle", {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
  Reflect::Enum<SelectableTransition>("SelectableTransition", {{"None", 0}, {"ColorTint", 1}});
  Reflect::Enum<SliderDirection>("SliderDirection",
                                 {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  // The names and numbers equal those of SliderDirection, but this is a separate C++ type and
  // needs a registration of its own.
  Reflect::Enum<ScrollbarDirection>("ScrollbarDirection",
                                    {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  Reflect::Enum<InputContentType>("InputContentType", {{"Standard", 0}, {"IntegerNumber", 2}, {"DecimalNumber", 3}});
  // The values jump from 5 to 13, so a pair's place in the list does not tell its number.
  Reflect::Enum<EventTriggerType>("EventTriggerType",
                                  {{"PointerEnter", 0}, {"PointerExit", 1}, {"PointerDown", 2}, {"PointerUp", 3},
                                   {"PointerClick", 4}, {"Drag", 5}, {"BeginDrag", 13}, {"EndDrag", 14}});
  Reflect::Enum<ScrollMovementType>("ScrollMovementType", {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  Reflect::Enum<FitMode>("FitMode", {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
  Reflect::Enum<GridCorner>("GridCorner", {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
  Reflect::Enum<GridAxis>("GridAxis", {{"Horizontal", 0}, {"Vertical", 1}});
  Reflect::Enum<GridConstraint>("GridConstraint", {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});

  // Here the member pointers already belong to the record's own type, so the builder can deduce
  // each member's type and the lambda calls Field directly, without Add.
  Reflect::Record<ColorBlock>("ColorBlock", [](auto& f) {
    f.Field("normalColor", &ColorBlock::normalColor);
    f.Field("highlightedColor", &ColorBlock::highlightedColor);
    f.Field("pressedColor", &ColorBlock::pressedColor);
    f.Field("disabledColor", &ColorBlock::disabledColor);
    f.Field("colorMultiplier", &ColorBlock::colorMultiplier);
  });
  Reflect::Record<RectOffset>("RectOffset", [](auto& f) {
    f.Field("left", &RectOffset::left);
    f.Field("right", &RectOffset::right);
    f.Field("top", &RectOffset::top);
    f.Field("bottom", &RectOffset::bottom);
  });
  Reflect::Record<EventTriggerEntry>("EventTriggerEntry", [](auto& f) {
    f.Field("eventID", &EventTriggerEntry::eventID);
    f.Field("callback", &EventTriggerEntry::callback);
  });

  // All five are plain fields, not properties, so no setter of RectTransform is named here that
  // could react when one of them is written.
  Reflect::Component<RectTransform>("RectTransform", [](auto& f) {
    f.Field("anchorMin", &RectTransform::anchorMin);
    f.Field("anchorMax", &RectTransform::anchorMax);
    f.Field("pivot", &RectTransform::pivot);
    f.Field("anchoredPosition", &RectTransform::anchoredPosition);
    f.Field("sizeDelta", &RectTransform::sizeDelta);
  });
  Reflect::Component<Canvas>("Canvas", [](auto& f) {
    f.Field("sortOrder", &Canvas::sortOrder);
    f.Field("scaleMode", &Canvas::scaleMode);
    f.Field("referenceResolution", &Canvas::referenceResolution);
    f.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.Field("scaleFactor", &Canvas::scaleFactor);
  });
  Reflect::Component<CanvasGroup>("CanvasGroup", [](auto& f) {
    // The registration sets no range for alpha. WalkElement limits it when it reads it: 1.5 counts
    // as 1, and a value that is not finite counts as 1 too.
    f.Field("alpha", &CanvasGroup::alpha);
    f.Field("interactable", &CanvasGroup::interactable);
    f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  });
  // The empty lambda still registers the type, so the component can be named although it has
  // nothing to set. The mask area comes from the bounds of the element's RectTransform during the
  // walk.
  Reflect::Component<RectMask2D>("RectMask2D", [](auto&) {});
  Reflect::Component<Image>("Image", [](auto& f) {
    GraphicFields<Image>(f);
    f.Field("sprite", &Image::sprite);
    f.Field("imageType", &Image::type);  // "type" names the component in scene data
    f.Field("fillMethod", &Image::fillMethod);
    f.Field("fillAmount", &Image::fillAmount);
    f.Field("fillOrigin", &Image::fillOrigin);
    f.Field("fillClockwise", &Image::fillClockwise);
    f.Field("fillCenter", &Image::fillCenter);
    f.Field("preserveAspect", &Image::preserveAspect);
    f.Method("SetNativeSize", &Image::SetNativeSize);
  });
  Reflect::Component<RawImage>("RawImage", [](auto& f) {
    GraphicFields<RawImage>(f);
    f.Field("texture", &RawImage::texture);
    f.Field("uvRect", &RawImage::uvRect);
  });
  Reflect::Component<Text>("Text", [](auto& f) {
    GraphicFields<Text>(f);
    f.Field("text", &Text::text);
    f.Field("font", &Text::font);
    f.Field("fontSize", &Text::fontSize);
    f.Field("fontStyle", &Text::fontStyle);
    f.Field("lineSpacing", &Text::lineSpacing);
    f.Field("supportRichText", &Text::supportRichText);
    f.Field("alignment", &Text::alignment);
    f.Field("horizontalOverflow", &Text::horizontalOverflow);
    f.Field("verticalOverflow", &Text::verticalOverflow);
    f.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    f.Field("resizeTextMinSize", &Text::resizeTextMinSize);
    f.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
  });
  Reflect::Component<Shadow>("Shadow", [](auto& f) { ShadowFields<Shadow>(f); });
  Reflect::Component<Outline>("Outline", [](auto& f) { ShadowFields<Outline>(f); });

  Reflect::Component<Button>("Button", [](auto& f) {
    SelectableFields<Button>(f);
    f.Field("onClick", &Button::onClick);
    f.Field("onPress", &Button::onPress);
    f.Field("onRelease", &Button::onRelease);
    // Press is a method and onPress an event field; they are separate entries, told apart by their
    // full names.
    f.Method("Press", &Button::Press);
  });
  Reflect::Component<Toggle>("Toggle", [](auto& f) {
    SelectableFields<Toggle>(f);
    f.Field("graphic", &Toggle::graphic);
    // The stored flag is private, so reflection gets the accessors. Writing false to a new toggle,
    // which starts as true, goes through set_isOn, redraws and invokes onValueChanged; writing
    // true matches the stored state and returns at once.
    f.Property("isOn", &Toggle::isOn, &Toggle::set_isOn);
    f.Field("onValueChanged", &Toggle::onValueChanged);
    // The same setter is registered a second time as a method, so it can also be found as a call
    // by its own name, apart from the isOn property.
    f.Method("set_isOn", &Toggle::set_isOn);
  });
  Reflect::Component<Slider>("Slider", [](auto& f) {
    SelectableFields<Slider>(f);
    f.Field("fillRect", &Slider::fillRect);
    f.Field("handleRect", &Slider::handleRect);
    f.Field("direction", &Slider::direction);
    f.Field("minValue", &Slider::minValue);
    f.Field("maxValue", &Slider::maxValue);
    f.Field("wholeNumbers", &Slider::wholeNumbers);
    // As with the toggle's isOn, a write goes through the setter and not straight into a member,
    // so whatever set_value does also applies to values set by reflection.
    f.Property("value", &Slider::value, &Slider::set_value);
    f.Field("onValueChanged", &Slider::onValueChanged);
    f.Method("set_value", &Slider::set_value);
  });
  Reflect::Component<Scrollbar>("Scrollbar", [](auto& f) {
    SelectableFields<Scrollbar>(f);
    f.Field("handleRect", &Scrollbar::handleRect);
    f.Field("direction", &Scrollbar::direction);
    f.Field("numberOfSteps", &Scrollbar::numberOfSteps);
    // Both size and value are accessor pairs, but only set_value is registered as a method as
    // well; size can be reached just as a property.
    f.Property("size", &Scrollbar::size, &Scrollbar::set_size);
    f.Property("value", &Scrollbar::value, &Scrollbar::set_value);
    f.Field("onValueChanged", &Scrollbar::onValueChanged);
    f.Method("set_value", &Scrollbar::set_value);
  });
  Reflect::Component<Dropdown>("Dropdown", [](auto& f) {
    SelectableFields<Dropdown>(f);
    f.Field("options", &Dropdown::options);
    f.Field("captionText", &Dropdown::captionText);
    f.Property("value", &Dropdown::value, &Dropdown::set_value);
    f.Field("onValueChanged", &Dropdown::onValueChanged);
    f.Field("itemHeight", &Dropdown::itemHeight);
    f.Field("itemFontSize", &Dropdown::itemFontSize);
    f.Field("listColor", &Dropdown::listColor);
    f.Field("itemColor", &Dropdown::itemColor);
    f.Field("selectedItemColor", &Dropdown::selectedItemColor);
    f.Field("itemTextColor", &Dropdown::itemTextColor);
    // Show and Hide are registered beside set_value, so the list can be opened and closed by name
    // as well as the choice changed.
    f.Method("Show", &Dropdown::Show);
    f.Method("Hide", &Dropdown::Hide);
    f.Method("set_value", &Dropdown::set_value);
  });
  Reflect::Component<InputField>("InputField", [](auto& f) {
    SelectableFields<InputField>(f);
    f.Field("contentType", &InputField::contentType);
    f.Field("characterLimit", &InputField::characterLimit);
    f.Field("textComponent", &InputField::textComponent);
    f.Field("placeholder", &InputField::placeholder);
    // The text is a property, while textComponent above is a plain field; the two names are easy
    // to confuse in scene data.
    f.Property("text", &InputField::text, &InputField::set_text);
    f.Field("onValueChanged", &InputField::onValueChanged);
    f.Field("onEndEdit", &InputField::onEndEdit);
    f.Method("ActivateInputField", &InputField::ActivateInputField);
    f.Method("DeactivateInputField", &InputField::DeactivateInputField);
  });
  // SelectableFields is not called here, so a scroll area offers no interactable, transition,
  // colors or targetGraphic entry, unlike the two scrollbars it can refer to.
  Reflect::Component<ScrollRect>("ScrollRect", [](auto& f) {
    f.Field("content", &ScrollRect::content);
    f.Field("viewport", &ScrollRect::viewport);
    f.Field("horizontal", &ScrollRect::horizontal);
    f.Field("vertical", &ScrollRect::vertical);
    f.Field("movementType", &ScrollRect::movementType);
    f.Field("elasticity", &ScrollRect::elasticity);
    f.Field("inertia", &ScrollRect::inertia);
    f.Field("decelerationRate", &ScrollRect::decelerationRate);
    f.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    f.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    f.Method("StopMovement", &ScrollRect::StopMovement);
  });
  Reflect::Component<EventTrigger>("EventTrigger", [](auto& f) { f.Field("triggers", &EventTrigger::triggers); });

  Reflect::Component<LayoutElement>("LayoutElement", [](auto& f) {
    f.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    f.Field("minWidth", &LayoutElement::minWidth);
    f.Field("minHeight", &LayoutElement::minHeight);
    f.Field("preferredWidth", &LayoutElement::preferredWidth);
    f.Field("preferredHeight", &LayoutElement::preferredHeight);
    f.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    f.Field("flexibleHeight", &LayoutElement::flexibleHeight);
  });
  Reflect::Component<ContentSizeFitter>("ContentSizeFitter", [](auto& f) {
    f.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    f.Field("verticalFit", &ContentSizeFitter::verticalFit);
  });
  Reflect::Component<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](auto& f) { RowFields<HorizontalLayoutGroup>(f); });
  Reflect::Component<VerticalLayoutGroup>("VerticalLayoutGroup", [](auto& f) { RowFields<VerticalLayoutGroup>(f); });
  Reflect::Component<GridLayoutGroup>("GridLayoutGroup", [](auto& f) {
    // Padding and childAlignment are inherited and need Add. Spacing is registered directly as the
    // grid's own member, not through RowFields, so a change to the row groups' spacing does not
    // carry over.
    Add(f, "padding", &GridLayoutGroup::padding);
    Add(f, "childAlignment", &GridLayoutGroup::childAlignment);
    f.Field("cellSize", &GridLayoutGroup::cellSize);
    f.Field("spacing", &GridLayoutGroup::spacing);
    f.Field("startCorner", &GridLayoutGroup::startCorner);
    f.Field("startAxis", &GridLayoutGroup::startAxis);
    f.Field("constraint", &GridLayoutGroup::constraint);
    f.Field("constraintCount", &GridLayoutGroup::constraintCount);
  });
}

}  // namespace furrow
