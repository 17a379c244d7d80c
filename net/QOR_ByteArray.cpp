/*
 * Reads values from a byte array by checking the remaining length, loading, and only then moving
 * pos. That order is what leaves pos unchanged after a failed read.
 */
#include "net/QOR_ByteArray.h"

#include <stdexcept>

#include "net/LittleEndian.h"

void QOR_ByteArray::require(std::size_t count) const {
    // pos never exceeds the size, so the subtraction cannot wrap, whereas adding a huge count to
    // pos could.
    if (count > bytes.size() - static_cast<std::size_t>(pos))
        throw std::out_of_range("QOR_ByteArray: read of " + std::to_string(count) +
                                " bytes past the end at " + std::to_string(pos));
}

template <typename T>
T QOR_ByteArray::read() {
    require(sizeof(T));
    const T value = littleendian::load<T>(bytes.data() + pos);
    pos += sizeof(T);
    return value;
}

std::int8_t QOR_ByteArray::readInt8() {
    return read<std::int8_t>();
}

std::int16_t QOR_ByteArray::readInt16() {
    return read<std::int16_t>();
}

std::int32_t QOR_ByteArray::readInt32() {
    return read<std::int32_t>();
}

float QOR_ByteArray::readFloat32() {
    return read<float>();
}

std::string QOR_ByteArray::readString() {
    require(2);
    const std::int16_t count = littleendian::load<std::int16_t>(bytes.data() + pos);
    if (count < 0)
        throw std::out_of_range("QOR_ByteArray: negative string length " + std::to_string(count));
    // Prefix and text are checked together before pos moves: a count of 5 needs 7 bytes and
    // advances pos by 7.
    require(2 + static_cast<std::size_t>(count));
    std::string text(reinterpret_cast<const char*>(bytes.data()) + pos + 2, count);
    pos += 2 + count;
    return text;
}
