#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One emoji animation: its frames and the sprite name it is found by.
struct QOR_EmojVo {
    QOR_EmojVo(std::int32_t id, std::int32_t type, std::int32_t count, std::int32_t time,
               std::string def)
        : Id(id), Type(type), Count(count), Time(time), Def(std::move(def)) {}

    std::int32_t Id;
    std::int32_t Type;
    std::int32_t Count;
    // Milliseconds per frame.
    std::int32_t Time;
    std::string Def;
};
