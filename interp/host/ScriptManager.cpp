/*
 * Brings the hot-fix assembly into the interpreter and passes native calls on to its static
 * methods. A start fetches the assembly and symbol bytes, locally or through the loader; once both
 * have arrived, their digests are checked, the module is loaded and the context is created.
 * m_context is the shared switch: the call-ins return early while it is null. A call-in looks its
 * method up by class, name and parameter types and runs it inside guarded, which logs a failure
 * and cuts the interpreter stacks back. The registration calls then raise the failure again, the
 * others turn it into a neutral answer.
 */
#include "interp/host/ScriptManager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/codec/Md5.h"
#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/storage/FileSystem.h"
#include "interp/host/HotFixTypes.h"
#include "interp/metadata/SymbolReaderProvider.h"
#include "interp/runtime/CycleCollector.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/UrlManager.h"

namespace {

// Each file name serves as the key in the file lists, the tail of the local path and the name
// given to the loader.
constexpr const char* kDll = "hotfix";
constexpr const char* kPdb = "hotfixpdb";
constexpr const char* kOwner = "Script";
constexpr const char* kMainClass = "HotFix.MyClass";
constexpr const char* kSdkClass = "HotFix.HackSdkClass";

const AutoUpdateVo* entryIn(const FileVersionManager::FileList& list, const std::string& file) {
    auto it = list.find(file);
    return it == list.end() ? nullptr : &it->second;
}

// The entry of the copy that is read: the local one, unless the package holds a newer one.
const AutoUpdateVo* listed(const std::string& file) {
    const AutoUpdateVo* local = entryIn(FileVersionManager::allFilesDic, file);
    const AutoUpdateVo* inlay = entryIn(FileVersionManager::allFilesInlayDic, file);
    // The package's copy must be strictly newer to win: local 3 against package 5 picks the
    // package, 5 against 5 stays local. A file in neither list gives null.
    if (local && inlay && inlay->version > local->version) return inlay;
    return local ? local : inlay;
}

// Downloaded code runs only as the file lists describe it; an unlisted symbol file is not
// checked (it carries no code).
bool digestMatches(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    const AutoUpdateVo* vo = listed(file);
    if (!vo) return file != kDll;
    std::string expected = vo->md5;
    // Only the listed digest is lower-cased, so the comparison counts on hex giving lower-case
    // digits.
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return expected == engine::Md5::hex(bytes);
}

std::string errorText(const std::exception& error) {
    auto host = HostException::from(error);
    return host->toText();
}

}  // namespace

void ScriptManager::Logger::Log(const std::string& str) {
    engine::Log::info(str);
}

void ScriptManager::Logger::Log_Warning(const std::string& str) {
    engine::Log::warning(str);
}

void ScriptManager::Logger::Log_Error(const std::string& str) {
    engine::Log::error(str);
}

ScriptManager& ScriptManager::Instance() {
    if (!m_instance) m_instance = std::make_unique<ScriptManager>();
    return *m_instance;
}

void ScriptManager::Install(std::unique_ptr<ScriptManager> host) {
    m_instance = std::move(host);
}

ScriptManager::ScriptManager() {
    HotFixTypes::declared();
}

// Defaulted here because the header only declares the types behind the unique_ptr members. The
// context is destroyed first, then the environment it was built on, then the logger whose raw
// pointer the environment was given.
ScriptManager::~ScriptManager() = default;

void ScriptManager::Start(LoadCompleteCallBack callBack) {
    // After a load the callback runs at once and is not stored; before it, the new callback
    // replaces one that was waiting.
    if (m_context) {
        if (callBack) callBack();
        return;
    }
    m_loadCompleteCallBack = std::move(callBack);
    beginLoad();
}

void ScriptManager::beginLoad() {
    // An earlier attempt may have left one file's bytes behind, which would otherwise be paired
    // with the other file of this attempt.
    dll.reset();
    pdb.reset();
    if (!listed(kDll)) {
        engine::Log::info("没有热更文件");
        runCallBack(false);
        return;
    }
    using Complete = LoadRequest::DownCompleteDelegate;
    using Error = LoadRequest::ErrorDelegate;
    auto read = [this](const char* file, std::optional<std::vector<std::uint8_t>>& into,
                       Complete complete) {
        // A local read ends here without calling loadWhenBoth. An unreadable file becomes empty
        // bytes, which still count as arrived.
        if (FileVersionManager::Instance().needLoadLocal(file)) {
            into = engine::FileSystem::readAllBytes(UrlManager::getLocalResourcePath() + file)
                       .value_or(std::vector<std::uint8_t>{});
            return;
        }
        LoadManager::getInstance().LoadMpt(file, std::move(complete), {},
                                           Error::bind(this, &ScriptManager::loadDllFailed), {}, 2,
                                           false);
    };
    read(kDll, dll, Complete::bind(this, &ScriptManager::onLoadDllFile));
    read(kPdb, pdb, Complete::bind(this, &ScriptManager::onLoadPdbFile));
    // Starts the load when both files were read locally, since no loader callback comes then. With
    // a file still on its way this returns at once.
    loadWhenBoth();
}

