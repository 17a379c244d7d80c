#pragma once

#include <string>

// The game-sync handler object: the world's side of the server's sync messages. Created on
// first use. Main thread only.
class LogicCenter {
  public:
    static LogicCenter& Instance();
    // A fresh handler object (tests).
    static void reset();

    // Registers the game-sync handlers again; counted so that a repeat is visible.
    void Init();
    // Hands the login to the scripts as "START_LOGIN"; the account gets the edition appended.
    void login(std::string name, const std::string& password);
    // The server is ready: the player's data has arrived.
    void onReadyForRun();
    // The server moved the player to another scene.
    void onSwitchScene(std::int32_t sceneId);

    int initCount = 0;
};
