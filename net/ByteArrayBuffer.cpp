/*
 * Bytes are appended at the tail while a read index walks the same vector. A push tries to take a
 * length prefix; a split cuts out bodies and takes the next prefix after each. The pending length
 * outlives both calls, so a prefix and its body may come in different pushes.
 */
#include "net/ByteArrayBuffer.h"

#include <string>

#include "engine/core/Log.h"
#include "net/LittleEndian.h"

void ByteArrayBuffer::clear() {
    buffer.clear();
    afterLength = 0;
    length = 0;
    hasLength = false;
}

bool ByteArrayBuffer::pushByteArray(std::span<const std::uint8_t> ba) {
    buffer.insert(buffer.end(), ba.begin(), ba.end());
    return readLength();
}

std::vector<ByteArrayBuffer::Bytes> ByteArrayBuffer::split() {
    std::vector<Bytes> messages;
    // With 02 00 00 00 AA BB buffered, the prefix gives 2 and the index 4; 6 - 4 >= 2 yields AA
    // BB.
    while (hasLength && buffer.size() - afterLength >= static_cast<std::size_t>(length)) {
        const auto start = buffer.begin() + static_cast<std::ptrdiff_t>(afterLength);
        messages.emplace_back(start, start + length);
        afterLength += static_cast<std::size_t>(length);
        hasLength = false;
        length = 0;
        // Messages cut before the bad prefix are still returned.
        if (!readLength()) return messages;
    }
    // Consumed bytes go, so a long stream does not pile up behind the read index.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(afterLength));
    afterLength = 0;
    return messages;
}

bool ByteArrayBuffer::readLength() {
    if (hasLength || buffer.size() - afterLength < 4) return true;
    const auto value = littleendian::load<std::int32_t>(buffer.data() + afterLength);
    if (value < 0) {
        engine::Log::error("ByteArrayBuffer: negative message length " + std::to_string(value) +
                           ", stream dropped");
        clear();
        return false;
    }
    length = value;
    hasLength = true;
    afterLength += 4;
    return true;
}
