#pragma once

#include <string>

// What a run without a player tells about the main scene: whether it runs, and a line saying
// what stands in it.
class RoadReport {
  public:
    // The loader has finished, the hero stands in a loaded map and messages flow.
    static bool mainSceneRunning();
    // The hero, its scene and position and the other entities; else the scene and the loader
    // state reached.
    static std::string summary();
};
