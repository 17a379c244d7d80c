/*
 * Registers the user interface classes with the script type registry: the layer tree, the window
 * registry, input and guide listeners, and the widgets. declareUi is the entry point and passes
 * one registry to a helper for each group. Event hooks are mostly exposed as fields, which scripts
 * reach directly, while the delegate types behind several classes are registered separately under
 * their owner's name. Widgets that extend an engine class name it as their base, so UIAniImag
 * builds on Image and MyToggle on Toggle.
 */
#include "core/ComponentSingleton.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RefTraits.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "script/ScriptTypes.h"
#include "ui/ElementList.h"
#include "ui/GuideTrigger.h"
#include "ui/HpEffects.h"
#include "ui/MyDropdown.h"
#include "ui/MyHead.h"
#include "ui/MyToggle.h"
#include "ui/PageView.h"
#include "ui/QOR_ModuleConfig.h"
#include "ui/SimpleBg.h"
#include "ui/UIAniImag.h"
#include "ui/UIEventListener.h"
#include "ui/ViewTree.h"

namespace ScriptTypes {
namespace {

void declareViewTree(engine::TypeRegistry& r) {
    using V = ViewTree;
    // The base is a singleton template instantiated with ViewTree itself. GetLayer and SetMask go
    // through casts that expose one form each: a layer looked up by int, and a mask set by an int
    // and a bool. Another C++ overload of either name would stay out of reach of scripts until it
    // is registered as well.
    r.declare<ViewTree>("ViewTree")
        .base<ComponentSingleton<ViewTree>>()
        .constant("kUiRenderLayer", V::kUiRenderLayer)
        .method("GetLayer", overload<engine::GameObject*(int)>(&V::GetLayer))
        .method("GetLayerOrder", &V::GetLayerOrder)
        .method("SetGuideLayerOrder", &V::SetGuideLayerOrder)
        .method("SetMask", overload<void(int, bool)>(&V::SetMask))
        .method("LockScreen", &V::LockScreen)
        .property("MainCamera", &V::MainCamera)
        .property("UICamera", &V::UICamera)
        .field("isGm", &V::isGm);
}

void declareListeners(engine::TypeRegistry& r) {
    using L = UIEventListener;
    // VoidDelegate is nested in UIEventListener, so the owner's name is passed along with its own
    // to keep the short name from standing alone.
    r.defineCallback<L::VoidDelegate>("VoidDelegate", "UIEventListener");
    // Get is the only method; the input events are data members, so a script works with the hook
    // on the listener itself and there is no separate subscribe call.
    r.declare<UIEventListener>("UIEventListener")
        .method("Get", &L::Get)
        .field("parameter", &L::parameter)
        .field("onClick", &L::onClick)
        .field("onDown", &L::onDown)
        .field("onEnter", &L::onEnter)
        .field("onExit", &L::onExit)
        .field("onUp", &L::onUp)
        .field("onSelect", &L::onSelect)
        .field("onUpdateSelect", &L::onUpdateSelect)
        .field("onBeginDrag", &L::onBeginDrag)
        .field("onEndDrag", &L::onEndDrag)
        .field("onDrag", &L::onDrag);
    r.declare<ElementList>("ElementList")
        .base<engine::Component>()
        .field("elementList", &ElementList::elementList);
    using G = GuideTrigger;
    // The callbacks cover disabling, enabling, destruction and clicks, with a click on the element
    // itself kept apart from a click elsewhere. All are bound as fields, next to rt.
    r.declare<GuideTrigger>("GuideTrigger")
        .field("disableCallBack", &G::disableCallBack)
        .field("enableCallBack", &G::enableCallBack)
        .field("destroyCallBack", &G::destroyCallBack)
        .field("clickOtherCallBack", &G::clickOtherCallBack)
        .field("clickSelfCallBack", &G::clickSelfCallBack)
        .field("rt", &G::rt);
}

void declareWidgets(engine::TypeRegistry& r) {
    using D = MyDropdown;
    r.defineCallback<D::ChangeValueDelegate>("ChangeValueDelegate", "MyDropdown");
    // The selected value has two routes, the value property and the SetValue method. They are
    // separate C++ functions, so one should not be swapped for the other without comparing what
    // they do. The property needs casts because its getter and setter share a name.
    r.declare<MyDropdown>("MyDropdown")
        .method("Init", &D::Init)
        .method("AddItem", &D::AddItem)
        .method("RefreshItem", &D::RefreshItem)
        .property("value", overload<std::int32_t() const>(&D::value),
                  overload<void(std::int32_t)>(&D::value))
        .method("SetValue", &D::SetValue)
        .method("Clear", &D::Clear)
        .method("OnClick", &D::OnClick)
        .method("ChangeValue", &D::ChangeValue)
        .method("Showblocker", &D::Showblocker)
        .method("CalcListViewHeight", &D::CalcListViewHeight)
        .method("isOpen", &D::isOpen)
        .field("minHeight", &D::minHeight)
        .field("onValueChanged", &D::onValueChanged);
    using S = SimpleBg;
    r.defineCallback<S::loadCompleteCallback>("loadCompleteCallback", "SimpleBg");
    // Url and depth pair a getter with a differently named setter, so their pointers are
    // unambiguous and need no cast, unlike the same-named pairs elsewhere. width and height have a
    // single accessor and thus no registered setter, whereas w and h are plain fields.
    r.declare<SimpleBg>("SimpleBg")
        .method("texture", &S::texture)
        .property("Url", &S::Url, &S::setUrl)
        .method("LoadUrl", &S::LoadUrl)
        .method("changeSize", &S::changeSize)
        .method("setGray", &S::setGray)
        .method("setLocation", &S::setLocation)
        .method("setSize", &S::setSize)
        .method("Unload", &S::Unload)
        .property("depth", &S::depth, &S::setDepth)
        .property("width", &S::width)
        .property("height", &S::height)
        .field("w", &S::w)
        .field("h", &S::h)
        .field("loadOverFun", &S::loadOverFun)
        .method("isAppLocalFile", &S::isAppLocalFile);
    // retryCount is bound as a field, so scripts reach the counter itself without a method in
    // between.
    r.declare<MyHead>("MyHead")
        .method("TryLoadCustomHead", &MyHead::TryLoadCustomHead)
        .method("LoadHead", &MyHead::LoadHead)
        .method("isPlainDecimal", &MyHead::isPlainDecimal)
        .method("clearCache", &MyHead::clearCache)
        .field("retryCount", &MyHead::retryCount);
    // SetBossHp takes the new value, while shownBossHp is a property with one accessor and cannot
    // be assigned through a registered setter.
    r.declare<HpEffects>("HpEffects")
        .method("SetHp", &HpEffects::SetHp)
        .method("SetPlayerHp", &HpEffects::SetPlayerHp)
        .method("SetBossHp", &HpEffects::SetBossHp)
        .property("shownBossHp", &HpEffects::shownBossHp);
    // duration can be read and written; currentFrame has only one accessor, so scripts can observe
    // the frame but have no registered way to set it.
    r.declare<UIAniImag>("UIAniImag")
        .base<engine::Image>()
        .property("duration", overload<float() const>(&UIAniImag::duration),
                  overload<void(float)>(&UIAniImag::duration))
        .method("Release", &UIAniImag::Release)
        .property("currentFrame", &UIAniImag::currentFrame);
    // The label and select fields come in pairs for the two toggle states: offLabel with onLabel,
    // and unselect with select.
    r.declare<MyToggle>("MyToggle")
        .base<engine::Toggle>()
        .method("AddListener", &MyToggle::AddListener)
        .method("SetText", &MyToggle::SetText)
        .method("OnValueChanged", &MyToggle::OnValueChanged)
        .method("refresh", &MyToggle::refresh)
        .field("offLabel", &MyToggle::offLabel)
        .field("onLabel", &MyToggle::onLabel)
        .field("unselect", &MyToggle::unselect)
        .field("select", &MyToggle::select);
    using P = PageView;
    // The page index is offered both as the curIndex property and through the setCurIndex method,
    // which are distinct C++ functions. isMoving, childList and the layout values are raw fields,
    // so changing one from a script runs no PageView code by itself.
    r.declare<PageView>("PageView")
        .field("shrinkScale", &P::shrinkScale)
        .field("speed", &P::speed)
        .field("childSize", &P::childSize)
        .field("callBack", &P::callBack)
        .field("childList", &P::childList)
        .field("isMoving", &P::isMoving)
        .method("Reset", &P::Reset)
        .method("Clear", &P::Clear)
        .property("curIndex", overload<std::int32_t() const>(&P::curIndex),
                  overload<void(std::int32_t)>(&P::curIndex))
        .method("move", &P::move)
        .method("setCurIndex", &P::setCurIndex)
        .method("getPosByIndex", &P::getPosByIndex);
}

// The window registry: its close counter is raised by the scripts only.
void declareModuleConfig(engine::TypeRegistry& r) {
    using M = QOR_ModuleConfig;
    // getInstance is a method here, as on LoadManager, so scripts call it to obtain the registry.
    // closeCount is bound as a field because its updates come from outside the class, and removing
    // that entry would leave the counter with no writer.
    r.declare<QOR_ModuleConfig>("QOR_ModuleConfig")
        .method(
            "getInstance", +[] { return held(M::getInstance()); })
        .method("init", &M::init)
        .method("closeAll", &M::closeAll)
        .method("removeModule", &M::removeModule)
        .method("hasOtherFullSizeWin", &M::hasOtherFullSizeWin)
        .method("isShowing", &M::isShowing)
        .method("theTotelOpenNumber", &M::theTotelOpenNumber)
        .method("resortLayer", &M::resortLayer)
        .field("closeCount", &M::closeCount);
}

}  // namespace

// Forwards the same registry to each group in turn. The helpers return nothing and share no other
// state, so a new group needs just its function and one more call here.
void declareUi(engine::TypeRegistry& registry) {
    declareViewTree(registry);
    declareModuleConfig(registry);
    declareListeners(registry);
    declareWidgets(registry);
}

}  // namespace ScriptTypes
