#include "net/NetworkSingletons.h"

#include "core/TimeManager.h"
#include "engine/core/Log.h"
#include "net/GameConnection.h"

NetworkSingletons& NetworkSingletons::get() {
    static NetworkSingletons instance;
    return instance;
}

// The socket thread also reads the clock and logs: making both before this owner is complete
// makes static teardown destroy them after it.
NetworkSingletons::NetworkSingletons() {
    TimeManager::Instance();
    engine::Log::isMainThread();
}

NetworkSingletons::~NetworkSingletons() {
    dropConnection();
}

GameConnection& NetworkSingletons::connection() {
    if (!m_connection) m_connection = std::make_unique<GameConnection>();
    return *m_connection;
}

void NetworkSingletons::dropConnection() {
    m_connection.reset();
}
