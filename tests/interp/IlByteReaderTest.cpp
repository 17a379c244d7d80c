/*
 * Checks how the metadata reader decodes compressed integers, whose leading bits tell their
 * length: 0 for one byte, 10 for two and 110 for four. Good encodings are read as unsigned and as
 * signed, and bad or cut ones must throw.
 */
#include "interp/metadata/IlByteReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "interp/metadata/IlFormatError.h"

namespace {

struct Encoding {
    std::vector<uint8_t> bytes;
    uint32_t unsignedValue;
    int32_t signedValue;
};

// The one-, two- and four-byte forms at their edges, read both as unsigned and as signed.
TEST(IlByteReaderTest, CompressedIntegersInEachForm) {
    // The signed form keeps its sign in the lowest bit. 0x7B is 123: shifted right it gives 61,
    // and the set bit takes off 64, which leaves -3.
    const Encoding cases[] = {
        {{0x06}, 0x06, 3},
        {{0x7B}, 0x7B, -3},
        {{0x03}, 0x03, -63},
        {{0x7F}, 0x7F, -1},
        {{0x80, 0x80}, 0x80, 64},
        {{0xAE, 0x57}, 0x2E57, -2261},
        {{0xBF, 0xFF}, 0x3FFF, -1},
        {{0x80, 0x01}, 0x01, -8192},
        {{0xC0, 0x00, 0x40, 0x00}, 0x4000, 8192},
        {{0xDF, 0xFF, 0xFF, 0xFE}, 0x1FFFFFFE, 268435455},
        {{0xC0, 0x00, 0x00, 0x01}, 0x01, -268435456},
    };
    for (const auto& c : cases) {
        IlByteReader plain(c.bytes, "test");
        EXPECT_EQ(plain.compressed(), c.unsignedValue) << std::hex << unsigned(c.bytes[0]);
        EXPECT_TRUE(plain.atEnd());
        IlByteReader signedReader(c.bytes, "test");
        EXPECT_EQ(signedReader.compressedSigned(), c.signedValue)
            << std::hex << unsigned(c.bytes[0]);
    }
}

TEST(IlByteReaderTest, BadOrCutCompressedIntegersAreRefused) {
    // 0xE0 and 0xFF begin with 111, which is no valid form; the other two end before their
    // announced length.
    for (const std::vector<uint8_t>& bytes :
         std::vector<std::vector<uint8_t>>{{0xE0}, {0xFF, 0, 0, 0}, {0x80}, {0xC0, 0x00, 0x40}}) {
        IlByteReader reader(bytes, "test");
        EXPECT_THROW(reader.compressed(), IlFormatError) << std::hex << unsigned(bytes[0]);
    }
}

}  // namespace
