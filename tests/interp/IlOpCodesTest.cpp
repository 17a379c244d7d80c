/*
 * Checks the opcode table from both sides: by CodeEx number, which is the index into it, and by
 * encoding, with one lookup for single bytes and one for the second byte after 0xFE. Looking up an
 * entry's encoding must lead back to that same entry, and gaps must give null.
 */
#include <gtest/gtest.h>

#include "interp/metadata/IlOpCodes.h"

TEST(IlOpCodes, TableFollowsEncodingOrder) {
    const IlOpCodes::Info* table = IlOpCodes::table();
    for (int i = 0; i < kCodeExCount; ++i) {
        EXPECT_EQ(static_cast<int>(table[i].code), i) << table[i].name;
        if (i > 0) {
            // Strictly rising, so no two opcodes share an encoding.
            EXPECT_LT(table[i - 1].encoding, table[i].encoding) << table[i].name;
        }
        const IlOpCodes::Info* decoded =
            table[i].encoding >= 0xFE00
                ? IlOpCodes::twoByte(table[i].encoding & 0xFF)
                : IlOpCodes::oneByte(static_cast<uint8_t>(table[i].encoding));
        EXPECT_EQ(decoded, &table[i]) << table[i].name;
    }
}

TEST(IlOpCodes, NumbersNamesAndEncodings) {
    struct Case {
        int number;
        const char* name;
        const char* mnemonic;
        uint16_t encoding;
    };
    // Numbers skip the gaps in the encodings: 0x24 is unassigned, so Dup at 0x25, which is 37, has
    // number 36.
    const Case cases[] = {
        {0, "Nop", "nop", 0x00},
        {36, "Dup", "dup", 0x25},
        {68, "Switch", "switch", 0x45},
        {117, "Conv_R_Un", "conv.r.un", 0x76},
        {118, "Unbox", "unbox", 0x79},
        {160, "Ldelem_Any", "ldelem", 0xA3},
        {163, "Conv_Ovf_I1", "conv.ovf.i1", 0xB3},
        {173, "Mkrefany", "mkrefany", 0xC6},
        {190, "Conv_U", "conv.u", 0xE0},
        {191, "Arglist", "arglist", 0xFE00},
        {199, "Ldarg", "ldarg", 0xFE09},
        {206, "Endfilter", "endfilter", 0xFE11},
        {214, "No", "no.", 0xFE19},
        {218, "Readonly", "readonly.", 0xFE1E},
    };
    for (const auto& c : cases) {
        const auto& info = IlOpCodes::info(static_cast<CodeEx>(c.number));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.mnemonic, c.mnemonic);
        EXPECT_EQ(info.encoding, c.encoding) << c.name;
    }
}

TEST(IlOpCodes, UnassignedEncodingsAreUnknown) {
    // 0xFE is only the prefix of the two-byte opcodes and no opcode by itself.
    for (uint8_t value : {0x24, 0x77, 0x78, 0xA6, 0xB2, 0xBB, 0xC4, 0xC7, 0xCF, 0xE1, 0xFE, 0xFF})
        EXPECT_EQ(IlOpCodes::oneByte(value), nullptr) << int(value);
    for (uint8_t value : {0x08, 0x10, 0x1B, 0x1F, 0xFF})
        EXPECT_EQ(IlOpCodes::twoByte(value), nullptr) << int(value);
    // Readonly has number 218, so 219 is the first one out of range; unlike an unknown encoding,
    // it throws.
    EXPECT_THROW(IlOpCodes::info(static_cast<CodeEx>(219)), std::out_of_range);
}
