#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// Drains the network events once per rendered frame and stops the socket thread at quit. One
// lives, on an object kept across scene loads; a second one removes itself.
class NetworkDispatcherComponent : public engine::Component {
  public:
    static inline engine::Ref<NetworkDispatcherComponent> instance;

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
};
