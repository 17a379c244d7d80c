#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Bytes.h"

// Writes configuration packs (the count, then varint-named, length-prefixed entries, all
// deflated into one zlib stream), and the raw payload for building damaged packs.
class TestPackWriter {
  public:
    TestPackWriter& add(std::string name, std::string_view data);

    engine::Bytes payload() const;
    engine::Bytes pack() const;

    static void putVarint(engine::Bytes& out, std::uint32_t value);
    static void putInt32(engine::Bytes& out, std::int32_t value);
    static engine::Bytes deflate(const engine::Bytes& payload);

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};
