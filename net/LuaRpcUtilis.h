#pragma once

#include <optional>
#include <string_view>

#include "net/ByteBuffer.h"
#include "net/ELuaPackType.h"

// Numeric handlers and the table-group check shared by both directions of the script
// remote-procedure codec.
class LuaRpcUtilis {
  public:
    static int Size(ELuaPackType type);
    static double Read(ByteBuffer& buffer, ELuaPackType type);
    // Truncates toward zero and saturates at the limits of the kind's 32- or 64-bit target.
    static void Write(ByteBuffer& buffer, double num, ELuaPackType type);

    // The numeric kind of a tag letter (C c H h I i L l F f D d), or none.
    static std::optional<ELuaPackType> NumberKind(char tag);

    // Validates the group T{...} or t{...} starting at paramIndex, counting its element tags in
    // paramCount; on success paramIndex is left on the group's closing brace.
    static bool CheckTableParam(std::string_view paramList, int& paramIndex, int& paramCount);
};
