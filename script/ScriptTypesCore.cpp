/*
 * Describes the core helper classes to the type registry, so that scripts can reach their
 * functions, fields and constants by name. declareCore is the entry point and hands the one
 * registry to five local functions in turn. Each declaration pairs a script-visible string with a
 * C++ member or function pointer, chained on the builder that declare returns. Overloaded C++
 * names pass through overload to pick one signature, and the TimeManager singleton passes through
 * held to become a shared pointer.
 */
#include "core/ComponentSingleton.h"
#include "core/GlobalVar.h"
#include "core/LuaScrollRect.h"
#include "core/RemoteLogSender.h"
#include "core/TimeManager.h"
#include "core/UtilEx.h"
#include "core/UtilsForLua.h"
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RefTraits.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "script/ScriptTypes.h"
#include "ui/ViewTree.h"
#include "world/GameWorld.h"
#include "world/MapDraw.h"
#include "world/ThingContainer.h"

namespace ScriptTypes {
namespace {

// lockMove and cur_tick each use one C++ name for reading and writing, so the two sides are told
// apart by signature: bool() reads lockMove and void(bool) writes it. localTime, serverTime and
// showHookPanel are given one accessor and no setter. The win, map and button sizes and the two
// start ids are registered as constants.
void declareGlobalVar(engine::TypeRegistry& r) {
    // Kept in a variable because the macro list below expands into separate statements, which a
    // single chain could not hold.
    auto c = r.declare<GlobalVar>("GlobalVar");
// Turns one list entry into one field call: an entry (int, count, 0) would become c.field("count",
// &GlobalVar::count). The type follows from the member pointer and the initial value is ignored
// here, but the macro still needs three parameters because the list passes three.
#define GLOBALVAR_BIND(type, name, initial) c.field(#name, &GlobalVar::name);
    // A field added to the list reaches scripts with no edit here, and one renamed in the list is
    // renamed for scripts as well, since its string is made from the C++ name.
    GLOBALVAR_FIELDS(GLOBALVAR_BIND)
#undef GLOBALVAR_BIND
    c.constant("BUTTON_HEIGHT", GlobalVar::BUTTON_HEIGHT)
        .constant("BUTTON_WIDTH", GlobalVar::BUTTON_WIDTH)
        .constant("DEFAULT_BUTTON_HEIGHT", GlobalVar::DEFAULT_BUTTON_HEIGHT)
        .constant("DEFAULT_BUTTON_WIDTH", GlobalVar::DEFAULT_BUTTON_WIDTH)
        .constant("MAP_WIN_HEIGHT", GlobalVar::MAP_WIN_HEIGHT)
        .constant("MAP_WIN_WIDTH", GlobalVar::MAP_WIN_WIDTH)
        .constant("WIN_HEIGHT", GlobalVar::WIN_HEIGHT)
        .constant("WIN_WIDTH", GlobalVar::WIN_WIDTH)
        .constant("seatStartId", GlobalVar::seatStartId)
        .constant("flyingSwordStartId", GlobalVar::flyingSwordStartId)
        .property("lockMove", overload<bool()>(&GlobalVar::lockMove),
                  overload<void(bool)>(&GlobalVar::lockMove))
        .property("cur_tick", overload<std::int64_t()>(&GlobalVar::cur_tick),
                  overload<void(std::int64_t)>(&GlobalVar::cur_tick))
        .property("localTime", &GlobalVar::localTime)
        .property("serverTime", &GlobalVar::serverTime)
        .property("showHookPanel", &GlobalVar::showHookPanel)
        .method("setSendTime", &GlobalVar::setSendTime)
        .method("setReciveTime", &GlobalVar::setReciveTime)
        .method("getSocketTime", &GlobalVar::getSocketTime);
}

// The functions are bound directly, except GetComponentsInChildren, whose result is reshaped by a
// lambda. The plus sign turns that captureless lambda into a plain function pointer, so the
// builder gets an ordinary signature with a Component pointer and a string_view. A bare address
// names one function only while that function has no overloads; a second form of SetLayer, for
// instance, would have to be picked through overload, as declareUtilEx does.
void declareUtilsForLua(engine::TypeRegistry& r) {
    r.declare<UtilsForLua>("UtilsForLua")
        .method("AddListenerToggle", &UtilsForLua::AddListenerToggle)
        .method("AddListenerScrollRect", &UtilsForLua::AddListenerScrollRect)
        .method("AddListenerInputFieldValueChanged",
                &UtilsForLua::AddListenerInputFieldValueChanged)
        .method("AddListenerInputFieldEndEdit", &UtilsForLua::AddListenerInputFieldEndEdit)
        .method("AddSliderValueChanged", &UtilsForLua::AddSliderValueChanged)
        .method("RemoveAllListener", &UtilsForLua::RemoveAllListener)
        .method("PrefsSetFloat", &UtilsForLua::PrefsSetFloat)
        .method("PrefsSetInt", &UtilsForLua::PrefsSetInt)
        .method("PrefsSetString", &UtilsForLua::PrefsSetString)
        .method("PrefsGetFloat", &UtilsForLua::PrefsGetFloat)
        .method("PrefsGetInt", &UtilsForLua::PrefsGetInt)
        .method("PrefsGetString", &UtilsForLua::PrefsGetString)
        .method("PrefsHasKey", &UtilsForLua::PrefsHasKey)
        .method("PrefsDeleteKey", &UtilsForLua::PrefsDeleteKey)
        .method("ConvertToChinese", &UtilsForLua::ConvertToChinese)
        .method(
            "GetComponentsInChildren",
            +[](engine::Component* component, std::string_view typeName) {
                // Starts without a value, so that a search with no result stays distinct from one
                // that found zero components.
                std::optional<std::vector<engine::Ref<engine::Toggle>>> toggles;
                // The type name only steers the search. The list handed to the script holds Toggle
                // references whatever name was passed.
                auto found = UtilsForLua::GetComponentsInChildren(component, typeName);
                // Converts element by element and keeps the order: three components give three
                // references, and an empty result gives an empty vector. If found tests false,
                // this is skipped and the script's call gets an optional without a value.
                if (found) toggles.emplace(found->begin(), found->end());
                return toggles;
            })
        .method("SetTextAlignment", &UtilsForLua::SetTextAlignment)
        .method("WaitForEndOfFrame", &UtilsForLua::WaitForEndOfFrame)
        .method("WaitForSecond", &UtilsForLua::WaitForSecond)
        .method("GetRichTextWithEmojSize", &UtilsForLua::GetRichTextWithEmojSize)
        .method("UILocalToWordPos", &UtilsForLua::UILocalToWordPos)
        .method("UIWordToLocalPos", &UtilsForLua::UIWordToLocalPos)
        .method("UIViewPosToLocalPos", &UtilsForLua::UIViewPosToLocalPos)
        .method("GetWorldCorners", &UtilsForLua::GetWorldCorners)
        .method("ReplaceRendererShader", &UtilsForLua::ReplaceRendererShader)
        .method("GetRendererShaderName", &UtilsForLua::GetRendererShaderName)
        .method("SetLayer", &UtilsForLua::SetLayer)
        .method("findBoneTransform", &UtilsForLua::findBoneTransform)
        .method("LongToString", &UtilsForLua::LongToString)
        .method("LongToString16", &UtilsForLua::LongToString16)
        .method("GetPlatform", &UtilsForLua::GetPlatform)
        .method("SetPlatform_Special", &UtilsForLua::SetPlatform_Special);
}

// Several setters are registered twice under one string, once for a GameObject and once for a
// Transform. An overloaded name has no single address, so each pointer is picked by its exact
// signature: void(Transform*, float, float) selects one form of SetAnchoredPos. SetLocalPos has a
// third form that takes two Transforms. If a parameter list changes in UtilEx, the matching line
// here stops compiling and does not slip to another overload.
void declareUtilEx(engine::TypeRegistry& r) {
    using engine::GameObject;
    using engine::Transform;
    // TEMP_POS is bound as a field, with no getter or setter between the script and the member.
    // SetLocalRotation takes four floats and SetLocalRotationEuler three, so the two stay separate
    // names and are not overloads of each other.
    r.declare<UtilEx>("UtilEx")
        .field("TEMP_POS", &UtilEx::TEMP_POS)
        .method("SetPos", &UtilEx::SetPos)
        .method("SetLocalPos",
                overload<void(GameObject*, float, float, float)>(&UtilEx::SetLocalPos))
        .method("SetLocalPos",
                overload<void(Transform*, float, float, float)>(&UtilEx::SetLocalPos))
        .method("SetLocalPos", overload<void(Transform*, Transform*)>(&UtilEx::SetLocalPos))
        .method("SetPosNav", &UtilEx::SetPosNav)
        .method("SetLocalPosNav", &UtilEx::SetLocalPosNav)
        .method("SetRotation", &UtilEx::SetRotation)
        .method("SetLocalRotation",
                overload<void(GameObject*, float, float, float, float)>(&UtilEx::SetLocalRotation))
        .method("SetLocalRotation",
                overload<void(Transform*, float, float, float, float)>(&UtilEx::SetLocalRotation))
        .method("SetLocalRotationEuler",
                overload<void(GameObject*, float, float, float)>(&UtilEx::SetLocalRotationEuler))
        .method("SetLocalRotationEuler",
                overload<void(Transform*, float, float, float)>(&UtilEx::SetLocalRotationEuler))
        .method("SetLocalScale",
                overload<void(GameObject*, float, float, float)>(&UtilEx::SetLocalScale))
        .method("SetLocalScale",
                overload<void(Transform*, float, float, float)>(&UtilEx::SetLocalScale))
        .method("GetPos", &UtilEx::GetPos)
        .method("GetLocalPos", &UtilEx::GetLocalPos)
        .method("GetRotation", &UtilEx::GetRotation)
        .method("GetLocalRotation", &UtilEx::GetLocalRotation)
        .method("SetAnchoredPos",
                overload<void(GameObject*, float, float)>(&UtilEx::SetAnchoredPos))
        .method("SetAnchoredPos", overload<void(Transform*, float, float)>(&UtilEx::SetAnchoredPos))
        .method("SetAnchoredPos3D",
                overload<void(GameObject*, float, float, float)>(&UtilEx::SetAnchoredPos3D))
        .method("SetAnchoredPos3D",
                overload<void(Transform*, float, float, float)>(&UtilEx::SetAnchoredPos3D))
        .method("IsNull", &UtilEx::IsNull)
        .method("GetTypeStr", &UtilEx::GetTypeStr)
        .method("RemoveComponent", &UtilEx::RemoveComponent)
        .method("SetText", &UtilEx::SetText)
        .method("SetActive", &UtilEx::SetActive)
        .method("SetTextAnchor", &UtilEx::SetTextAnchor)
        .method("CrossFadeAlpha", &UtilEx::CrossFadeAlpha)
        .method("WorldToCamera", &UtilEx::WorldToCamera)
        .method("DrawLine", &UtilEx::DrawLine)
        .method("GetPassesSeconds", &UtilEx::GetPassesSeconds)
        .method("GetWaitingSeconds", &UtilEx::GetWaitingSeconds)
        .method("IsReachThisTime", &UtilEx::IsReachThisTime)
        .method("reportResourceInfo", &UtilEx::reportResourceInfo)
        .method("SetApplicationBrightnessTo", &UtilEx::SetApplicationBrightnessTo)
        .method("EncodeString", &UtilEx::EncodeString)
        .method("DecodeString", &UtilEx::DecodeString)
        .method("StrEncrypt", &UtilEx::StrEncrypt)
        .method("StrDecrypt", &UtilEx::StrDecrypt);
}

// Registers the nested Segment type and then TimeManager itself, whose members are a mix of
// properties, methods and plain fields. The alias T only shortens the member pointers.
void declareTimeManager(engine::TypeRegistry& r) {
    using T = TimeManager;
    // A nested type gets a flat name with an underscore, and that string is what it is registered
    // under. The declared constructor takes no arguments, so from and to are set as fields after
    // the value is made.
    r.declare<T::Segment>("TimeManager_Segment")
        .valueType()
        .constructor<>()
        .field("from", &T::Segment::from)
        .field("to", &T::Segment::to);
    // T::Instance() yields a plain object, so the lambda wraps it with held, whose deleter does
    // nothing: dropping the last script reference must not delete the singleton. PingDelay reads
    // through pingDelay and writes through setPingDelay, while serverDate has one accessor and no
    // setter. FormatSecondToTime is registered in both forms, with an int alone and with an int
    // and two bools. The skill_ members at the end are plain fields, so writing them runs no
    // TimeManager code.
    r.declare<TimeManager>("TimeManager")
        .property(
            "Instance", +[] { return held(T::Instance()); })
        .property("PingDelay", &T::pingDelay, &T::setPingDelay)
        .property("serverDate", &T::serverDate)
        .method("UpdateServerTime", &T::UpdateServerTime)
        .method("NowUtcTime", &T::NowUtcTime)
        .method("NowUtcTimeMS", &T::NowUtcTimeMS)
        .method("batteryLevel", &T::batteryLevel)
        .method("GetCurrentTime", &T::GetCurrentTime)
        .method("GetCurrentDateTime", &T::GetCurrentDateTime)
        .method("UNIX_TIMESTAMP", &T::UNIX_TIMESTAMP)
        .method("FROM_UNIXMSTIME", &T::FROM_UNIXMSTIME)
        .method("FromUnixTime", &T::FromUnixTime)
        .method("FromDataTime", &T::FromDataTime)
        .method("PassedTimeUntilNow", &T::PassedTimeUntilNow)
        .method("getServerFactDayOfWeek", &T::getServerFactDayOfWeek)
        .method("StrTimeToUnixTimesamp", &T::StrTimeToUnixTimesamp)
        .method("FromTimeString", &T::FromTimeString)
        .method("FromNextDayTimeString", &T::FromNextDayTimeString)
        .method("GetTimeDiff", &T::GetTimeDiff)
        .method("checkTimeNum", &T::checkTimeNum)
        .method("TIMESLOT_To_FormatString", &T::TIMESLOT_To_FormatString)
        .method("TIME_To_FormatString", &T::TIME_To_FormatString)
        .method("UNIX_To_FormatString", &T::UNIX_To_FormatString)
        .method("UNIXMS_To_FormatString", &T::UNIXMS_To_FormatString)
        .method("UNIXMS_To_FormatString_split", &T::UNIXMS_To_FormatString_split)
        .method("NOW_TIMESTRING", &T::NOW_TIMESTRING)
        .method("FormatSecondToTime", overload<std::string(int)>(&T::FormatSecondToTime))
        .method("FormatSecondToTime",
                overload<std::string(int, bool, bool)>(&T::FormatSecondToTime))
        .method("stampTicks", &T::stampTicks)
        .method("DrawSkillArea", &T::DrawSkillArea)
        .method("DrawLine", &T::DrawLine)
        .method("DrawFan", &T::DrawFan)
        .method("DrawCircle", &T::DrawCircle)
        .field("skill_center", &T::skill_center)
        .field("skill_range", &T::skill_range)
        .field("skill_angle", &T::skill_angle)
        .field("skill_dir", &T::skill_dir)
        .field("skill_aoetype", &T::skill_aoetype);
}

void declareComponents(engine::TypeRegistry& r) {
    // ScrollRect is named as the base, so only the three drag callbacks that LuaScrollRect
    // contributes are listed. They are fields, which lets a script assign a function to them
    // directly.
    r.declare<LuaScrollRect>("LuaScrollRect")
        .base<engine::ScrollRect>()
        .field("onBeginDragBackFunc", &LuaScrollRect::onBeginDragBackFunc)
        .field("onDragBackFunc", &LuaScrollRect::onDragBackFunc)
        .field("onEndDragBackFunc", &LuaScrollRect::onEndDragBackFunc);
    // A template instance has no plain identifier to use as its name, so the string joins the
    // template and its argument with an underscore. Instance is bound directly here, without the
    // held wrapper that TimeManager needs.
    r.declare<ComponentSingleton<ViewTree>>("ComponentSingleton_ViewTree")
        .base<engine::Component>()
        .property("Instance", &ComponentSingleton<ViewTree>::Instance);
    // Declared with neither a base nor a constructor. The settings are plain fields, so each can
    // be written on its own and no code runs on the write; the two methods are the only calls.
    r.declare<RemoteLogSender>("RemoteLogSender")
        .field("url", &RemoteLogSender::url)
        .field("IpAddress", &RemoteLogSender::IpAddress)
        .field("Port", &RemoteLogSender::Port)
        .field("IsLogToFile", &RemoteLogSender::IsLogToFile)
        .field("SendUDP", &RemoteLogSender::SendUDP)
        .field("username", &RemoteLogSender::username)
        .field("platform", &RemoteLogSender::platform)
        .field("keystr", &RemoteLogSender::keystr)
        .field("version", &RemoteLogSender::version)
        .method("updateURL", &RemoteLogSender::updateURL)
        .method("SendServerError", &RemoteLogSender::SendServerError);
}

}  // namespace

// The helpers sit in an unnamed namespace, so this is the only way to reach them from other files,
// and a new one has no effect until it is called here. No group uses a class of another group as
// its base, so their order carries no inheritance.
void declareCore(engine::TypeRegistry& registry) {
    declareGlobalVar(registry);
    declareUtilsForLua(registry);
    declareUtilEx(registry);
    declareTimeManager(registry);
    declareComponents(registry);
}

}  // namespace ScriptTypes
