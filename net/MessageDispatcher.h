#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "net/ByteBuffer.h"
#include "net/Gate2CltProtocol.h"
#include "net/Logic2CltProtocol.h"
#include "net/Logic2CltRpcMsg.h"
#include "net/LuaNetMessage.h"

// Routes received packets by their 16-bit identifier to native handlers, and script packets
// without one to the script remote-procedure codec. Main thread only.
class MessageDispatcher {
  public:
    // Takes the packet positioned just after its identifier.
    using MessageHandle = engine::Delegate<void(ByteBuffer&)>;

    // Refused, with a log line, for an identifier that the hot-fix assembly takes over
    // (ScriptManager::m_netActionList), unless the hot-fix code itself registers it.
    static void RegisterHandler(Logic2CltProtocol protoId, const MessageHandle& handler);
    static void UnregisterHandler(Logic2CltProtocol protoId, const MessageHandle& handler);
    static void UnregisterAllHandlers();
    static void RegisterLuaPacketHandler(Logic2CltRpcMsg type, const MessageHandle& handler);
    static void UnregisterLuaPacketHandler(Logic2CltRpcMsg type, const MessageHandle& handler);
    static void UnregisterAllLuaPacketHandlers();
    static void Dispatch(std::uint32_t connId, Gate2CltProtocol pt, ByteBuffer& buffer);

    // No handlers (tests).
    static void reset();

  private:
    // Shared so that a handler may unregister itself while it runs.
    using HandlerList = std::vector<std::shared_ptr<MessageHandle>>;
    using HandlerMap = std::unordered_map<std::uint16_t, HandlerList>;

    static void handleRawPacket(ByteBuffer& buffer);
    static void handleLuaPacket(std::uint32_t connId, ByteBuffer& buffer);
    // Last registered first, each from the body's start; false when none is registered.
    static bool callHandlers(HandlerMap& map, std::uint16_t id, ByteBuffer& buffer, int bodyPos);
    static void add(HandlerMap& map, std::uint16_t id, const MessageHandle& handler);
    static void remove(HandlerMap& map, std::uint16_t id, const MessageHandle& handler);

    static inline LuaNetMessage m_oStreamReader;
    static inline HandlerMap m_dictLuaHandlers;
    static inline HandlerMap m_dictRawHandles;
};
