#pragma once

#include "engine/scene/Ref.h"

class GameWorld;

// The main-scene loader's companion: owns the world controller and knows whether the player's
// data has been taken over.
class Main {
  public:
    void parseRole() { parseComplete = true; }
    // Creates the world controller when there is none; a reconnection keeps the existing one.
    void buildWorld();
    // Suspends network dispatch until the map has landed, then changes to the player's scene.
    void enterScene();
    GameWorld* gameWorld() const;

    bool parseComplete = false;

  private:
    engine::Ref<GameWorld> _gameWorld;
};
