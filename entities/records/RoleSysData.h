#pragma once

#include <cstdint>

#include "entities/records/QOR_ZQHanger.h"

// The weapon hanger of a player or a follower.
class RoleSysData : public QOR_ZQHanger {
  public:
    RoleSysData(std::int32_t lv, std::int32_t type) {
        lvl = lv;
        resType = type;
    }
};
