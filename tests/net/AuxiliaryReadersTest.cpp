/*
 * Checks the small byte readers and buffers of the network layer, from typed little-endian reads
 * and packets with a head and a body to the reassembly of length-prefixed messages. Input is
 * written as hex text and turned into bytes by the shared helpers. Failure cases look at the state
 * left behind as well as the error, since a reader or buffer may be used again afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "NetTestSupport.h"
#include "net/ByteArrayBuffer.h"
#include "net/LuaStringBuffer.h"
#include "net/QOR_ByteArray.h"
#include "net/QOR_ByteCode.h"
#include "net/SocketVO.h"

using nettest::Bytes;
using nettest::hex;
using nettest::hexOf;

namespace {

// Brackets keep message borders visible: an empty message shows as "[]", while no message at all
// gives empty text.
std::string joined(const std::vector<Bytes>& messages) {
    std::string text;
    for (const Bytes& m : messages) text += "[" + hexOf(m) + "]";
    return text;
}

}  // namespace

TEST(QOR_ByteArrayTest, ReadsLittleEndianValuesForward) {
    // The fields take 2 + 4 + 1 + 4 bytes, then a 2-byte length of 3 and its three characters,
    // which ends at position 16.
    QOR_ByteArray array(hex("01 00 02 00 00 00 ff 00 00 c0 3f 03 00 61 62 63"));
    EXPECT_EQ(array.readInt16(), 1);
    EXPECT_EQ(array.readInt32(), 2);
    EXPECT_EQ(array.position(), 6);
    EXPECT_EQ(array.readInt8(), -1);
    EXPECT_EQ(array.readFloat32(), 1.5f);
    EXPECT_EQ(array.readString(), "abc");
    EXPECT_EQ(array.position(), 16);
}

TEST(QOR_ByteArrayTest, ReadsPastTheEndOrNegativeCountsThrow) {
    struct Case {
        const char* bytes;
        std::function<void(QOR_ByteArray&)> read;
    };
    // The string rows differ in cause: a length of 5 with two bytes left, a length of ff ff that
    // reads as -1, and a length prefix cut short.
    const Case cases[] = {
        {"", [](QOR_ByteArray& a) { a.readInt8(); }},
        {"01", [](QOR_ByteArray& a) { a.readInt16(); }},
        {"01 02 03", [](QOR_ByteArray& a) { a.readInt32(); }},
        {"01 02 03", [](QOR_ByteArray& a) { a.readFloat32(); }},
        {"05 00 61 62", [](QOR_ByteArray& a) { a.readString(); }},
        {"ff ff 61 62", [](QOR_ByteArray& a) { a.readString(); }},
        {"01", [](QOR_ByteArray& a) { a.readString(); }},
    };
    for (const Case& c : cases) {
        QOR_ByteArray array(hex(c.bytes));
        EXPECT_THROW(c.read(array), std::out_of_range) << c.bytes;
        // A failed read must not move the position, even when the string's length prefix itself
        // was readable.
        EXPECT_EQ(array.position(), 0) << c.bytes;
    }
}

TEST(QOR_ByteCodeTest, InstancesShareTheStaticHeadUntilReplaced) {
    QOR_ByteCode first;
    QOR_ByteCode second(500);
    // This is a reference to the head shared by instances without their own, so the assignment
    // below also changes what second reads.
    Bytes& head = first.getHead();
    head = hex("07 00 00 00 fe ff ff ff");
    EXPECT_EQ(second.getTypeId(), 7);
    EXPECT_EQ(second.getErrorCode(), -2);
    // Length counts the 8 head bytes plus a body of 1024; the 500 given to the constructor does
    // not alter it.
    EXPECT_EQ(second.getLength(), 8 + 1024);

    // From here second has a head of its own, and first keeps reading the shared one.
    second.setHead(hex("09 00 00 00 00 00 00 00"));
    second.setBody(hex("02 00 41 42"));
    EXPECT_EQ(second.getTypeId(), 9);
    EXPECT_EQ(first.getTypeId(), 7);
    EXPECT_EQ(second.getLength(), 12);
    EXPECT_EQ(second.buffer().readString(), "AB");

    // A head that is too short is accepted when set and fails only when a field is read.
    second.setHead(hex("01 02"));
    EXPECT_THROW(second.getTypeId(), std::out_of_range);
    // The static head outlives this test, so it is zeroed for later users.
    head.assign(8, 0);
}

TEST(ByteArrayBufferTest, ReassemblesPrefixedMessagesAcrossPieces) {
    struct Case {
        const char* name;
        std::vector<const char*> pieces;
        std::vector<const char*> splits;
    };
    // Each message has a 4-byte little-endian length in front. Splitting after every piece shows
    // that unfinished bytes are kept: "02 00", "00" and "00 11" yield nothing, and the fourth
    // piece completes [11 22] and brings all of [33].
    const Case cases[] = {
        {"message completed by a later piece", {"03 00 00 00 61 62", "63"}, {"", "[61 62 63]"}},
        {"several in one piece", {"01 00 00 00 aa 02 00 00 00 bb cc 01 00"}, {"[aa][bb cc]"}},
        {"prefix split over pieces",
         {"02 00", "00", "00 11", "22 01 00 00 00 33"},
         {"", "", "", "[11 22][33]"}},
        {"empty message", {"00 00 00 00 01 00 00 00 44"}, {"[][44]"}},
    };
    for (const Case& c : cases) {
        ByteArrayBuffer reassembler;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_TRUE(reassembler.pushByteArray(hex(c.pieces[i]))) << c.name;
            EXPECT_EQ(joined(reassembler.split()), c.splits[i]) << c.name << " piece " << i;
        }
    }
}

TEST(ByteArrayBufferTest, NegativeLengthIsAProtocolErrorThatClearsTheBuffer) {
    LogCapture log;
    ByteArrayBuffer reassembler;
    EXPECT_FALSE(reassembler.pushByteArray(hex("ff ff ff ff 61")));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(reassembler.split().empty());

    // A negative prefix after a good message: the good one is kept, the rest dropped.
    EXPECT_TRUE(reassembler.pushByteArray(hex("01 00 00 00 aa 00 00 00 80 bb")));
    // The push succeeded because the first length, 1, is valid; the negative one is met only while
    // splitting.
    EXPECT_EQ(joined(reassembler.split()), "[aa]");
    EXPECT_EQ(log.lines.size(), 2u);

    // The buffer was emptied by the error, so new data starts cleanly at a length prefix.
    EXPECT_TRUE(reassembler.pushByteArray(hex("01 00 00 00 cc")));
    EXPECT_EQ(joined(reassembler.split()), "[cc]");
}

TEST(LuaStringBufferTest, CopiesFromNativeMemory) {
    const char text[] = "abc";
    LuaStringBuffer copy(text, 3);
    EXPECT_EQ(hexOf(copy.buffer), "61 62 63");
    // Null is accepted only together with length 0.
    EXPECT_TRUE(LuaStringBuffer(nullptr, 0).buffer.empty());
    EXPECT_THROW(LuaStringBuffer(text, -1), std::invalid_argument);
    EXPECT_THROW(LuaStringBuffer(nullptr, 2), std::invalid_argument);
    EXPECT_EQ(hexOf(LuaStringBuffer(hex("01 02")).buffer), "01 02");
}

TEST(SocketVOTest, SerialCountsUpAndCloseStartsAgain) {
    SocketVO vo;
    // The number is returned before it is raised, so counting starts at 0.
    EXPECT_EQ(vo.serialNumber(), 0u);
    EXPECT_EQ(vo.serialNumber(), 1u);
    EXPECT_EQ(vo.serialNumber(), 2u);

    // A pipe end serves as the socket, since closing works the same on any descriptor.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    vo.socket = fds[0];
    vo.close();
    // fcntl fails on a closed descriptor, which proves that close() released it and did not just
    // forget the number.
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
    EXPECT_EQ(vo.socket, -1);
    EXPECT_EQ(vo.serialNumber(), 0u);
    ::close(fds[1]);
}
