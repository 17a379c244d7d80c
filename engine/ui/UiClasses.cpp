/*
 * Enters the toolkit's component types in ComponentRegistry, each under a fixed string. Scenes and
 * templates refer to a component by that string, so it has to stay the same even when the C++
 * class is renamed or moved. registerAll has to run before such a name is looked up.
 */
#include "engine/ui/UiClasses.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InvisibleGraphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

void UiClasses::registerAll() {
    // The same module tag goes with every entry, also with those whose names lie outside
    // engine.ui.
    constexpr auto ui = ComponentModule::EngineUI;
    // The type is a template argument, so a new component needs its header included above as well
    // as a line here.
    ComponentRegistry::add<RectTransform>(ui, "engine.ui.RectTransform");
    ComponentRegistry::add<Canvas>(ui, "engine.ui.Canvas");
    ComponentRegistry::add<CanvasScaler>(ui, "engine.ui.CanvasScaler");
    ComponentRegistry::add<GraphicRaycaster>(ui, "engine.ui.GraphicRaycaster");
    ComponentRegistry::add<PhysicsRaycaster>(ui, "engine.ui.PhysicsRaycaster");
    ComponentRegistry::add<EventSystem>(ui, "engine.ui.EventSystem");
    ComponentRegistry::add<Image>(ui, "engine.ui.Image");
    ComponentRegistry::add<RawImage>(ui, "engine.ui.RawImage");
    ComponentRegistry::add<Text>(ui, "engine.ui.Text");
    ComponentRegistry::add<InvisibleGraphic>(ui, "engine.ui.InvisibleGraphic");
    ComponentRegistry::add<Mask>(ui, "engine.ui.Mask");
    ComponentRegistry::add<Button>(ui, "engine.ui.Button");
    ComponentRegistry::add<Toggle>(ui, "engine.ui.Toggle");
    ComponentRegistry::add<ToggleGroup>(ui, "engine.ui.ToggleGroup");
    ComponentRegistry::add<Slider>(ui, "engine.ui.Slider");
    ComponentRegistry::add<ScrollRect>(ui, "engine.ui.ScrollRect");
    ComponentRegistry::add<InputField>(ui, "engine.ui.InputField");
    ComponentRegistry::add<LayoutElement>(ui, "engine.ui.LayoutElement");
    // The concrete layout groups have entries; their common base HorizontalOrVerticalLayoutGroup
    // has none.
    ComponentRegistry::add<HorizontalLayoutGroup>(ui, "engine.ui.HorizontalLayoutGroup");
    ComponentRegistry::add<GridLayoutGroup>(ui, "engine.ui.GridLayoutGroup");
    ComponentRegistry::add<VerticalLayoutGroup>(ui, "engine.ui.VerticalLayoutGroup");
    ComponentRegistry::add<ContentSizeFitter>(ui, "engine.ui.ContentSizeFitter");
    // The name has no ui part, which matches the script namespace UiTypes declares for this class.
    ComponentRegistry::add<CanvasGroup>(ui, "engine.CanvasGroup");
    ComponentRegistry::add<Shadow>(ui, "engine.ui.Shadow");
    ComponentRegistry::add<Outline>(ui, "engine.ui.Outline");
    // Named under engine.events, again as in UiTypes, although its header lies with the other UI
    // classes.
    ComponentRegistry::add<EventTrigger>(ui, "engine.events.EventTrigger");
}

}  // namespace engine
