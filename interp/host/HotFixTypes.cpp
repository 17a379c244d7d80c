/*
 * Declares the client classes, enums and callbacks that hot-fix code can use, by name, in the
 * engine's type registry. A static registration object hands HotFixTypes::declare to the engine,
 * and declare then runs the network, core and scene groups in turn. Most entries bind a name
 * directly to a member. Message handlers and the SDK arguments go through small adapters, because
 * their native form does not suit interpreted code.
 */
#include "interp/host/HotFixTypes.h"

#include <memory>

#include "core/QOR_DataUtils.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/StringUtil.h"
#include "core/TimeTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/GameObject.h"
#include "interp/host/HotfixComponentHost.h"
#include "interp/host/Interface.h"
#include "net/ByteBuffer.h"
#include "net/MessageDispatcher.h"
#include "sdk/SDKInterface.h"

namespace {

// Hot-fix handlers get their own copy of the packet: an interpreted object may outlive the
// dispatch, the dispatcher's buffer does not.
using HotFixMessageHandle = engine::Delegate<void(std::shared_ptr<ByteBuffer>)>;

// Adapts a hot-fix handler to the dispatcher's type, which takes the buffer by reference. Each
// call builds a new closure, so the handler's own key is carried over: the handle made for
// unregistering has the same key as the one made for registering, although the two closures
// differ.
MessageDispatcher::MessageHandle nativeHandle(const HotFixMessageHandle& handler) {
    // The handler is captured by value because the closure is kept after this function returns.
    return MessageDispatcher::MessageHandle::withKey(handler.key(), [handler](ByteBuffer& buffer) {
        // Copied once per invocation, so two hot-fix handlers of one packet receive separate
        // buffer objects.
        handler(std::make_shared<ByteBuffer>(buffer));
    });
}

void registerHandler(Logic2CltProtocol protoId, HotFixMessageHandle handler) {
    MessageDispatcher::RegisterHandler(protoId, nativeHandle(handler));
}

// Has to wrap the handler exactly as registerHandler does, or the keys would no longer correspond.
void unregisterHandler(Logic2CltProtocol protoId, HotFixMessageHandle handler) {
    MessageDispatcher::UnregisterHandler(protoId, nativeHandle(handler));
}

// Reads the arguments anew at each access, so hot-fix code sees the current ones; while none are
// set it gets an empty value instead of a dereference of nothing.
engine::Value tempArgs() {
    return SDKInterface::tempArgs ? engine::Value(*SDKInterface::tempArgs) : engine::Value();
}

// The strings are the names hot-fix code uses, so renaming a C++ member must leave its string as
// it is. ReadPosition has a setter and can be moved from hot-fix code, whereas WritePosition has
// only a getter.
void declareNet(engine::TypeRegistry& r) {
    r.define<ByteBuffer>("ByteBuffer")
        .property("ReadPosition", &ByteBuffer::ReadPosition, &ByteBuffer::SetReadPosition)
        .property("WritePosition", &ByteBuffer::WritePosition)
        .method("UnReadCount", &ByteBuffer::UnReadCount)
        .method("WriteByte", &ByteBuffer::WriteByte)
        .method("WriteShort", &ByteBuffer::WriteShort)
        .method("WriteInt", &ByteBuffer::WriteInt)
        .method("WriteLong", &ByteBuffer::WriteLong)
        .method("WriteFloat", &ByteBuffer::WriteFloat)
        .method("WriteDouble", &ByteBuffer::WriteDouble)
        .method("WriteString", &ByteBuffer::WriteString)
        .method("ReadByte", &ByteBuffer::ReadByte)
        .method("ReadSByte", &ByteBuffer::ReadSByte)
        .method("ReadShort", &ByteBuffer::ReadShort)
        .method("ReadUShort", &ByteBuffer::ReadUShort)
        .method("ReadInt", &ByteBuffer::ReadInt)
        .method("ReadUInt", &ByteBuffer::ReadUInt)
        .method("ReadLong", &ByteBuffer::ReadLong)
        .method("ReadULong", &ByteBuffer::ReadULong)
        .method("ReadFloat", &ByteBuffer::ReadFloat)
        .method("ReadDouble", &ByteBuffer::ReadDouble)
        .method("ReadString", &ByteBuffer::ReadString)
        .method("ReadBytes", &ByteBuffer::ReadBytes);
    auto protocols = r.defineEnum<Logic2CltProtocol>("Logic2CltProtocol");
    // Declares every id from 0 up to and including eExtraHp; if that were 3, the ids 0, 1, 2 and 3
    // would be entered. A protocol numbered above eExtraHp is left out unless this bound moves
    // with it.
    for (std::uint16_t id = 0; id <= static_cast<std::uint16_t>(Logic2CltProtocol::eExtraHp); ++id)
        protocols.value(Logic2CltProtocolName(id), static_cast<Logic2CltProtocol>(id));
    // The callback type that hot-fix handlers are made of. It takes a shared buffer rather than a
    // reference, which is why the two methods below are bound to the adapters and not to the
    // dispatcher's own functions.
    r.defineCallback<HotFixMessageHandle>("MessageHandle", "MessageDispatcher");
    r.define<MessageDispatcher>("MessageDispatcher")
        .method("RegisterHandler", &registerHandler)
        .method("UnregisterHandler", &unregisterHandler);
}

// Declares the time, text and timer helpers. The names repeat the C++ spelling, odd ones included,
// and both sides have to agree on them.
void declareCore(engine::TypeRegistry& r) {
    r.define<TimeTransform>("TimeTransform")
        .method("getInstance", &TimeTransform::getInstance)
        .method("GetNoralTime", &TimeTransform::GetNoralTime)
        .method("GetNoralTime2", &TimeTransform::GetNoralTime2)
        .method("GetNoralTime3", &TimeTransform::GetNoralTime3)
        .method("getFormatNormalTime", &TimeTransform::getFormatNormalTime)
        .method("transSeconds8", &TimeTransform::transSeconds8)
        .method("abortSeconds", &TimeTransform::abortSeconds)
        .method("GetUnix", &TimeTransform::GetUnix)
        .method("secondFill", &TimeTransform::secondFill)
        .method("transSeconds1", &TimeTransform::transSeconds1)
        .method("transSeconds2", &TimeTransform::transSeconds2)
        .method("transSeconds3", &TimeTransform::transSeconds3)
        .method("transSeconds4", &TimeTransform::transSeconds4)
        .method("transSeconds5", &TimeTransform::transSeconds5)
        .method("transSeconds6", &TimeTransform::transSeconds6)
        .method("transSeconds7", &TimeTransform::transSeconds7)
        .method("transSeconds9", &TimeTransform::transSeconds9)
        .method("transSeconds11", &TimeTransform::transSeconds11)
        .method("transSeconds12", &TimeTransform::transSeconds12)
        .method("transSeconds14", &TimeTransform::transSeconds14)
        .method("transTimeLeft", &TimeTransform::transTimeLeft);
    r.define<StringUtil>("StringUtil").method("StrDecrypt", &StringUtil::StrDecrypt);
    r.define<QOR_DataUtils>("QOR_DataUtils").method("UrlEncode", &QOR_DataUtils::UrlEncode);
    // Declared under QOR_FrameTimer, as MessageHandle is under its dispatcher, so that hot-fix
    // code can make delegates of this type.
    r.defineCallback<QOR_FrameTimer::OnTick0>("OnTick0", "QOR_FrameTimer");
    r.define<QOR_FrameTimer>("QOR_FrameTimer").method("addLuaTimer", &QOR_FrameTimer::addLuaTimer);
    r.define<QOR_FrameTimerManager>("QOR_FrameTimerManager")
        .method("getInstance", &QOR_FrameTimerManager::getInstance);
    r.define<Interface>("Interface")
        .method("Test1", &Interface::Test1)
        .method("Test2", &Interface::Test2);
    // Bound to the adapter and given no setter, so hot-fix code can read the arguments but not
    // replace them.
    r.define<SDKInterface>("SDKInterface").property("tempArgs", &tempArgs);
}

// Makes the host a component the scene can create. Only the three callback entries are declared by
// name; Start, Update and readFields are overrides of engine::Component and are reached through
// that base.
void declareScene(engine::TypeRegistry& r) {
    r.define<HotfixComponentHost>("HotfixComponentHost")
        .base<engine::Component>()
        .component(engine::ComponentModule::MainGame)
        .method("VoidCallBack", &HotfixComponentHost::VoidCallBack)
        .method("OneParamCallBack", &HotfixComponentHost::OneParamCallBack)
        .method("ScriptCallBack", &HotfixComponentHost::ScriptCallBack);
}

// Constructed during static initialization, so no code has to call declare by hand. It takes
// effect only if this object file is part of the program.
const engine::TypeRegistration registration(&HotFixTypes::declare);

}  // namespace

void HotFixTypes::declare(engine::TypeRegistry& registry) {
    declareNet(registry);
    declareCore(registry);
    declareScene(registry);
}

// Does nothing when run; the reference to it is what counts. An object file in a static library is
// linked only when one of its symbols is needed, and registration above comes along with it.
void HotFixTypes::declared() {}
