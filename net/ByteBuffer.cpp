/*
 * Keeps written bytes in a vector whose size serves as the capacity, with two int cursors marking
 * what is written and what is read. Writes make room first, growing the storage when needed, then
 * advance the write cursor; reads copy from the read cursor and stop at the write cursor. The
 * cursors must keep 0 <= read <= write <= capacity, which the setters check.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"

ByteBuffer::ByteBuffer() : m_arrBytes(INIT_BUFF_SIZE) {}

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> data) : ByteBuffer() {
    WriteBytes(data);
}

void ByteBuffer::Reset(std::span<const std::uint8_t> data) {
    m_nReadPosition = 0;
    m_nWritePosition = 0;
    WriteBytes(data);
}

void ByteBuffer::SetReadPosition(int position) {
    if (position < 0 || position > m_nWritePosition)
        throw std::out_of_range("ByteBuffer read position outside the written bytes");
    m_nReadPosition = position;
}

void ByteBuffer::SetWritePosition(int position) {
    // The upper bound is the storage, not the bytes written so far, so a caller can fill Bytes()
    // directly and then move the cursor over them.
    if (position < m_nReadPosition || position > static_cast<int>(m_arrBytes.size()))
        throw std::out_of_range("ByteBuffer write position outside the storage");
    m_nWritePosition = position;
}

std::vector<std::uint8_t> ByteBuffer::CloneBytes() const {
    return {m_arrBytes.begin(), m_arrBytes.begin() + m_nWritePosition};
}

void ByteBuffer::Shrink() {
    if (m_nReadPosition == 0) return;
    const int unread = UnReadCount();
    // memmove, because the unread bytes may overlap their new place at the start.
    std::memmove(m_arrBytes.data(), m_arrBytes.data() + m_nReadPosition, unread);
    m_nReadPosition = 0;
    m_nWritePosition = unread;
}

void ByteBuffer::Grow(int size) {
    constexpr long long limit = std::numeric_limits<int>::max();
    // Summed as long long, since two ints could overflow. Passing this check also means that the
    // capped capacity below still holds the request.
    if (static_cast<long long>(m_nWritePosition) + size > limit)
        throw std::length_error("ByteBuffer too large");
    const long long capacity = static_cast<long long>(m_arrBytes.size());
    // From 64 bytes, a request of 10 counts as 32 and gives max(64 + 64, 128) = 128; a request of
    // 100 gives max(64 + 200, 128) = 264.
    const long long request = std::max(size, MINI_ALLOC_STEP);
    // At least doubling, so that a buffer written value by value copies each byte a bounded
    // number of times; positions are ints, so the capacity stops there.
    const long long grown = std::min(std::max(capacity + 2 * request, 2 * capacity), limit);
    // Bytes past the write position are stale and need not survive the move.
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(grown));
    std::copy_n(m_arrBytes.begin(), m_nWritePosition, storage.begin());
    m_arrBytes.swap(storage);
}

void ByteBuffer::printBytes() const {
    std::string line = "size(" + std::to_string(m_nWritePosition) + "):";
    char hex[4];
    for (int i = 0; i < m_nWritePosition; ++i) {
        std::snprintf(hex, sizeof hex, "%02X ", m_arrBytes[i]);
        line += hex;
    }
    engine::Log::error(line);
}

void ByteBuffer::WriteString(std::string_view text) {
    if (text.size() > MAX_STRING_BYTES)
        throw std::length_error("ByteBuffer::WriteString: text of " + std::to_string(text.size()) +
                                " bytes exceeds the 16-bit count");
    WriteUShort(static_cast<std::uint16_t>(text.size()));
    InternalWrite(reinterpret_cast<const std::uint8_t*>(text.data()),
                  static_cast<int>(text.size()));
}

void ByteBuffer::WriteBytes(std::span<const std::uint8_t> array, int offset, int size) {
    const long long length = static_cast<long long>(array.size());
    if (offset < 0 || offset > length) throw std::out_of_range("ByteBuffer::WriteBytes offset");
    long long count = size <= 0 ? length : size;
    // An array of 10 with offset 4 and size 0 starts as 10 and is cut to the 6 bytes that remain.
    count = std::min(count, length - offset);
    if (count > std::numeric_limits<int>::max()) throw std::length_error("ByteBuffer too large");
    InternalWrite(array.data() + offset, static_cast<int>(count));
}

void ByteBuffer::WriteByteBuffer(const ByteBuffer& source) {
    const int count = source.m_nWritePosition;
    EnsureSize(count);
    // memmove and the source's storage taken after growing: a buffer may append itself.
    std::memmove(m_arrBytes.data() + m_nWritePosition, source.m_arrBytes.data(), count);
    m_nWritePosition += count;
}

std::string ByteBuffer::ReadString() {
    const int count = ReadUShort();
    // The count is trusted over the data present: a count of 5 with 2 bytes left gives two
    // characters and three NULs.
    std::string text(count, '\0');
    InternalRead(reinterpret_cast<std::uint8_t*>(text.data()), count);
    return text;
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes(int len) {
    if (len < 0) throw std::invalid_argument("ByteBuffer::ReadBytes: negative length");
    std::vector<std::uint8_t> bytes(len);
    InternalRead(bytes.data(), len);
    return bytes;
}

void ByteBuffer::InternalWrite(const std::uint8_t* data, int count) {
    // Leaves before memcpy, as an empty span may carry a null pointer.
    if (count <= 0) return;
    EnsureSize(count);
    std::memcpy(m_arrBytes.data() + m_nWritePosition, data, count);
    m_nWritePosition += count;
}

void ByteBuffer::InternalRead(std::uint8_t* out, int count) {
    // count must not be negative, as clamp needs ordered bounds. Reading 4 bytes with 1 left
    // copies 1, zeroes 3 and moves the cursor by 1, so it never passes the write position.
    const int taken = std::clamp(UnReadCount(), 0, count);
    if (taken > 0) std::memcpy(out, m_arrBytes.data() + m_nReadPosition, taken);
    std::fill(out + taken, out + count, std::uint8_t{0});
    m_nReadPosition += taken;
}
