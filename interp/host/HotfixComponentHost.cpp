/*
 * Runs an interpreted class as a scene component. Start creates the object, calls its optional
 * Awake and Start and remembers its Update; each frame and each callback is then forwarded to that
 * object. Every call into the interpreter runs inside guarded, which logs and unwinds the shared
 * context on failure. The environment and context come from ScriptManager at each use, so the
 * hot-fix assembly has to be loaded before Start.
 */
#include "interp/host/HotfixComponentHost.h"

#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/GameObject.h"
#include "interp/host/ScriptManager.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"

namespace {

// Turns a missing environment into an exception, so callers can use the reference without a check.
Kestrum_Environment& environment() {
    Kestrum_Environment* env = ScriptManager::Instance().enviroment();
    if (!env)
        throw HostException(HostErrorKind::NullReference, "the hot-fix assembly is not loaded");
    return *env;
}

ThreadContext& context() {
    ThreadContext* context = ScriptManager::Instance().context();
    if (!context)
        throw HostException(HostErrorKind::NullReference, "the hot-fix assembly is not loaded");
    return *context;
}

// The single place where a failed lookup becomes an error: callers may pass a null method, for
// instance for an unknown class or constructor.
HostObject call(const std::shared_ptr<IMethod>& method, const HostObject& on,
                std::span<const HostObject> args) {
    if (!method)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    return method->Invoke(&context(), on, args);
}

// Builds a one-parameter signature for method lookup, mapping the native type to the interpreter's
// own type object first.
MethodParamList listOf(const NativeType& type) {
    Kestrum_Environment& env = environment();
    return MethodParamList::Make({env.GetType(type)});
}

}  // namespace

// Remembers the frame depth before running and restores it after a failure. Entered at depth 2 and
// failing at depth 5, the context is cut back to 2, so frames of an outer interpreted call survive
// and the dead ones do not pile up.
template <typename F>
void HotfixComponentHost::guarded(F&& run) {
    ThreadContext* hotfix = ScriptManager::Instance().context();
    const std::size_t depth = hotfix ? hotfix->GetStackFrames().size() : 0;
    try {
        run();
    } catch (const std::exception&) {
        if (hotfix) {
            // The dump must come before the truncation, which removes the frames it describes.
            engine::Log::info(hotfix->Dump());
            hotfix->TruncateStacks(depth);
        }
        // Rethrows the same exception object, so its type reaches the caller intact.
        throw;
    }
}

void HotfixComponentHost::readFields(const engine::ComponentFields& fields) {
    fields.read("m_BehaviourName", m_BehaviourName);
}

void HotfixComponentHost::Start() {
    guarded([this] { InitStriptContex(); });
}

void HotfixComponentHost::InitStriptContex() {
    Kestrum_Environment& env = environment();
    m_wantType = env.GetType(m_BehaviourName);
    // An unknown class gives a null constructor and the next call throws, so m_wantType is not
    // null in the steps after it.
    std::shared_ptr<IMethod> ctor =
        m_wantType ? m_wantType->GetMethod(".ctor", MethodParamList::constEmpty()) : nullptr;
    m_scriptInstance = call(ctor, nullptr, {});
    const NativeTypes& types = env.nativeTypes();
    if (const engine::TypeInfo* self = types.registry().find<HotfixComponentHost>()) {
        // Awake is optional and is looked up with this component's type as its one parameter; the
        // object receives its host that way.
        if (auto awake = m_wantType->GetMethod("Awake", listOf(types.of(*self)))) {
            std::vector<HostObject> args{HostObject(types.registry().handleOf(
                std::static_pointer_cast<HotfixComponentHost>(shared_from_this())))};
            call(awake, m_scriptInstance, args);
        }
    }
    m_Start = m_wantType->GetMethod("Start", MethodParamList::constEmpty());
    if (m_Start) call(m_Start, m_scriptInstance, {});
    // Resolved last: if the constructor, Awake or Start throws, m_Update stays null and the frames
    // that follow do nothing.
    m_Update = m_wantType->GetMethod("Update", MethodParamList::constEmpty());
}

void HotfixComponentHost::Update() {
    // A class without an Update method costs only this test per frame.
    if (!m_Update) return;
    guarded([this] { call(m_Update, m_scriptInstance, {}); });
}

// Unlike Awake, Start and Update, a callback the class lacks is an error. The same happens before
// Start has set m_wantType.
void HotfixComponentHost::callBack(const std::string& name, const MethodParamList& params,
                                   std::span<const HostObject> args) {
    std::shared_ptr<IMethod> method = m_wantType ? m_wantType->GetMethod(name, params) : nullptr;
    call(method, m_scriptInstance, args);
}

void HotfixComponentHost::VoidCallBack() {
    guarded([this] { callBack("VoidCallBack", MethodParamList::constEmpty(), {}); });
}

void HotfixComponentHost::OneParamCallBack(const engine::Value& param) {
    guarded([&] {
        const NativeTypes& types = environment().nativeTypes();
        // The value is converted as System.Object, matching the signature looked up below, so one
        // method serves arguments of different types.
        std::vector<HostObject> args{types.fromValue(param, types.object())};
        callBack("OneParamCallBack", listOf(types.object()), args);
    });
}

// param only selects the method; the sole argument passed on is the scene object.
void HotfixComponentHost::ScriptCallBack(engine::GameObject* wnd, const engine::Value& param) {
    guarded([&] {
        const NativeTypes& types = environment().nativeTypes();
        const engine::TypeInfo* sceneObject = types.registry().find<engine::GameObject>();
        if (!sceneObject) throw HostException(HostErrorKind::NullReference, "no scene-object type");
        std::string name = param.kind() == engine::ValueKind::Text ? param.asText() : std::string();
        // A null wnd becomes a null argument and the method is still called. Otherwise the handle
        // is made from a shared pointer, so the object must already be owned by one.
        std::vector<HostObject> args{
            wnd ? HostObject(types.registry().handleOf(
                      std::static_pointer_cast<engine::GameObject>(wnd->shared_from_this())))
                : HostObject()};
        callBack(name, listOf(types.of(*sceneObject)), args);
    });
}
