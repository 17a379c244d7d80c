/*
 * Keeps one process-wide set of protocol constants behind a mutex and builds it from launch
 * parameters. fromLaunchConfig starts from the defaults and lets readValue replace a field only
 * when its parameter exists, parses completely and is in range. Readers and writers exchange whole
 * copies under the lock, so a caller sees one consistent set, and a later set does not alter a
 * copy already taken.
 */
#include "net/ProtocolSettings.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "resources/GameConfigParams.h"

namespace {

std::mutex settingsLock;

ProtocolSettings& entry() {
    static ProtocolSettings settings;
    return settings;
}

// A decimal or "0x" hexadecimal whole number up to max.
bool parseNumber(std::string_view text, std::uint64_t max, std::uint64_t& out) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be consumed: "0x1F" gives 31, while "12a", a bare "0x" and an empty text
    // are refused. So is "300" where max is 255.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > max)
        return false;
    out = value;
    return true;
}

template <typename Field>
void readValue(const char* key, std::uint64_t max, Field& field) {
    // An absent parameter leaves the default without a log line.
    if (!GameConfigParams::hasParam(key)) return;
    std::uint64_t value = 0;
    if (!parseNumber(GameConfigParams::getParam(key), max, value)) {
        engine::Log::error(std::string("launch setting ") + key + " is not valid; default kept");
        return;
    }
    // The cast is lossless only while the caller's max fits the field's type.
    field = static_cast<Field>(value);
}

}  // namespace

ProtocolSettings ProtocolSettings::current() {
    std::lock_guard lock(settingsLock);
    return entry();
}

void ProtocolSettings::set(const ProtocolSettings& settings) {
    std::lock_guard lock(settingsLock);
    entry() = settings;
}

ProtocolSettings ProtocolSettings::fromLaunchConfig() {
    constexpr std::uint64_t word = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t byte = std::numeric_limits<std::uint8_t>::max();
    // Positions index the key block, so with 128 bytes the highest one accepted is 127.
    constexpr std::uint64_t position = KEY_BLOCK_SIZE - 1;
    ProtocolSettings settings;
    readValue("protocol_chainseed", word, settings.chainSeed);
    readValue("protocol_indexmask", word, settings.indexMask);
    readValue("protocol_tailbyte", byte, settings.tailByte);
    readValue("protocol_gatebyte", byte, settings.gateByte);
    readValue("protocol_checkseedhigh", byte, settings.checkSeedHigh);
    readValue("protocol_checkseedlow", byte, settings.checkSeedLow);
    readValue("protocol_keylowpos", position, settings.keyLowIndexPos);
    readValue("protocol_keyhighpos", position, settings.keyHighIndexPos);
    readValue("protocol_keystep", byte, settings.keyIndexStep);
    return settings;
}

void ProtocolSettings::readLaunchConfig() {
    set(fromLaunchConfig());
}

void ProtocolSettings::reset() {
    set(ProtocolSettings{});
}
