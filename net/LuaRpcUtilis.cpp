/*
 * Holds what reading and writing of script packets have in common: the number formats and the
 * check of a table group. NumberKind turns a tag letter into a kind, and that kind indexes three
 * parallel tables giving the size, the reader and the writer. CheckTableParam must accept a group
 * before its tags are walked, because the walkers rely on the closing brace being there.
 */
#include "net/LuaRpcUtilis.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The limits are compared before the cast, since casting a double outside the target's range is
// undefined. As int32, 2.9 gives 2 and 3e9 gives 2147483647; as uint32, -1 gives 0.
template <typename T>
T saturate(double x) {
    using limits = std::numeric_limits<T>;
    if (std::isnan(x)) return 0;
    if (x <= static_cast<double>(limits::min())) return limits::min();
    // The 64-bit maximum rounds up when converted to double, so >= is needed to catch that rounded
    // value too.
    if (x >= static_cast<double>(limits::max())) return limits::max();
    return static_cast<T>(x);
}

std::int32_t toInt(double x) {
    return saturate<std::int32_t>(x);
}

using ReadHandler = double (*)(ByteBuffer&);
using WriteHandler = void (*)(ByteBuffer&, double);

// Indexed by ELuaPackType, so the order of all three tables must match its values. A 64-bit
// integer beyond 2^53 may lose low digits in the double.
constexpr std::array<ReadHandler, 10> readHandlers = {
    [](ByteBuffer& b) -> double { return b.ReadByte(); },
    [](ByteBuffer& b) -> double { return b.ReadSByte(); },
    [](ByteBuffer& b) -> double { return b.ReadUShort(); },
    [](ByteBuffer& b) -> double { return b.ReadShort(); },
    [](ByteBuffer& b) -> double { return b.ReadUInt(); },
    [](ByteBuffer& b) -> double { return b.ReadInt(); },
    [](ByteBuffer& b) -> double { return b.ReadFloat(); },
    [](ByteBuffer& b) -> double { return b.ReadDouble(); },
    [](ByteBuffer& b) -> double { return static_cast<double>(b.ReadLong()); },
    [](ByteBuffer& b) -> double { return static_cast<double>(b.ReadULong()); },
};

// Each size must equal what the reader at the same index consumes, as callers test it before
// reading.
constexpr std::array<int, 10> sizeHandles = {1, 1, 2, 2, 4, 4, 4, 8, 8, 8};

// The 8- and 16-bit kinds saturate only to int32 and then keep the low bits: 300 becomes the byte
// 44, and -1 becomes 255. That is why signed and unsigned kinds of these widths can share a
// writer.
constexpr std::array<WriteHandler, 10> writeHandlers = {
    [](ByteBuffer& b, double x) { b.WriteByte(static_cast<std::uint8_t>(toInt(x))); },
    [](ByteBuffer& b, double x) { b.WriteByte(static_cast<std::uint8_t>(toInt(x))); },
    [](ByteBuffer& b, double x) { b.WriteUShort(static_cast<std::uint16_t>(toInt(x))); },
    [](ByteBuffer& b, double x) { b.WriteUShort(static_cast<std::uint16_t>(toInt(x))); },
    [](ByteBuffer& b, double x) { b.WriteUInt(saturate<std::uint32_t>(x)); },
    [](ByteBuffer& b, double x) { b.WriteInt(toInt(x)); },
    [](ByteBuffer& b, double x) { b.WriteFloat(static_cast<float>(x)); },
    [](ByteBuffer& b, double x) { b.WriteDouble(x); },
    [](ByteBuffer& b, double x) { b.WriteLong(saturate<std::int64_t>(x)); },
    [](ByteBuffer& b, double x) { b.WriteULong(saturate<std::uint64_t>(x)); },
};

// Tags allowed inside a group besides nested tables. D and F are absent, so a group holding one is
// refused.
bool isElementTag(char c) {
    return std::string_view("bcdfhilpsBCHILPS").find(c) != std::string_view::npos;
}

}  // namespace

int LuaRpcUtilis::Size(ELuaPackType type) {
    return sizeHandles[type];
}

double LuaRpcUtilis::Read(ByteBuffer& buffer, ELuaPackType type) {
    return readHandlers[type](buffer);
}

void LuaRpcUtilis::Write(ByteBuffer& buffer, double num, ELuaPackType type) {
    writeHandlers[type](buffer, num);
}

std::optional<ELuaPackType> LuaRpcUtilis::NumberKind(char tag) {
    switch (tag) {
        case 'C':
            return eByte;
        case 'c':
            return eSByte;
        case 'H':
            return eUShort;
        case 'h':
            return eShort;
        case 'I':
            return eUInt;
        case 'i':
            return eInt;
        case 'L':
            return eULong;
        case 'l':
            return eLong;
        case 'F':
        case 'f':
            return eFloat;
        case 'D':
        case 'd':
            return eDouble;
        default:
            return std::nullopt;
    }
}

// In "it{iT{s}}" from index 1, i counts one and the nested T{s} counts one, giving 2 and leaving
// paramIndex on 8. An empty or unclosed group is refused, and paramIndex then keeps its value.
bool LuaRpcUtilis::CheckTableParam(std::string_view paramList, int& paramIndex, int& paramCount) {
    const auto start = static_cast<std::size_t>(paramIndex);
    if (paramIndex < 0 || start + 1 >= paramList.size()) return false;
    if ((paramList[start] != 'T' && paramList[start] != 't') || paramList[start + 1] != '{')
        return false;
    paramCount = 0;
    for (std::size_t i = start + 2; i < paramList.size(); ++i) {
        const char c = paramList[i];
        if (c == '}') {
            if (paramCount == 0) return false;
            paramIndex = static_cast<int>(i);
            return true;
        }
        if (c == 'T' || c == 't') {
            int inner = static_cast<int>(i);
            int innerCount = 0;
            if (!CheckTableParam(paramList, inner, innerCount)) return false;
            // Jumps to the nested group's closing brace, so its tags are not counted for the outer
            // group.
            i = static_cast<std::size_t>(inner);
        } else if (!isElementTag(c)) {
            return false;
        }
        ++paramCount;
    }
    return false;
}
