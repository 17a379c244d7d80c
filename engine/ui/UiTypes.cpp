#include "engine/ui/UiTypes.h"

#include <functional>

#include "engine/reflect/ClassBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {
namespace {

void declareGraphics(TypeRegistry& r) {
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
    r.declare<Graphic>("Graphic", "engine.ui")
        .base<Component>()
        .property("color", &Graphic::color, &Graphic::setColor)
        .property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .property("rectTransform", &Graphic::rectTransform)
        .property("canvas", &Graphic::canvas)
        .method("SetAllDirty", &Graphic::setAllDirty);
    r.declare<Image>("Image", "engine.ui")
        .base<Graphic>()
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .property("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
        .method("SetNativeSize", &Image::setNativeSize);
    r.declare<Text>("Text", "engine.ui")
        .base<Graphic>()
        .property("text", &Text::text, &Text::setText)
        .property("fontSize", &Text::fontSize, &Text::setFontSize)
        .property("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing);
}

void declareControls(TypeRegistry& r) {
    r.declare<Selectable>("Selectable", "engine.ui")
        .base<Component>()
        .property("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .property("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
        .method("IsInteractable", &Selectable::isInteractable);
    r.declare<Toggle>("Toggle", "engine.ui")
        .base<Selectable>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .method("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify)
        .property("graphic", &Toggle::graphic, &Toggle::setGraphic)
        .property("group", &Toggle::group, &Toggle::setGroup);
    r.declare<Slider>("Slider", "engine.ui")
        .base<Selectable>()
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue)
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .method("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
    r.declare<InputField>("InputField", "engine.ui")
        .base<Selectable>()
        .property("text", &InputField::text, &InputField::setText)
        .property("textComponent", &InputField::textComponent, &InputField::setTextComponent)
        .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .property("caretPosition", &InputField::caretPosition, &InputField::setCaretPosition)
        .property("isFocused", &InputField::isFocused)
        .method("ActivateInputField", &InputField::activateInputField)
        .method("DeactivateInputField", &InputField::deactivateInputField);
    r.declare<ScrollRect>("ScrollRect", "engine.ui")
        .base<Component>()
        .property("content", &ScrollRect::content, &ScrollRect::setContent)
        .property("viewport", &ScrollRect::viewport, &ScrollRect::setViewport)
        .property("horizontal", &ScrollRect::horizontal, &ScrollRect::setHorizontal)
        .property("vertical", &ScrollRect::vertical, &ScrollRect::setVertical)
        .property("scrollSensitivity", &ScrollRect::scrollSensitivity,
                  &ScrollRect::setScrollSensitivity)
        .property("normalizedPosition", &ScrollRect::normalizedPosition,
                  &ScrollRect::setNormalizedPosition);
    r.declare<ToggleGroup>("ToggleGroup", "engine.ui").base<Component>();
    r.declare<Canvas>("Canvas", "engine.ui").base<Component>();
    r.defineCallback<std::function<void(RectTransform*)>>("ReapplyDrivenProperties",
                                                          "engine.ui.RectTransform");
}

void declareLayout(TypeRegistry& r) {
    r.declare<RectOffset>("RectOffset", "engine")
        .valueType()
        .constructor<>()
        .field("left", &RectOffset::left)
        .field("right", &RectOffset::right)
        .field("top", &RectOffset::top)
        .field("bottom", &RectOffset::bottom);
    using E = LayoutElement;
    r.declare<LayoutElement>("LayoutElement", "engine.ui")
        .base<Component>()
        .field("ignoreLayout", &E::ignoreLayout)
        .field("minWidth", &E::minWidth)
        .field("minHeight", &E::minHeight)
        .field("preferredWidth", &E::preferredWidth)
        .field("preferredHeight", &E::preferredHeight)
        .field("flexibleWidth", &E::flexibleWidth)
        .field("flexibleHeight", &E::flexibleHeight);
    r.declare<LayoutGroup>("LayoutGroup", "engine.ui")
        .base<Component>()
        .field("padding", &LayoutGroup::padding);
    r.declare<GridLayoutGroup>("GridLayoutGroup", "engine.ui")
        .base<LayoutGroup>()
        .field("constraintCount", &GridLayoutGroup::constraintCount);
    r.declare<RawImage>("RawImage", "engine.ui")
        .base<Graphic>()
        .property("texture", &RawImage::texture, &RawImage::setTexture)
        .property("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
    using P = PointerEventData;
    r.declare<PointerEventData>("PointerEventData", "engine.events")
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
        .field("clickTime", &P::clickTime)
        .field("used", &P::used);
}

const TypeRegistration registration([](TypeRegistry& r) {
    declareGraphics(r);
    declareControls(r);
    declareLayout(r);
});

}  // namespace

void UiTypes::declared() {}

}  // namespace engine
