#pragma once

#include <cstdint>
#include <string_view>

// Where one resource file is read from.
struct UrlStruct {
    static constexpr std::int32_t kPackage = 0;
    static constexpr std::int32_t kLocal = 1;
    static constexpr std::int32_t kServer = 2;

    // The full address, held by the string memo for the whole run.
    std::string_view rsUrl;
    // Which copy the address names: kPackage, kLocal or kServer.
    std::int32_t type = kPackage;
};
