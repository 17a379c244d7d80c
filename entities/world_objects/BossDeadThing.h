#pragma once

#include <any>
#include <string>

#include "entities/core/ThingPlayer.h"

// The tomb a slain field boss leaves in the boss dungeons: its name carries the boss's level
// and, every half second, the time left until the boss returns. Outside the boss dungeons it
// does nothing at all.
class BossDeadThing : public ThingPlayer {
  public:
    static constexpr const char* kLevelMark = "Ур";
    static constexpr const char* kRefreshText = "<color=#EF1313>%s后刷新</color>";
    static constexpr double kRefreshSeconds = 0.5;

    ~BossDeadThing() override;

    void dispose() override;
    void frameScript() override;
    void loadBody() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;

    void UpdateNameTitle(const std::string& time);
    // Whether the current dungeon is one where tombs count down.
    static bool inBossDungeon();

    // Real time since start-up of the last title refresh.
    double RefreshTimer = 0;
};
