/*
 * Lets the first component to wake hold instance and drain the network events, while later ones
 * destroy themselves. Update and OnApplicationQuit test instance first, so a duplicate not yet
 * gone neither drains nor stops the connection.
 */
#include "net/NetworkDispatcherComponent.h"

#include "core/GlobalVar.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "net/GameConnection.h"
#include "net/NetworkManager.h"

void NetworkDispatcherComponent::Awake() {
    if (instance && instance.get() != this) {
        engine::Object::destroy(this);
        return;
    }
    instance = this;
}

void NetworkDispatcherComponent::Update() {
    if (instance.get() == this) NetworkManager::processEvents();
}

void NetworkDispatcherComponent::OnApplicationQuit() {
    if (instance.get() != this) return;
    GameConnection::Instance().Stop();
    GameConnection::Instance().Wait();
    GlobalVar::isAppQuitting = true;
    engine::Log::info("application is quitting");
}
