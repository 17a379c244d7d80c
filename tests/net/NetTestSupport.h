/*
 * Converts between byte vectors and spaced hex text, so tests can state packets and expected
 * results as readable strings; hex parses the text and hexOf prints it in lower case.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/LogCapture.h"

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

// "07 00 61" -> {0x07, 0x00, 0x61}
inline Bytes hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return bytes;
}

inline std::string hexOf(const Bytes& bytes) {
    std::string text;
    // Two digits, a space and the terminator fill the four chars exactly.
    char cell[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02x ", b);
        text += cell;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace nettest
