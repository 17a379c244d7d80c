#pragma once

#include <cstdint>

#include "entities/living/AnimalPlayer.h"

// A non-player character of the scene's spawn table: it loads its body whenever it is in view,
// whatever the display settings hide, and carries the task marker the scripts set.
class NpcPlayer : public AnimalPlayer {
  public:
    static constexpr const char* kMarkerNew = "FIGHT_tanhao";
    static constexpr const char* kMarkerDone = "FIGHT_wenhao";

    ~NpcPlayer() override;

    void checkLoadRes() override;
    void dispose() override;

    // 1 shows the "new task" marker, 2 the "task ready" marker, anything else none.
    void SetTaskState(std::int32_t state);
};
