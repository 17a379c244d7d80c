/*
 * Turns a log record into bytes and back. Writer and reader must agree on the order: text, stack
 * trace, type. The reader keeps one position that moves forward only after a bounds check, and the
 * first failed read makes the whole parse fail.
 */
#include "core/LogPacket.h"

namespace {

void writeText(engine::Bytes& out, const std::string& text) {
    auto size = static_cast<std::uint32_t>(text.size());
    // The high bit says that another group follows: 300 is written as 0xAC 0x02, while 127 fits in
    // one byte.
    while (size >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(size | 0x80));
        size >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), text.begin(), text.end());
}

class Reader {
  public:
    explicit Reader(engine::ByteView bytes) : bytes_(bytes) {}

    bool text(std::string& out) {
        // 64 bits wide because five groups can carry 35 bits.
        std::uint64_t size = 0;
        for (int shift = 0;; shift += 7) {
            // A 32-bit count needs at most five groups.
            if (shift > 28 || at_ >= bytes_.size()) return false;
            std::uint8_t b = bytes_[at_++];
            size |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Compared with what is left, not added to at_, so a huge count cannot wrap around.
        if (size > bytes_.size() - at_) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return true;
    }

    bool int32(std::int32_t& out) {
        if (bytes_.size() - at_ < 4) return false;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        out = static_cast<std::int32_t>(value);
        return true;
    }

    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    engine::ByteView bytes_;
    std::size_t at_ = 0;
};

}  // namespace

engine::Bytes LogPacket::ToByteArray() const {
    engine::Bytes out;
    // 14 is the largest overhead: two counts of up to five bytes and four for the type.
    out.reserve(logString.size() + stackTrace.size() + 14);
    writeText(out, logString);
    writeText(out, stackTrace);
    auto value = static_cast<std::uint32_t>(type);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

std::optional<LogPacket> LogPacket::FromByteArray(engine::ByteView bytes) {
    LogPacket packet;
    Reader reader(bytes);
    // The short-circuit keeps the field order and stops at the first failure.
    if (!reader.text(packet.logString) || !reader.text(packet.stackTrace) ||
        !reader.int32(packet.type) || !reader.atEnd()) {
        return std::nullopt;
    }
    return packet;
}
