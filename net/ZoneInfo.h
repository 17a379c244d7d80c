#pragma once

#include <cstdint>
#include <string>

#include "net/AreaFlag.h"

// One zone of the server-list reply; the name without its area prefix.
struct ZoneInfo {
    std::int32_t zoneId = 0;
    std::string zoneName;
    AreaFlag m_AreaName = AreaFlag::Asia;
};
