#pragma once

#include <cstdint>
#include <string>

// The faction a player belongs to; 0 for none.
class QOR_FactionVo {
  public:
    bool hasFaction() const { return index != 0; }
    std::string factionTitleName() const { return ""; }

    std::int64_t index = 0;
};
