/*
 * Checks the byte form of a log record: two texts with their lengths in front, then a type of four
 * bytes. The tests pin the bytes that ToByteArray writes, the way back through FromByteArray, and
 * the refusal of input that does not fill a record exactly.
 */
#include "core/LogPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogPacketTest, LengthPrefixIsSevenBitGroupsLowFirst) {
    struct Case {
        std::size_t size;
        engine::Bytes prefix;
    };
    // For 200 the low seven bits are 0x48; with the high bit set for "more follows" that is 0xC8,
    // and the rest is 0x01. 16384 is 2 to the 14th, so it needs a third group.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}},
                          Case{200, {0xC8, 0x01}}, Case{16384, {0x80, 0x80, 0x01}}}) {
        LogPacket packet{std::string(c.size, 'x'), "", 3};
        engine::Bytes bytes = packet.ToByteArray();
        ASSERT_GE(bytes.size(), c.prefix.size());
        EXPECT_EQ(engine::Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix)
            << c.size;
        // Behind the text come one zero byte, the length of the empty stack trace, and the four
        // bytes of the type.
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.size + 1 + 4) << c.size;
    }
}

TEST(LogPacketTest, RecordRoundTripsWithTypeLittleEndian) {
    LogPacket packet{"текст ошибки", "at Foo()\nat Bar()", 4};
    engine::Bytes bytes = packet.ToByteArray();
    EXPECT_EQ(engine::Bytes(bytes.end() - 4, bytes.end()), (engine::Bytes{4, 0, 0, 0}));
    auto back = LogPacket::FromByteArray(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->logString, packet.logString);
    EXPECT_EQ(back->stackTrace, packet.stackTrace);
    EXPECT_EQ(back->type, 4);

    // The type is signed, so a negative value has to survive its four bytes.
    auto negative = LogPacket::FromByteArray(LogPacket{"", "", -2}.ToByteArray());
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->type, -2);
}

TEST(LogPacketTest, MalformedDatagramsAreRefused) {
    // Ten bytes: 3, "abc", 1, "d" and the type. The first three of them end inside the text, and
    // dropping the last cuts the type.
    engine::Bytes good = LogPacket{"abc", "d", 2}.ToByteArray();
    struct Case {
        const char* what;
        engine::Bytes bytes;
    };
    engine::Bytes trailing = good;
    trailing.push_back(0);
    for (const Case& c : {
             Case{"empty", {}},
             Case{"type cut short", engine::Bytes(good.begin(), good.end() - 1)},
             Case{"text cut short", engine::Bytes(good.begin(), good.begin() + 3)},
             Case{"length past the end", {0x05, 'a', 0x00, 0, 0, 0, 0}},
             Case{"unfinished length", {0x80}},
             Case{"overlong length", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
             Case{"trailing byte", trailing},
         }) {
        EXPECT_FALSE(LogPacket::FromByteArray(c.bytes)) << c.what;
    }
}

}  // namespace
