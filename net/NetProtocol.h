/*
 * Pairs a function's number with its name, which is moved in.
 */
#pragma once

#include <cstdint>
#include <string>

struct NetProtocol {
    NetProtocol(std::int32_t funcId, std::string funcName)
        : funcId(funcId), funcName(std::move(funcName)) {}

    std::int32_t funcId;
    std::string funcName;
};