void ScriptManager::onLoadDllFile(LoadRequest& request, const std::any&) {
    keepLoaded(request, dll);
}

void ScriptManager::onLoadPdbFile(LoadRequest& request, const std::any&) {
    keepLoaded(request, pdb);
}

void ScriptManager::keepLoaded(LoadRequest& request,
                               std::optional<std::vector<std::uint8_t>>& into) {
    LoadManager& loader = LoadManager::getInstance();
    std::shared_ptr<LoadParam> result = loader.getResource(request, kOwner);
    // Copied, because the resource goes back to the loader below. A missing result is kept as
    // empty bytes, so the file counts as arrived and the load can end.
    into = result && result->byteArr ? *result->byteArr : std::vector<std::uint8_t>{};
    loadWhenBoth();
    if (result) loader.returnResource(result, kOwner);
}

void ScriptManager::loadDllFailed(LoadRequest&) {
    // Either file failing ends the load; the second failure finds no callback left.
    runCallBack(false);
}

void ScriptManager::loadWhenBoth() {
    if (!dll || !pdb || m_context) return;
    // Both slots are emptied before loading starts, so a further call finds nothing to load, even
    // after a failure that left m_context null.
    std::vector<std::uint8_t> dllBytes = std::move(*dll), pdbBytes = std::move(*pdb);
    dll.reset();
    pdb.reset();
    loadAllComplete(dllBytes, pdbBytes);
}

bool ScriptManager::digestsMatch(const std::vector<std::uint8_t>& dllBytes,
                                 const std::vector<std::uint8_t>& pdbBytes) const {
    return digestMatches(kDll, dllBytes) && digestMatches(kPdb, pdbBytes);
}

void ScriptManager::loadAllComplete(const std::vector<std::uint8_t>& dllBytes,
                                    const std::vector<std::uint8_t>& pdbBytes) {
    if (!digestsMatch(dllBytes, pdbBytes)) {
        engine::Log::error("hot-fix files do not match the digests of the file lists; no hot-fix");
        runCallBack(false);
        return;
    }
    try {
        // The environment takes the logger's raw pointer and the context takes the environment,
        // which sets the order. m_context comes last because Inited() and the call-ins read it as
        // the sign that the module is in place.
        logger_ = std::make_unique<Logger>();
        env = std::make_unique<Kestrum_Environment>(logger_.get());
        SymbolReaderProvider symbols;
        env->LoadModule(dllBytes, pdbBytes, &symbols);
        engine::Log::info("LoadModule HotFixCode.dll done.");
        m_context = std::make_unique<ThreadContext>(*env);
    } catch (const std::exception& error) {
        // A damaged download must not keep the start panel waiting.
        engine::Log::error("hot-fix module not loaded: " + errorText(error));
        // The context goes before the environment it refers to; with m_context null, a later Start
        // begins a fresh load.
        m_context.reset();
        env.reset();
        runCallBack(false);
        return;
    }
    engine::Log::info("ThreadContext created for the hot-fix code.");
    // After LateUpdate no interpreted code runs on the main thread: the safe point to reclaim
    // the cycles that the frame's hot-fix code left.
    engine::MainLoop::setFrameStep("hot-fix cycles", engine::FramePhase::LateUpdate,
                                   [] { CycleCollector::collectIfDue(); });
    // A failure while reading the ids is logged as an error but not raised: the module stays
    // loaded and the callback still runs.
    guarded([this] { readReplacedNetActions(); }, false, true);
    runCallBack(true);
}

void ScriptManager::readReplacedNetActions() {
    std::shared_ptr<IMethod> method =
        staticMethod(kMainClass, "getReplaceNetActionList", MethodParamList::constEmpty());
    if (!method) return;
    HostObject result = callStatic(method, {});
    if (result.isNull()) return;
    const auto* list = result.get<std::shared_ptr<HostList>>();
    const NativeType* ints = env->nativeTypes().number(NumberType::INT32);
    // The type arguments are compared by address with the environment's own INT32 type. A wrong
    // list fails before the clear below, so the ids already held stay.
    if (!list || !*list || (*list)->type().genericArguments() != std::vector{ints})
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    m_netActionList.clear();
    for (const HostObject& item : (*list)->items()) {
        const auto* id = item.get<int32_t>();
        if (!id) throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
        m_netActionList[*id] = true;
        engine::Log::info("NetHandlerReplace Found:" + std::to_string(*id));
    }
}

void ScriptManager::runCallBack(bool keep) {
    // Copied, and the stored one cleared, before the call: a callback that calls Start again must
    // not have its new callback wiped afterwards.
    LoadCompleteCallBack callBack = m_loadCompleteCallBack;
    if (!keep) m_loadCompleteCallBack = nullptr;
    if (callBack) callBack();
}

