#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A prototype the map editor can place: a monster, an NPC (id 100000 or more) or an exit to
// the scene of its id, whose desc holds the target point "x,y".
class MonsterProto {
  public:
    MonsterProto(std::uint32_t protoid, std::uint32_t modelid, std::string name, std::string desc);

    std::uint32_t protoid = 0;
    std::uint32_t modelid = 0;
    std::string name;
    std::string desc;
    std::string label;

    // Every row of the table in its order; empty when the table is missing or not an object of
    // rows. A row that cannot be read is left out with a log line.
    static std::vector<std::shared_ptr<MonsterProto>> fromTable(const std::string& table);
};
