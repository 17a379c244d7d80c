#pragma once

#include <any>
#include <memory>
#include <string>

#include "core/LoaderState.h"
#include "core/Main.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class QOR_ConfigManager;

// The main scene's loader: a state machine stepped once per fixed step that carries the client
// from the freshly loaded scene to the player standing in the world, and afterwards the fixed-
// step heart of the running game (timers, collected effects, heartbeat stamp).
class GameLoader : public engine::Component {
  public:
    // Real-time seconds between two heartbeat stamps.
    static constexpr double kHeartInterval = 5.0;
    static constexpr double kFixedStep = 0.02;

    // The live loader, or null once it is destroyed (a weak handle, never a dangling one).
    static GameLoader* Instance() { return instance.get(); }

    LoaderState LoadState() const { return loadState; }
    // Any value is stored as it is; one outside the table only pumps the asset loader.
    void LoadState(std::int32_t state) { loadState = static_cast<LoaderState>(state); }

    void onGameRunning();
    void preDestroy();
    bool isCheckLogin() const { return true; }
    void onHeart() {}
    void onMsg(const std::any& obj);

    Main* main() const { return _main.get(); }
    const std::string& label() const { return lbl; }
    double lastHeart() const { return lastHeartTime; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void FixedUpdate() override;
    void stepState();
    void onConnectionError(const std::any&);
    void onConnectionLost(const std::any&);
    void onConfigComplete(const std::any&);
    void onLuaComplete(const std::any&);
    void onHeartBeat(const std::any&) {}
    void onLoadRoleFinised(const std::any&);
    void onSceneChanged(const std::any&);
    void startLua();

    std::unique_ptr<Main> _main;
    QOR_ConfigManager* config = nullptr;
    LoaderState loadState = eInit;
    double lastHeartTime = -100;
    std::string lbl = "105030";

    static inline engine::Ref<GameLoader> instance;
};
