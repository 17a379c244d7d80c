/*
 * Decodes integers, floats and byte runs from a borrowed span while moving position_ forward.
 * Reads go through need(), which throws before the position moves past the data, and the wider
 * reads are built from the narrower ones. The methods rely on position_ staying at or below
 * data_.size(), which the constructor and seek() enforce.
 */
#include "interp/metadata/IlByteReader.h"

#include <bit>
#include <cstring>
#include <utility>

#include "interp/metadata/IlFormatError.h"

IlByteReader::IlByteReader(std::span<const uint8_t> bytes, std::string what, size_t position)
    : data_(bytes), what_(std::move(what)), position_(position) {
    // A start equal to the size is accepted and gives a reader that is already at its end.
    if (position_ > data_.size())
        fail("start offset " + std::to_string(position) + " past the end");
}

void IlByteReader::fail(const std::string& defect) const {
    throw IlFormatError(what_ + ": " + defect);
}

void IlByteReader::need(size_t count) const {
    // Comparing with the bytes left, instead of adding count to position_, keeps a huge count from
    // wrapping around.
    if (count > data_.size() - position_)
        fail("truncated: " + std::to_string(count) + " bytes needed at offset " +
             std::to_string(position_) + ", " + std::to_string(data_.size() - position_) + " left");
}

uint8_t IlByteReader::u8() {
    need(1);
    return data_[position_++];
}

uint16_t IlByteReader::u16() {
    need(2);
    uint16_t value = data_[position_] | (data_[position_ + 1] << 8);
    position_ += 2;
    return value;
}

uint32_t IlByteReader::u32() {
    need(4);
    uint32_t value = 0;
    // Starts at the last byte, the most significant one: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) value = (value << 8) | data_[position_ + i];
    position_ += 4;
    return value;
}

uint64_t IlByteReader::u64() {
    // Read in a statement of its own, because the low half comes first in the data.
    uint64_t low = u32();
    return low | (static_cast<uint64_t>(u32()) << 32);
}

float IlByteReader::f32() {
    return std::bit_cast<float>(u32());
}

double IlByteReader::f64() {
    return std::bit_cast<double>(u64());
}

// The lead byte's top bits give the length: 0 is one byte, 10 two, 110 four. The rest is
// big-endian, so 81 02 gives (1 << 8) | 2 = 258.
uint32_t IlByteReader::compressed() {
    uint8_t first = u8();
    if ((first & 0x80) == 0) return first;
    if ((first & 0xC0) == 0x80) return ((first & 0x3F) << 8) | u8();
    if ((first & 0xE0) == 0xC0) {
        uint32_t value = first & 0x1F;
        for (int i = 0; i < 3; ++i) value = (value << 8) | u8();
        return value;
    }
    fail("bad compressed integer lead byte " + std::to_string(first));
}

// The width must be known because it sets the amount to subtract from a negative number. The
// single byte 0x7B is odd and halves to 61, so the result is 61 - 64 = -3.
int32_t IlByteReader::compressedSigned() {
    size_t start = position_;
    uint32_t raw = compressed();
    size_t width = position_ - start;
    // The sign sits in the lowest bit; the rest is the value rotated right by one.
    int32_t magnitude = static_cast<int32_t>(raw >> 1);
    if ((raw & 1) == 0) return magnitude;
    if (width == 1) return magnitude - 0x40;
    if (width == 2) return magnitude - 0x2000;
    return magnitude - 0x10000000;
}

// Seven bits per byte, lowest group first, until a byte has its top bit clear: AC 02 gives 44 + (2
// << 7) = 300.
uint32_t IlByteReader::leb128() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t byte = u8();
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    fail("LEB128 number longer than 5 bytes");
}

// The result is a view into the underlying data, so it is valid just as long as that data.
std::span<const uint8_t> IlByteReader::bytes(size_t count) {
    need(count);
    auto result = data_.subspan(position_, count);
    position_ += count;
    return result;
}

void IlByteReader::skip(size_t count) {
    need(count);
    position_ += count;
}

void IlByteReader::seek(size_t position) {
    if (position > data_.size())
        fail("offset " + std::to_string(position) + " past the end (size " +
             std::to_string(data_.size()) + ")");
    position_ = position;
}
