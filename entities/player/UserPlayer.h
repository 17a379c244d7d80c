#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "entities/living/AnimalPlayer.h"
#include "entities/records/S2CUpdateDescCmd.h"

class UsData;

// A player character.
class UserPlayer : public AnimalPlayer {
  public:
    // Re-applies the states the record and the map cell give the player.
    virtual void setState(bool) {}

    // The record as a player's; null for another record class.
    std::shared_ptr<UsData> usData() const;
    // A worn part changed: 11 mount, 12 wing, 13 weapon, 15 worn model, 16 halo.
    virtual void UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId);
    // The server's state bits.
    virtual void UpdateState(std::uint32_t state) { serverState = state; }
    virtual void UpdateGoodEvilNum(std::uint32_t count);
    virtual void setTitle(std::int32_t titleId);
    virtual void setGuildName(const std::string& name);
    virtual void setSpouseName(const std::string& name);
    virtual void setXianWuStageIcon(std::int32_t stage);

    std::uint32_t serverState = 0;
};
