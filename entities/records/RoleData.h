#pragma once

#include <cstdint>
#include <unordered_map>

#include "entities/records/PlayerHurtMe.h"
#include "entities/records/UsData.h"

// The local hero's record, with the players who recently hurt it.
class RoleData : public UsData {
  public:
    std::int32_t camp_id() override { return UsData::camp_id(); }
    // A new camp changes every entity's name colour.
    void camp_id(std::int32_t value) override;

    // Hurt the hero within the last 1000 s.
    bool isMyEnemy(std::int64_t targetId) const;

    std::int32_t chatScene = 0;
    std::int64_t collectId = 0;
    std::int64_t exp = 0;
    std::int32_t flyType = 0;
    std::unordered_map<std::int64_t, PlayerHurtMe> hurtsMe;
    std::int32_t last_scene = 0;
};
