/*
 * Holds values copied from one monster_cfg row, independent of the table's lifetime.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A collectable monster.
struct QOR_MonsterVO {
    std::int32_t id = 0;
    std::optional<std::string> name;
    std::int32_t monster_type = 0;
    std::int32_t jid = 0;
};
