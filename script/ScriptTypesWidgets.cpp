/*
 * Registers the depth, listener, list, page, text and head-picture widgets with an
 * engine::TypeRegistry, so that scripts can reach their members by name. declareWidgetTypes is the
 * entry point and hands one registry to three helpers, each covering a family of widgets. Every
 * declaration is a chain that starts from a quoted type name, names a base class and then binds
 * quoted member names to C++ member pointers or constants. Nothing is kept here between calls; the
 * registry passed in holds the whole result.
 */
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RefTraits.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "script/ScriptTypes.h"
#include "ui/CustomHead.h"
#include "ui/CustomViewList1.h"
#include "ui/MyRichInputField.h"
#include "ui/MyRichText.h"
#include "ui/OnLineGetReward.h"
#include "ui/PageView2.h"
#include "ui/PkCustomView.h"
#include "ui/SetEffectDepth.h"
#include "ui/UIAniImag.h"
#include "ui/UIEffectDepth.h"
#include "ui/UILongBeatEventListener.h"
#include "ui/UILongEventListener.h"

namespace ScriptTypes {
namespace {

// The quoted names are plain strings that the compiler cannot compare with the members they stand
// for. Renaming a C++ member breaks the build here, while changing a quoted name alone compiles
// and changes the name that gets registered.
void declareDepthsAndListeners(engine::TypeRegistry& r) {
    r.declare<UIEffectDepth>("UIEffectDepth")
        .base<engine::Component>()
        .method("SetDepth", &UIEffectDepth::SetDepth)
        .field("order", &UIEffectDepth::order)
        .field("renders", &UIEffectDepth::renders);
    // Member names differ from UIEffectDepth in more than case: that type registers one lower-case
    // renders list, this one separate Meshs and Renders lists. A script written for one type
    // cannot be pointed at the other unchanged.
    r.declare<SetEffectDepth>("SetEffectDepth")
        .base<engine::Component>()
        .method("SetDepth", &SetEffectDepth::SetDepth)
        .field("order", &SetEffectDepth::order)
        .field("Meshs", &SetEffectDepth::Meshs)
        .field("Renders", &SetEffectDepth::Renders);
    using L = UILongEventListener;
    // The two callbacks, onLongClick and onClick, are registered as fields, so they are exposed as
    // values of the listener rather than as calls.
    r.declare<UILongEventListener>("UILongEventListener")
        .base<engine::Component>()
        .method("Get", &L::Get)
        .method("Clear", &L::Clear)
        .field("isDown", &L::isDown)
        .field("isLongClick", &L::isLongClick)
        .field("longTime", &L::longTime)
        .field("onLongClick", &L::onLongClick)
        .field("onClick", &L::onClick);
    using B = UILongBeatEventListener;
    // Unlike UILongEventListener, which has two callbacks, this listener registers a single
    // callBack field along with two separate durations and a beatCount.
    r.declare<UILongBeatEventListener>("UILongBeatEventListener")
        .base<engine::Component>()
        .method("Get", &B::Get)
        .method("Clear", &B::Clear)
        .field("isDown", &B::isDown)
        .field("firstBeatDuration", &B::firstBeatDuration)
        .field("longBeatDuration", &B::longBeatDuration)
        .field("beatCount", &B::beatCount)
        .field("callBack", &B::callBack);
}

// The short aliases are local to the function and exist to keep the member pointers readable; the
// registered type name is always the quoted one.
void declareViews(engine::TypeRegistry& r) {
    using C = CustomViewList1;
    r.declare<CustomViewList1>("CustomViewList1")
        .base<engine::Component>()
        .method("Setup", &C::Setup)
        .method("doHide", &C::doHide)
        .method("DoExpand", &C::DoExpand)
        .method("getPos", &C::getPos)
        .method("IsMoving", &C::IsMoving)
        .field("cellSize", &C::cellSize)
        .field("space", &C::space)
        .field("listType", &C::listType);
    using P = PageView2;
    // Paging state such as nCurPage and isMoving is bound through field, the same way as settings
    // like nSpeed, while the begin and end notifications go through methods.
    r.declare<PageView2>("PageView2")
        .base<engine::Component>()
        .field("nSpeed", &P::nSpeed)
        .field("nMoveCount", &P::nMoveCount)
        .field("nCurPage", &P::nCurPage)
        .field("isMoving", &P::isMoving)
        .field("cellCount", &P::cellCount)
        .field("rt", &P::rt)
        .method("AddBeginMoveListener", &P::AddBeginMoveListener)
        .method("AddEndMoveListener", &P::AddEndMoveListener)
        .method("move", &P::move)
        .method("moveTo", &P::moveTo)
        .method("moveEdge", &P::moveEdge)
        .method("SetPage", &P::SetPage)
        .method("GetPageCount", &P::GetPageCount)
        .method("Clear", &P::Clear)
        .method("getPos", &P::getPos);
    using K = PkCustomView;
    r.declare<PkCustomView>("PkCustomView")
        .base<engine::Component>()
        .method("ShowView", &K::ShowView)
        .method("onExpand", &K::onExpand)
        .method("onHide", &K::onHide)
        .method("getDuration", &K::getDuration)
        .field("speed", &K::speed)
        .field("startpos", &K::startpos)
        .field("endpos", &K::endpos)
        .field("rtContent", &K::rtContent)
        .field("isExpand", &K::isExpand)
        .field("listType", &K::listType);
    r.declare<OnLineGetReward>("OnLineGetReward")
        .base<engine::Component>()
        .field("rtscroll", &OnLineGetReward::rtscroll)
        .field("time", &OnLineGetReward::time)
        .field("lenght", &OnLineGetReward::lenght);
}

// The two text types name engine::Text and engine::InputField as their base instead of
// engine::Component, which ties them to the registrations of those engine widgets.
void declareTextsAndHeads(engine::TypeRegistry& r) {
    using T = MyRichText;
    // outputText is bound with property whereas strspace and the two callbacks use field, so its
    // member pointer goes through a different registry call.
    r.declare<MyRichText>("MyRichText")
        .base<engine::Text>()
        .field("strspace", &T::strspace)
        .field("onHrefClick", &T::onHrefClick)
        .field("funLoadSprite", &T::funLoadSprite)
        .method("UpdateQuadImage", &T::UpdateQuadImage)
        .method("GetOutputText", &T::GetOutputText)
        .method("GetStringInputLen", &T::GetStringInputLen)
        .method("showTextWithSpace", &T::showTextWithSpace)
        .property("outputText", &T::outputText);
    using I = MyRichInputField;
    // orgText is bound as a method here, unlike outputText of MyRichText, which is a property.
    r.declare<MyRichInputField>("MyRichInputField")
        .base<engine::InputField>()
        .method("AddHref", &I::AddHref)
        .method("AddImage", &I::AddImage)
        .method("orgText", &I::orgText)
        .method("getCaretPos", &I::getCaretPos);
    using H = CustomHead;
    // VERSION and SUCCESS are handed over as values through constant, not as member pointers, so
    // no object is needed to supply them.
    r.declare<CustomHead>("CustomHead")
        .base<engine::Component>()
        .constant("VERSION", H::VERSION)
        .constant("SUCCESS", H::SUCCESS)
        .method("GetNodePath", &H::GetNodePath)
        .method("CanCustomHead", &H::CanCustomHead)
        .method("ChooseCustomHead", &H::ChooseCustomHead)
        .method("OnClickOpenCamera", &H::OnClickOpenCamera)
        .method("OnClickOpenPhoto", &H::OnClickOpenPhoto)
        .method("IsPermission", &H::IsPermission)
        .method("UploadLoadHead", &H::UploadLoadHead)
        .method("OnCancelChoose", &H::OnCancelChoose)
        .method("OnEndUpload", &H::OnEndUpload);
}

}  // namespace

// A new helper has to be called from here as well; the helpers have internal linkage, so no other
// source file can reach them.
void declareWidgetTypes(engine::TypeRegistry& registry) {
    declareDepthsAndListeners(registry);
    declareViews(registry);
    declareTextsAndHeads(registry);
}

}  // namespace ScriptTypes
