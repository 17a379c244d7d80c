#pragma once

#include <string>

namespace engine {
class GameObject;
}

// Plays the player's part of the login scene for a run without a player: presses the start
// panel's button, types the account into the form and presses its login button, then presses
// the server list's start once the list has named a server. It acts only on what is shown, one
// press per step.
class LoginPlayer {
  public:
    explicit LoginPlayer(std::string account) : account_(std::move(account)) {}

    // One step a frame; true once the start button of the server list was pressed.
    bool step();
    bool started() const { return started_; }
    // A left click as the event system hands it to the object's handlers.
    static void click(engine::GameObject* object);

  private:
    std::string account_;
    bool started_ = false;
};
