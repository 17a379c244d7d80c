#pragma once

#include <cstdint>
#include <string_view>

// The program version built into this client, used when no other is known.
class QOR_GameVersion {
  public:
    // A × 1000 + B of "A.B...": 1.0.
    static constexpr std::int64_t PROGRAM_VERSION = 1000;
    static constexpr std::string_view SHOW_VERSION = "1.0.9.1";
};
