#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/core/QOR_ActionControl.h"
#include "entities/core/ThingPlayer.h"

class AnData;

// A living entity: monsters, followers, players and the other actors that walk and fight.
class AnimalPlayer : public ThingPlayer {
  public:
    // The record as a living one; null for another record class.
    std::shared_ptr<AnData> anData() const;
    // Takes over the points still to walk, replacing any earlier walk.
    virtual void walking(std::vector<engine::Vector2> path);
    // Drops the rest of the walk; the remote flag marks a stop the server ordered.
    virtual void stopMove(bool isNow, bool remote);
    virtual void resetCamp(std::int32_t camp);
    // The skill-name banner over the head: the banner's icon name, or else its text.
    virtual void showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                               std::int64_t attacker);

    QOR_ActionControl actionControl{*this};
    std::vector<engine::Vector2> walkPath;
    bool stoppedByServer = false;
    std::optional<std::string> skillBanner;
};