std::shared_ptr<IMethod> ScriptManager::staticMethod(const std::string& className,
                                                     const std::string& methodName,
                                                     const MethodParamList& params) const {
    ICLRType* type = env->GetType(className);
    if (!type) throw HostException(HostErrorKind::NullReference, "type can't find:" + className);
    return type->GetMethod(methodName, params);
}

HostObject ScriptManager::callStatic(const std::shared_ptr<IMethod>& method,
                                     std::span<const HostObject> args) const {
    if (!method)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    return method->Invoke(m_context.get(), nullptr, args);
}

bool ScriptManager::guarded(const std::function<void()>& call, bool rethrow, bool dumpAsError) {
    // A call-in can itself start from interpreted code. With 3 frames before the call and 5 at the
    // failure, the stacks are cut back to 3 and the outer code goes on with its own frames. The
    // dump has to be taken before that cut.
    const std::size_t depth = m_context->GetStackFrames().size();
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        std::string dump = m_context->Dump();
        if (dumpAsError)
            engine::Log::error(errorText(error) + dump);
        else
            engine::Log::info(dump);
        // The failed frames are dumped; later calls must not find them below their own.
        m_context->TruncateStacks(depth);
        if (rethrow) throw;
        return false;
    }
}

void ScriptManager::RegisterLuaWrap(lua_State* L) {
    if (!m_context) return;
    guarded(
        [&] {
            // The Lua state travels as a pointer-sized integer, so the lookup asks for a single
            // INTPTR parameter. A missing method reaches callStatic as null, and the caller gets
            // that failure.
            const NativeType* intPtr = env->nativeTypes().number(NumberType::INTPTR);
            auto method = staticMethod(kMainClass, "RegisterLuaWrap",
                                       MethodParamList::Make({env->GetType(*intPtr)}));
            std::vector<HostObject> args{
                HostObject(static_cast<int64_t>(reinterpret_cast<intptr_t>(L)))};
            callStatic(method, args);
        },
        true, false);
}

void ScriptManager::RegisterNetHandler() {
    if (!m_context) return;
    guarded(
        [&] {
            // A missing method is a failure here too. While the method runs its frames are on the
            // stack, which is what lets RefusesNativeHandler accept its registrations.
            callStatic(
                staticMethod(kMainClass, "RegisterNetHandler", MethodParamList::constEmpty()), {});
        },
        true, false);
}

std::optional<std::string> ScriptManager::CallForLua(const std::string& className,
                                                     const std::string& methodName,
                                                     const std::string& param) {
    if (!m_context) return std::string();
    // Script text names the class: only the hot-fix assembly's own classes answer it.
    if (!dynamic_cast<ICLRType_Sharp*>(env->GetType(className))) return std::string();
    // Starts as "" for the early return of a missing method. A result "ok" gives "ok", a null
    // result gives none, and a result that is not text fails the cast check and ends as "".
    std::optional<std::string> out = std::string();
    bool ok = guarded(
        [&] {
            auto method =
                staticMethod(className, methodName,
                             MethodParamList::Make({env->GetType(env->nativeTypes().string())}));
            if (!method) return;
            engine::Log::info("Lua调用重载:" + className + "." + methodName);
            std::vector<HostObject> args{HostObject::text(param)};
            HostObject result = callStatic(method, args);
            const std::string* text = result.textValue();
            if (!text && !result.isNull())
                throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
            out = text ? std::optional<std::string>(*text) : std::nullopt;
        },
        false, true);
    return ok ? out : std::string();
}

bool ScriptManager::HackSdkFunction(const std::string& functionName) {
    if (!m_context) return false;
    // Stays false unless the method returned true: no method, no box or a failure all leave the
    // operation to the caller.
    bool handled = false;
    guarded(
        [&] {
            auto method = staticMethod(kSdkClass, functionName, MethodParamList::constEmpty());
            if (!method) return;
            engine::Log::info("调用重载:" + functionName);
            HostObject result = callStatic(method, {});
            VBox* box = result.box();
            handled = box && box->ToBool();
            ValueOnStack::UnUseResult(result);
        },
        false, true);
    return handled;
}

void ScriptManager::HackGameEventFunction(const std::string& eventName) {
    if (!m_context) return;
    guarded(
        [&] {
            // The event name is the method name. An event without a method passes quietly, while a
            // missing class is logged as a failure.
            auto method = staticMethod(kMainClass, eventName, MethodParamList::constEmpty());
            if (!method) return;
            engine::Log::info("调用重载:" + eventName);
            callStatic(method, {});
        },
        false, true);
}

// Frames on the stack mean that interpreted code is running, so a listed id is accepted. With no
// frames, or no context at all, it is refused.
bool ScriptManager::RefusesNativeHandler(std::int32_t protoId) const {
    if (!m_netActionList.contains(protoId)) return false;
    // The hot-fix code registers its own handlers for the ids it takes over.
    return !m_context || m_context->GetStackFrames().empty();
}
