/*
 * Builds pack bytes in memory: add() queues entries, payload() lays them out uncompressed in the
 * order added, and pack() compresses that layout into one stream. Building leaves the queue
 * untouched, so more entries can be added and the pack built again.
 */
#include "support/TestPackWriter.h"

#include <stdexcept>

#include "engine/codec/Zlib.h"

TestPackWriter& TestPackWriter::add(std::string name, std::string_view data) {
    entries_.emplace_back(std::move(name), std::string(data));
    return *this;
}

engine::Bytes TestPackWriter::payload() const {
    engine::Bytes out;
    putInt32(out, static_cast<std::int32_t>(entries_.size()));
    for (const auto& [name, data] : entries_) {
        putVarint(out, static_cast<std::uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        putInt32(out, static_cast<std::int32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

engine::Bytes TestPackWriter::pack() const {
    return deflate(payload());
}

// Seven bits go in each byte, lowest group first, and a set high bit says more follow: 300 becomes
// 0xAC, 0x02.
void TestPackWriter::putVarint(engine::Bytes& out, std::uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Shifting an unsigned copy gives low-byte-first output whatever the host's byte order.
void TestPackWriter::putInt32(engine::Bytes& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

engine::Bytes TestPackWriter::deflate(const engine::Bytes& payload) {
    std::optional<engine::Bytes> stream = engine::Zlib::deflate(payload);
    if (!stream) throw std::runtime_error("cannot deflate a test pack");
    return *stream;
}
