/*
 * Delivers received packets to the handlers registered for their 16-bit identifier. Raw and script
 * packets have separate handler maps, so the same number can be used in both. Dispatch picks the
 * path by packet type, and callHandlers runs the list found. A raw packet without a handler is
 * logged, whereas a script packet falls through to LuaRpc once the scripts are loaded.
 */
#include "net/MessageDispatcher.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "interp/host/ScriptManager.h"
#include "net/LuaRpc.h"

void MessageDispatcher::RegisterHandler(Logic2CltProtocol protoId, const MessageHandle& handler) {
    const auto id = static_cast<std::uint16_t>(protoId);
    if (ScriptManager::Instance().RefusesNativeHandler(id)) {
        engine::Log::info("RegisterHandler refused, taken over by the hot-fix: " +
                          Logic2CltProtocolName(id));
        return;
    }
    add(m_dictRawHandles, id, handler);
}

void MessageDispatcher::UnregisterHandler(Logic2CltProtocol protoId, const MessageHandle& handler) {
    remove(m_dictRawHandles, static_cast<std::uint16_t>(protoId), handler);
}

void MessageDispatcher::UnregisterAllHandlers() {
    m_dictRawHandles.clear();
}

void MessageDispatcher::RegisterLuaPacketHandler(Logic2CltRpcMsg type,
                                                 const MessageHandle& handler) {
    add(m_dictLuaHandlers, static_cast<std::uint16_t>(type), handler);
}

void MessageDispatcher::UnregisterLuaPacketHandler(Logic2CltRpcMsg type,
                                                   const MessageHandle& handler) {
    remove(m_dictLuaHandlers, static_cast<std::uint16_t>(type), handler);
}

void MessageDispatcher::UnregisterAllLuaPacketHandlers() {
    m_dictLuaHandlers.clear();
}

void MessageDispatcher::Dispatch(std::uint32_t connId, Gate2CltProtocol pt, ByteBuffer& buffer) {
    // A zero-filled read would hand it to the handlers of identifier 0.
    if (buffer.WritePosition() < 2) {
        engine::Log::error("Dispatch packet of " + std::to_string(buffer.WritePosition()) +
                           " bytes has no identifier");
        return;
    }
    if (pt == Gate2CltProtocol::eRawPacket) return handleRawPacket(buffer);
    // Other packet types are ignored without a log line.
    if (pt == Gate2CltProtocol::eLuaPacket) handleLuaPacket(connId, buffer);
}

void MessageDispatcher::reset() {
    m_dictRawHandles.clear();
    m_dictLuaHandlers.clear();
}

void MessageDispatcher::handleRawPacket(ByteBuffer& buffer) {
    const std::uint16_t id = buffer.ReadUShort();
    // ReadPosition is taken after the identifier was read, so it marks the start of the body.
    if (callHandlers(m_dictRawHandles, id, buffer, buffer.ReadPosition())) return;
    engine::Log::error("Dispatch raw packet no protoid:" + Logic2CltProtocolName(id));
}

void MessageDispatcher::handleLuaPacket(std::uint32_t connId, ByteBuffer& buffer) {
    m_oStreamReader.SetContent(buffer);
    const auto id = static_cast<std::uint16_t>(m_oStreamReader.MsgId());
    // Native handlers come first and work even before the scripts are loaded; an identifier they
    // handle does not reach LuaRpc.
    if (callHandlers(m_dictLuaHandlers, id, buffer, buffer.ReadPosition())) return;
    if (!LuaRpc::IsLuaLoaded()) {
        engine::Log::info("script packet before the scripts are loaded, dropped: " +
                          std::to_string(id));
        return;
    }
    LuaRpc::CltLogicLuaRpc().UnPackProtocol(connId, id, m_oStreamReader.Body());
}

bool MessageDispatcher::callHandlers(HandlerMap& map, std::uint16_t id, ByteBuffer& buffer,
                                     int bodyPos) {
    auto found = map.find(id);
    if (found == map.end() || found->second.empty()) return false;
    // Counting down lets a handler remove itself without another being skipped: with A, B, C
    // registered, C at index 2 can go and B and A still sit at 1 and 0.
    for (std::size_t i = found->second.size(); i-- > 0;) {
        // A handler may have changed the list: look it up again each time.
        found = map.find(id);
        if (found == map.end()) break;
        // Several entries may have gone during the last call, leaving this index past the end.
        if (i >= found->second.size()) continue;
        // This copy keeps the delegate alive if the handler unregisters itself during the call.
        const std::shared_ptr<MessageHandle> handler = found->second[i];
        (*handler)(buffer);
        // Gives the next handler the whole body, however much this one read.
        buffer.SetReadPosition(bodyPos);
    }
    return true;
}

// Duplicates are kept, so a handler added twice runs twice and has to be removed twice.
void MessageDispatcher::add(HandlerMap& map, std::uint16_t id, const MessageHandle& handler) {
    map[id].push_back(std::make_shared<MessageHandle>(handler));
}

void MessageDispatcher::remove(HandlerMap& map, std::uint16_t id, const MessageHandle& handler) {
    const auto found = map.find(id);
    if (found == map.end()) return;
    HandlerList& list = found->second;
    // Compares the delegates themselves, not the pointers, and removes only the earliest equal
    // entry.
    const auto equal = std::find_if(list.begin(), list.end(),
                                    [&handler](const auto& entry) { return *entry == handler; });
    if (equal != list.end()) list.erase(equal);
    // Dropping the empty list keeps the map free of identifiers without handlers.
    if (list.empty()) map.erase(found);
}
