#pragma once

#include <cstdint>

#include "net/LuaStringBuffer.h"

struct MsgPacket {
    MsgPacket(LuaStringBuffer data, std::int32_t errorNo, std::int32_t id)
        : data(std::move(data)), errorNo(errorNo), id(id) {}

    LuaStringBuffer data;
    // Named apart from the C library's errno macro.
    std::int32_t errorNo;
    std::int32_t id;
};
