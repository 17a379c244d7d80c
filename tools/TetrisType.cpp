/*
 * Converts piece kinds to text and back through one table indexed by enum value, so its order must
 * match the enum's.
 */
#include "tools/TetrisType.h"

#include <array>

namespace {
constexpr std::array<std::string_view, static_cast<std::size_t>(TetrisType::num) + 1> kNames = {
    "t1",    "t12",   "t14",   "t124",  "t125",  "t145",  "t254",  "t123",
    "t147",  "t1234", "t1236", "t1456", "t3456", "t1235", "t1457", "t2456",
    "t2458", "t1245", "t1458", "t2345", "t2457", "t1256", "num"};
}

std::string_view tetrisTypeName(TetrisType type) {
    const auto index = static_cast<std::size_t>(type);
    // The cast turns a negative value into a huge index, so this one comparison rejects both ends.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<TetrisType> tetrisTypeByName(std::string_view name) {
    for (std::size_t i = 0; i + 1 < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<TetrisType>(i);
    }
    return std::nullopt;
}
