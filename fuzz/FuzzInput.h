#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

// What every fuzz target shares: quiet logs, the input as bytes or text, and a clean refusal
// (an exception the client catches and reports) counted as a pass.
namespace fuzz {

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Logs are written to the console by default, which would slow every run down to the terminal.
inline void quietLogs() {
    static const bool once = [] {
        engine::Log::setEcho(false);
        return true;
    }();
    (void)once;
}

// A folder of this process's own for targets whose decoder reads a file.
std::filesystem::path scratchFolder();

template <typename F>
int refusedCleanly(F&& decode) {
    quietLogs();
    try {
        decode();
    } catch (const std::exception&) {
    }
    engine::Log::deliverPending();
    return 0;
}

}  // namespace fuzz
