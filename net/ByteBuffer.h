#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/LittleEndian.h"

// Growable byte array with independent read and write cursors; the one primitive behind every
// wire codec. Numbers are little-endian, texts carry a 16-bit byte count, and a read past the
// written data yields zero bytes for the missing part instead of failing.
class ByteBuffer {
  public:
    static constexpr int INIT_BUFF_SIZE = 64;
    static constexpr int MINI_ALLOC_STEP = 32;
    static constexpr int MAX_STRING_BYTES = 0xFFFF;

    ByteBuffer();
    explicit ByteBuffer(std::span<const std::uint8_t> data);

    // Both cursors to 0, capacity kept, then appends data.
    void Reset(std::span<const std::uint8_t> data = {});

    int ReadPosition() const { return m_nReadPosition; }
    // Throws std::out_of_range outside 0..WritePosition.
    void SetReadPosition(int position);
    int WritePosition() const { return m_nWritePosition; }
    // Throws std::out_of_range outside ReadPosition..capacity.
    void SetWritePosition(int position);
    int UnReadCount() const { return m_nWritePosition - m_nReadPosition; }

    // The storage itself, its whole capacity; bytes beyond the write position are stale.
    std::span<std::uint8_t> Bytes() { return m_arrBytes; }
    std::span<const std::uint8_t> Bytes() const { return m_arrBytes; }
    // The written bytes from index 0, already read ones included.
    std::vector<std::uint8_t> CloneBytes() const;
    // Drops the bytes already read, moving the unread ones to the start.
    void Shrink();
    // Room for size more bytes at the write position. A full buffer grows by twice the request
    // (MINI_ALLOC_STEP at least) or doubles, whichever is more.
    void EnsureSize(int size) {
        if (static_cast<long long>(m_arrBytes.size()) - m_nWritePosition < size) Grow(size);
    }
    void printBytes() const;

    void WriteByte(std::uint8_t value) { WriteFixed(value); }
    void WriteSByte(std::int8_t value) { WriteFixed(value); }
    void WriteShort(std::int16_t value) { WriteFixed(value); }
    void WriteUShort(std::uint16_t value) { WriteFixed(value); }
    void WriteInt(std::int32_t value) { WriteFixed(value); }
    void WriteUInt(std::uint32_t value) { WriteFixed(value); }
    void WriteLong(std::int64_t value) { WriteFixed(value); }
    void WriteULong(std::uint64_t value) { WriteFixed(value); }
    void WriteFloat(float value) { WriteFixed(value); }
    void WriteDouble(double value) { WriteFixed(value); }
    // UTF-8 text; throws std::length_error, writing nothing, over MAX_STRING_BYTES.
    void WriteString(std::string_view text);
    // size bytes from offset; size <= 0, or one past the end, means up to the end.
    // Throws std::out_of_range for an offset outside the array.
    void WriteBytes(std::span<const std::uint8_t> array, int offset = 0, int size = 0);
    // The source's bytes from index 0 to its write position, whatever its read position.
    void WriteByteBuffer(const ByteBuffer& source);

    std::uint8_t ReadByte() { return ReadFixed<std::uint8_t>(); }
    std::int8_t ReadSByte() { return ReadFixed<std::int8_t>(); }
    std::int16_t ReadShort() { return ReadFixed<std::int16_t>(); }
    std::uint16_t ReadUShort() { return ReadFixed<std::uint16_t>(); }
    std::int32_t ReadInt() { return ReadFixed<std::int32_t>(); }
    std::uint32_t ReadUInt() { return ReadFixed<std::uint32_t>(); }
    std::int64_t ReadLong() { return ReadFixed<std::int64_t>(); }
    std::uint64_t ReadULong() { return ReadFixed<std::uint64_t>(); }
    float ReadFloat() { return ReadFixed<float>(); }
    double ReadDouble() { return ReadFixed<double>(); }
    std::string ReadString();
    // Exactly len bytes, zero-filled past the written data; throws std::invalid_argument for len <
    // 0.
    std::vector<std::uint8_t> ReadBytes(int len);

  private:
    void Grow(int size);
    void InternalWrite(const std::uint8_t* data, int count);
    void InternalRead(std::uint8_t* out, int count);

    template <typename T>
    void WriteFixed(T value);
    template <typename T>
    T ReadFixed();

    std::vector<std::uint8_t> m_arrBytes;
    int m_nReadPosition = 0;
    int m_nWritePosition = 0;
};

template <typename T>
inline void ByteBuffer::WriteFixed(T value) {
    EnsureSize(sizeof(T));
    littleendian::store(m_arrBytes.data() + m_nWritePosition, value);
    m_nWritePosition += sizeof(T);
}

template <typename T>
inline T ByteBuffer::ReadFixed() {
    if (UnReadCount() >= static_cast<int>(sizeof(T))) {
        T value = littleendian::load<T>(m_arrBytes.data() + m_nReadPosition);
        m_nReadPosition += sizeof(T);
        return value;
    }
    std::uint8_t scratch[sizeof(T)];
    InternalRead(scratch, sizeof(T));
    return littleendian::load<T>(scratch);
}
