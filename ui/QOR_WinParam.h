#pragma once

#include <any>
#include <cstdint>
#include <string>

// A request to open or close a native window by name.
struct QOR_WinParam {
    static constexpr std::int32_t ACTION_AUTO = 0;
    static constexpr std::int32_t ACTION_OPEN = 1;
    static constexpr std::int32_t ACTION_CLOSE = 2;

    std::int32_t action = ACTION_AUTO;
    std::any data;
    std::int32_t index = 0;
    std::string type;
};
