/*
 * Describes the UI toolkit's classes to the type registry so that scripts and the interpreter
 * reach their members by name. Each declare names a class and its script namespace, gives its
 * base, if any, by C++ type, and binds names to accessors, fields, methods or free functions. One
 * static registration object runs the five declaring functions in a fixed order, so bases used by
 * several of them, such as UIBehaviour and MaskableGraphic, come before the classes built on them.
 * The strings are what scripts write: changing one breaks scripts while the C++ still compiles.
 */
#include "engine/ui/UiTypes.h"

#include <functional>

#include "engine/reflect/ClassBuilder.h"
#include "engine/ui/AbstractEventData.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

void declareGraphics(TypeRegistry& r) {
    // Properties are bound to accessor functions, so a script's write runs the same setter as a
    // write from C++.
    r.declare<RectTransform>("RectTransform", "engine.ui")
        .base<Component>()
        .method("Of", &RectTransform::of)
        .property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .property("anchoredPosition", &RectTransform::anchoredPosition,
                  &RectTransform::setAnchoredPosition)
        .property("anchoredPosition3D", &RectTransform::anchoredPosition3D,
                  &RectTransform::setAnchoredPosition3D);
    // The script namespace is engine.events, unlike that of the graphics below. They name this
    // base by its C++ type, so the difference does not affect them.
    r.declare<UIBehaviour>("UIBehaviour", "engine.events")
        .base<Component>()
        .method("IsActive", &UIBehaviour::IsActive)
        .method("IsDestroyed", &UIBehaviour::IsDestroyed);
    // rectTransform and canvas are given a getter alone, so a script can read them but has no
    // setter to assign them with.
    r.declare<Graphic>("Graphic", "engine.ui")
        .base<UIBehaviour>()
        .property("color", &Graphic::color, &Graphic::setColor)
        .property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .property("rectTransform", &Graphic::rectTransform)
        .property("canvas", &Graphic::canvas)
        .method("SetAllDirty", &Graphic::setAllDirty);
    // The step between Graphic and the drawable classes: Image and Text here and RawImage in
    // declareLayout get maskable from it.
    r.declare<MaskableGraphic>("MaskableGraphic", "engine.ui")
        .base<Graphic>()
        .property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::setMaskable);
    r.declare<Image>("Image", "engine.ui")
        .base<MaskableGraphic>()
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .property("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
        .method("SetNativeSize", &Image::setNativeSize);
    // setText is virtual, and a call through a member pointer still reaches a subclass's override.
    // fontSize is a whole number for scripts, though the settings behind it keep a float. Font,
    // alignment and the overflow modes are not bound.
    r.declare<Text>("Text", "engine.ui")
        .base<MaskableGraphic>()
        .property("text", &Text::text, &Text::setText)
        .property("fontSize", &Text::fontSize, &Text::setFontSize)
        .property("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing);
}

void declareControls(TypeRegistry& r) {
    // Comes first because Toggle, Slider and InputField build on it. Toggle asks isInteractable,
    // not the interactable property, before it reacts to a click, so scripts are given both.
    r.declare<Selectable>("Selectable", "engine.ui")
        .base<UIBehaviour>()
        .property("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .property("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
        .method("IsInteractable", &Selectable::isInteractable);
    // Assigning isOn calls the listeners when the value changes; SetIsOnWithoutNotify makes the
    // change without calling this toggle's own. Assigning group goes through setGroup, which also
    // updates the lists of the old and new group.
    r.declare<Toggle>("Toggle", "engine.ui")
        .base<Selectable>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .method("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify)
        .property("graphic", &Toggle::graphic, &Toggle::setGraphic)
        .property("group", &Toggle::group, &Toggle::setGroup);
    // A property has one setter, so the variant that does not notify is bound as a method of its
    // own, as with Toggle.
    r.declare<Slider>("Slider", "engine.ui")
        .base<Selectable>()
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue)
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .method("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
    // isFocused has a getter alone; the activate and deactivate methods are bound beside it.
    // onValidateInput carries a callback, whose type is defined at the end of this function.
    r.declare<InputField>("InputField", "engine.ui")
        .base<Selectable>()
        .property("text", &InputField::text, &InputField::setText)
        .property("textComponent", &InputField::textComponent, &InputField::setTextComponent)
        .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .property("caretPosition", &InputField::caretPosition, &InputField::setCaretPosition)
        .property("isFocused", &InputField::isFocused)
        .property("onValidateInput", &InputField::onValidateInput, &InputField::setOnValidateInput)
        .method("ActivateInputField", &InputField::activateInputField)
        .method("DeactivateInputField", &InputField::deactivateInputField);
    // Built on UIBehaviour rather than Selectable, so it does not inherit the interactable members
    // of the controls above.
    r.declare<ScrollRect>("ScrollRect", "engine.ui")
        .base<UIBehaviour>()
        .property("content", &ScrollRect::content, &ScrollRect::setContent)
        .property("viewport", &ScrollRect::viewport, &ScrollRect::setViewport)
        .property("horizontal", &ScrollRect::horizontal, &ScrollRect::setHorizontal)
        .property("vertical", &ScrollRect::vertical, &ScrollRect::setVertical)
        .property("scrollSensitivity", &ScrollRect::scrollSensitivity,
                  &ScrollRect::setScrollSensitivity)
        .property("normalizedPosition", &ScrollRect::normalizedPosition,
                  &ScrollRect::setNormalizedPosition);
    // Declared without members: a script can hold a group and assign it to Toggle's group, but its
    // registration functions stay on the C++ side. The base is Component, as in the C++ class, so
    // IsActive is not inherited.
    r.declare<ToggleGroup>("ToggleGroup", "engine.ui").base<Component>();
    // Also without members; it gives the canvas property of Graphic a known type.
    r.declare<Canvas>("Canvas", "engine.ui").base<Component>();
    // For a nested type the second string includes the outer class, so scripts find this one
    // inside InputField.
    r.defineCallback<InputField::OnValidateInput>("OnValidateInput", "engine.ui.InputField");
    // This std::function is one C++ type wherever it is used, so a second callback with the same
    // signature could not be told apart from this one by type.
    r.defineCallback<std::function<void(RectTransform*)>>("ReapplyDrivenProperties",
                                                          "engine.ui.RectTransform");
}

void declareLayout(TypeRegistry& r) {
    // A plain value with a default constructor, so scripts can make one and fill in its four
    // sides.
    r.declare<RectOffset>("RectOffset", "engine")
        .valueType()
        .constructor<>()
        .field("left", &RectOffset::left)
        .field("right", &RectOffset::right)
        .field("top", &RectOffset::top)
        .field("bottom", &RectOffset::bottom);
    using E = LayoutElement;
    // Members are bound as fields here, not as accessor pairs, so a script's write stores the
    // number and runs no setter.
    r.declare<LayoutElement>("LayoutElement", "engine.ui")
        .base<Component>()
        .field("ignoreLayout", &E::ignoreLayout)
        .field("minWidth", &E::minWidth)
        .field("minHeight", &E::minHeight)
        .field("preferredWidth", &E::preferredWidth)
        .field("preferredHeight", &E::preferredHeight)
        .field("flexibleWidth", &E::flexibleWidth)
        .field("flexibleHeight", &E::flexibleHeight);
    // padding and childAlignment are declared once here and reach the grid and the vertical group
    // through their bases.
    r.declare<LayoutGroup>("LayoutGroup", "engine.ui")
        .base<UIBehaviour>()
        .field("padding", &LayoutGroup::padding)
        .field("childAlignment", &LayoutGroup::childAlignment)
        .method("SetLayout", &LayoutGroup::setLayout);
    using HV = HorizontalOrVerticalLayoutGroup;
    // Holds what rows and columns have in common. The direction is not bound: it is a constructor
    // argument, and VerticalLayoutGroup passes true for it.
    r.declare<HV>("HorizontalOrVerticalLayoutGroup", "engine.ui")
        .base<LayoutGroup>()
        .field("spacing", &HV::spacing)
        .field("childControlWidth", &HV::childControlWidth)
        .field("childControlHeight", &HV::childControlHeight)
        .field("childForceExpandWidth", &HV::childForceExpandWidth)
        .field("childForceExpandHeight", &HV::childForceExpandHeight);
    // Adds no members of its own; the declaration gives scripts the concrete class name.
    r.declare<VerticalLayoutGroup>("VerticalLayoutGroup", "engine.ui").base<HV>();
    using F = ContentSizeFitter;
    // Defined ahead of the class whose two fit properties use it.
    r.defineEnum<F::FitMode>("FitMode", "engine.ui.ContentSizeFitter")
        .value("Unconstrained", F::FitMode::Unconstrained)
        .value("MinSize", F::FitMode::MinSize)
        .value("PreferredSize", F::FitMode::PreferredSize);
    // The two SetLayout methods are bound with the capital letters they have in C++, one for each
    // axis.
    r.declare<F>("ContentSizeFitter", "engine.ui")
        .base<UIBehaviour>()
        .property("horizontalFit", &F::horizontalFit, &F::setHorizontalFit)
        .property("verticalFit", &F::verticalFit, &F::setVerticalFit)
        .method("SetLayoutHorizontal", &F::SetLayoutHorizontal)
        .method("SetLayoutVertical", &F::SetLayoutVertical);
    // Only constraintCount is added to the inherited padding and alignment; other grid settings
    // are not bound.
    r.declare<GridLayoutGroup>("GridLayoutGroup", "engine.ui")
        .base<LayoutGroup>()
        .field("constraintCount", &GridLayoutGroup::constraintCount);
    // A graphic rather than a layout class, so this function relies on declareGraphics having
    // declared MaskableGraphic already.
    r.declare<RawImage>("RawImage", "engine.ui")
        .base<MaskableGraphic>()
        .property("texture", &RawImage::texture, &RawImage::setTexture)
        .property("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
}

void declareGroupsAndEffects(TypeRegistry& r) {
    // The namespace is engine without ui, in line with the name engine.CanvasGroup in the
    // component registry.
    r.declare<CanvasGroup>("CanvasGroup", "engine")
        .base<Component>()
        .property("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
        .property("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable)
        .property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts)
        .property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
                  &CanvasGroup::setIgnoreParentGroups);
    // Start of a chain of three: Shadow builds on this class and Outline on Shadow, so their order
    // here matters.
    r.declare<BaseMeshEffect>("BaseMeshEffect", "engine.ui")
        .base<UIBehaviour>()
        .method("ModifyMesh", &BaseMeshEffect::ModifyMesh);
    r.declare<Shadow>("Shadow", "engine.ui")
        .base<BaseMeshEffect>()
        .property("effectColor", &Shadow::effectColor, &Shadow::setEffectColor)
        .property("effectDistance", &Shadow::effectDistance, &Shadow::setEffectDistance)
        .property("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::setUseGraphicAlpha);
    // Colour, distance and the alpha switch all come from Shadow.
    r.declare<Outline>("Outline", "engine.ui").base<Shadow>();
}

// Scripts fire a trigger's entries by hand through these, as the event system does.
template <EventType Type>
void fireTrigger(EventTrigger& trigger, PointerEventData& data) {
    // The event type is a template argument, so each instance is an ordinary function with the
    // same two parameters. That lets one be bound under each script name with no state to carry
    // along.
    trigger.dispatch(Type, data);
}

void declareEvents(TypeRegistry& r) {
    // Root of the event data classes. It names no base because event data are not components.
    r.declare<AbstractEventData>("AbstractEventData", "engine.events")
        .field("used", &AbstractEventData::used)
        .method("Use", &AbstractEventData::Use)
        .method("Reset", &AbstractEventData::Reset);
    r.declare<BaseEventData>("BaseEventData", "engine.events")
        .base<AbstractEventData>()
        .property("selectedObject", &BaseEventData::selectedObject,
                  &BaseEventData::setSelectedObject);
    using T = EventTrigger;
    // Scripts can add and remove listeners but get no call to invoke the event; firing goes
    // through the On methods of EventTrigger.
    r.declare<T::TriggerEvent>("TriggerEvent", "engine.events.EventTrigger")
        .method("AddListener", &T::TriggerEvent::addListener)
        .method("RemoveListener", &T::TriggerEvent::removeListener)
        .method("RemoveAllListeners", &T::TriggerEvent::removeAllListeners);
    // Declared after TriggerEvent, which its neighbour EventTrigger also depends on through the
    // entries.
    r.declare<T::Entry>("Entry", "engine.events.EventTrigger")
        .constructor<>()
        .field("eventID", &T::Entry::eventID)
        .field("callback", &T::Entry::callback);
    // Entry is bound as a factory too, so a script can make an entry through the trigger class as
    // well as with the constructor above. The plus sign turns the lambda into a plain function
    // pointer. The On names are extensions because EventTrigger itself has only dispatch; a new
    // event type needs its own line here.
    r.declare<EventTrigger>("EventTrigger", "engine.events")
        .base<UIBehaviour>()
        .field("triggers", &T::triggers)
        .method(
            "Entry", +[] { return std::make_shared<T::Entry>(); })
        .extension("OnPointerEnter", &fireTrigger<EventType::PointerEnter>)
        .extension("OnPointerExit", &fireTrigger<EventType::PointerExit>)
        .extension("OnPointerDown", &fireTrigger<EventType::PointerDown>)
        .extension("OnPointerUp", &fireTrigger<EventType::PointerUp>)
        .extension("OnPointerClick", &fireTrigger<EventType::PointerClick>)
        .extension("OnInitializePotentialDrag", &fireTrigger<EventType::InitializePotentialDrag>)
        .extension("OnBeginDrag", &fireTrigger<EventType::BeginDrag>)
        .extension("OnDrag", &fireTrigger<EventType::Drag>)
        .extension("OnEndDrag", &fireTrigger<EventType::EndDrag>)
        .extension("OnScroll", &fireTrigger<EventType::Scroll>)
        .extension("OnSelect", &fireTrigger<EventType::Select>)
        .extension("OnDeselect", &fireTrigger<EventType::Deselect>)
        .extension("OnUpdateSelected", &fireTrigger<EventType::UpdateSelected>)
        .extension("OnSubmit", &fireTrigger<EventType::Submit>)
        .extension("OnCancel", &fireTrigger<EventType::Cancel>);
    using P = PointerEventData;
    // Bound as fields, so a script that fires a trigger by hand can fill in the data first. The On
    // functions above take this class for every event, also for those without a pointer, such as
    // Submit and Cancel.
    r.declare<PointerEventData>("PointerEventData", "engine.events")
        .base<BaseEventData>()
        .field("pointerId", &P::pointerId)
        .field("position", &P::position)
        .field("delta", &P::delta)
        .field("pressPosition", &P::pressPosition)
        .field("scrollDelta", &P::scrollDelta)
        .field("pointerEnter", &P::pointerEnter)
        .field("pointerPress", &P::pointerPress)
        .field("pointerDrag", &P::pointerDrag)
        .field("eligibleForClick", &P::eligibleForClick)
        .field("dragging", &P::dragging)
        .field("clickCount", &P::clickCount)
        .field("clickTime", &P::clickTime);
}

// declareGraphics has to stay first: the later functions use UIBehaviour as a base, and
// declareLayout also uses MaskableGraphic.
const TypeRegistration registration([](TypeRegistry& r) {
    declareGraphics(r);
    declareControls(r);
    declareLayout(r);
    declareGroupsAndEffects(r);
    declareEvents(r);
});

}  // namespace

// Empty on purpose: a linker may drop an object file from a static library when nothing refers to
// it, and the registration object would go with it. Calling this creates the reference.
void UiTypes::declared() {}

}  // namespace engine
