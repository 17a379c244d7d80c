#pragma once

#include <cstdint>
#include <span>
#include <string>

// Little-endian cursor over a byte range; every read past the end throws IlFormatError naming
// the range.
class IlByteReader {
  public:
    IlByteReader(std::span<const uint8_t> bytes, std::string what, size_t position = 0);

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    float f32();
    double f64();
    // ECMA-335 compressed unsigned and signed integers.
    uint32_t compressed();
    int32_t compressedSigned();
    // Unsigned LEB128 (symbol files).
    uint32_t leb128();
    std::span<const uint8_t> bytes(size_t count);
    void skip(size_t count);

    size_t position() const { return position_; }
    void seek(size_t position);
    size_t remaining() const { return data_.size() - position_; }
    bool atEnd() const { return position_ >= data_.size(); }
    const std::string& what() const { return what_; }
    [[noreturn]] void fail(const std::string& defect) const;

  private:
    void need(size_t count) const;

    std::span<const uint8_t> data_;
    std::string what_;
    size_t position_;
};
