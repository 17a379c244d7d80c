/*
 * Checks how ByteBuffer lays out values, handles short reads, grows, limits its cursors and frames
 * strings, then how ByteBufferPool recycles buffers. The buffer tests preload or write data, act
 * on it, and compare stored bytes as hex text, positions or storage size. Two cursors run through
 * one storage block: reads advance one, writes the other, and the read cursor may not pass the
 * write cursor. The pool tests use a pool shared by the whole process, so they cannot assume which
 * buffer Get returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "net/ByteBuffer.h"
#include "net/ByteBufferPool.h"

using nettest::Bytes;
using nettest::hex;
using nettest::hexOf;

namespace {

Bytes written(const ByteBuffer& buffer) {
    return buffer.CloneBytes();
}

// Bytes() exposes the whole storage, unwritten tail included, so its size is the capacity and not
// the amount of data. Ten written bytes still give 64 here.
int capacity(const ByteBuffer& buffer) {
    return static_cast<int>(buffer.Bytes().size());
}

// Byte i holds the value i, so after a cursor move or a copy the value read tells which index it
// came from.
ByteBuffer withBytes(int count) {
    ByteBuffer buffer;
    for (int i = 0; i < count; ++i) buffer.WriteByte(static_cast<std::uint8_t>(i));
    return buffer;
}

}  // namespace

TEST(ByteBufferTest, FixedWidthValuesAreLittleEndianAndReadBack) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        const char* bytes;
        std::function<bool(ByteBuffer&)> readsBack;
    };
    // Multi-byte values go low byte first. For the long, -0x0102030405060708 is 0xFEFDFCFBFAF9F8F8
    // in two's complement, so the bytes run f8 f8 f9 up to fe. The float 1.5 is 0x3FC00000, hence
    // 00 00 c0 3f.
    const Case cases[] = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, "ab",
         [](ByteBuffer& b) { return b.ReadByte() == 0xAB; }},
        {"sbyte", [](ByteBuffer& b) { b.WriteSByte(-2); }, "fe",
         [](ByteBuffer& b) { return b.ReadSByte() == -2; }},
        {"sbyte as byte", [](ByteBuffer& b) { b.WriteSByte(-1); }, "ff",
         [](ByteBuffer& b) { return b.ReadByte() == 255; }},
        {"short", [](ByteBuffer& b) { b.WriteShort(-2); }, "fe ff",
         [](ByteBuffer& b) { return b.ReadShort() == -2; }},
        {"ushort", [](ByteBuffer& b) { b.WriteUShort(0xFFFE); }, "fe ff",
         [](ByteBuffer& b) { return b.ReadUShort() == 0xFFFE; }},
        {"int", [](ByteBuffer& b) { b.WriteInt(0x12345678); }, "78 56 34 12",
         [](ByteBuffer& b) { return b.ReadInt() == 0x12345678; }},
        {"uint", [](ByteBuffer& b) { b.WriteUInt(0xFFFFFFFEu); }, "fe ff ff ff",
         [](ByteBuffer& b) { return b.ReadUInt() == 0xFFFFFFFEu; }},
        {"int negative", [](ByteBuffer& b) { b.WriteInt(-2); }, "fe ff ff ff",
         [](ByteBuffer& b) { return b.ReadInt() == -2; }},
        {"long", [](ByteBuffer& b) { b.WriteLong(-0x0102030405060708LL); },
         "f8 f8 f9 fa fb fc fd fe",
         [](ByteBuffer& b) { return b.ReadLong() == -0x0102030405060708LL; }},
        {"ulong", [](ByteBuffer& b) { b.WriteULong(0x0102030405060708ULL); },
         "08 07 06 05 04 03 02 01",
         [](ByteBuffer& b) { return b.ReadULong() == 0x0102030405060708ULL; }},
        {"float", [](ByteBuffer& b) { b.WriteFloat(1.5f); }, "00 00 c0 3f",
         [](ByteBuffer& b) { return b.ReadFloat() == 1.5f; }},
        {"double", [](ByteBuffer& b) { b.WriteDouble(-2.0); }, "00 00 00 00 00 00 00 c0",
         [](ByteBuffer& b) { return b.ReadDouble() == -2.0; }},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(hexOf(written(buffer)), c.bytes) << c.name;
        EXPECT_TRUE(c.readsBack(buffer)) << c.name;
        // Zero unread bytes shows that the reader consumed exactly the width the writer produced;
        // a wrong width would shift every later field of a packet.
        EXPECT_EQ(buffer.UnReadCount(), 0) << c.name;
    }
}

TEST(ByteBufferTest, ShortReadsAreZeroFilledAndStopAtTheWritePosition) {
    ByteBuffer buffer(hex("34 12"));
    // Two of the four bytes exist and the missing high ones count as zero, so 34 12 00 00 reads as
    // 0x1234. The cursor stops at 2, not 4.
    EXPECT_EQ(buffer.ReadInt(), 0x1234);
    EXPECT_EQ(buffer.UnReadCount(), 0);
    EXPECT_EQ(buffer.ReadPosition(), buffer.WritePosition());
    EXPECT_EQ(buffer.ReadLong(), 0);

    ByteBuffer three(hex("01 02 03"));
    // The result keeps the requested length of 5, with zeros for the two missing bytes, while the
    // cursor advances only by the 3 that were there.
    EXPECT_EQ(hexOf(three.ReadBytes(5)), "01 02 03 00 00");
    EXPECT_EQ(three.ReadPosition(), 3);

    // Stale bytes beyond the write position must not leak into a short read.
    ByteBuffer stale(hex("aa bb cc dd"));
    // Only aa still counts as written, so the int is 0xAA and not 0xDDCCBBAA.
    stale.SetWritePosition(1);
    EXPECT_EQ(stale.ReadInt(), 0xAA);
}

TEST(ByteBufferTest, ReadBytesRefusesANegativeLength) {
    ByteBuffer buffer(hex("01"));
    // The length is refused before the cursor moves. Zero is a valid length and gives an empty
    // result.
    EXPECT_THROW(buffer.ReadBytes(-1), std::invalid_argument);
    EXPECT_EQ(buffer.ReadPosition(), 0);
    EXPECT_TRUE(buffer.ReadBytes(0).empty());
}

TEST(ByteBufferTest, GrowsByTwiceTheRequestAtLeastTheMinimumStepOrDoubles) {
    ByteBuffer buffer = withBytes(64);
    EXPECT_EQ(capacity(buffer), 64);
    // The 65th byte finds the storage full, and the small request still adds a whole step of 64.
    // Reading all 65 values back shows that growth carries the old contents over.
    buffer.WriteByte(64);
    EXPECT_EQ(capacity(buffer), 128);
    for (int i = 0; i < 65; ++i) EXPECT_EQ(buffer.ReadByte(), i);

    ByteBuffer full = withBytes(64);
    full.WriteBytes(Bytes(100, 7));
    // A request of 100 on a full buffer adds twice its size: 64 + 200 = 264, with 164 bytes in
    // use.
    EXPECT_EQ(capacity(full), 264);
    EXPECT_EQ(full.WritePosition(), 164);
    EXPECT_EQ(full.ReadBytes(64), written(withBytes(64)));
    // Full at 264, one more byte: doubling beats twice the minimum step.
    full.WriteBytes(Bytes(100, 8));
    // The previous write filled the storage exactly, 164 + 100 = 264, so this single byte forces
    // the growth to 528.
    full.WriteByte(9);
    EXPECT_EQ(capacity(full), 528);

    // Written int by int, as packets are built: each growth at least doubles the storage.
    ByteBuffer ints;
    // The list starts with the initial capacity and gains an entry only on change, so neighbouring
    // entries are the sizes before and after one growth.
    std::vector<int> capacities{capacity(ints)};
    for (int i = 0; i < 100000; ++i) {
        ints.WriteInt(i);
        if (capacity(ints) != capacities.back()) capacities.push_back(capacity(ints));
    }
    for (std::size_t i = 1; i < capacities.size(); ++i)
        EXPECT_GE(capacities[i], 2 * capacities[i - 1]) << "growth " << i;
    // The loop writes 400000 bytes. Counting from 64, 13 doublings reach 524288, which makes 14
    // recorded capacities and leaves one to spare.
    EXPECT_LE(capacities.size(), 15u);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(ints.ReadInt(), i);
}

TEST(ByteBufferTest, WriteBytesOffsetAndSizeRules) {
    const Bytes array = hex("00 01 02 03 04 05 06 07 08 09");
    struct Case {
        int offset, size;
        const char* appended;
    };
    // A size of zero or less means everything from the offset on, and a size that is too large is
    // cut: offset 8 with size 5 appends the 2 bytes left. An offset equal to the length is valid
    // and appends nothing.
    const Case cases[] = {
        {0, 0, "00 01 02 03 04 05 06 07 08 09"},
        {2, 0, "02 03 04 05 06 07 08 09"},
        {2, -3, "02 03 04 05 06 07 08 09"},
        {8, 5, "08 09"},
        {3, 2, "03 04"},
        {10, 0, ""},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer;
        buffer.WriteBytes(array, c.offset, c.size);
        EXPECT_EQ(hexOf(written(buffer)), c.appended) << c.offset << "," << c.size;
    }
    ByteBuffer buffer;
    // One past the length of 10 is refused, as is a negative offset, and neither call leaves
    // anything written.
    EXPECT_THROW(buffer.WriteBytes(array, 11, 0), std::out_of_range);
    EXPECT_THROW(buffer.WriteBytes(array, -1, 0), std::out_of_range);
    EXPECT_EQ(buffer.WritePosition(), 0);
}

TEST(ByteBufferTest, WriteByteBufferCopiesFromIndexZeroToTheWritePosition) {
    ByteBuffer target(hex("ff"));
    target.WriteByteBuffer(ByteBuffer());
    EXPECT_EQ(hexOf(written(target)), "ff");

    ByteBuffer source = withBytes(10);
    // The source's read cursor must not matter: although it stands at 3, all 10 bytes are copied,
    // and 1 + 10 gives position 11.
    source.SetReadPosition(3);
    target.WriteByteBuffer(source);
    EXPECT_EQ(target.WritePosition(), 11);
    EXPECT_EQ(hexOf(target.ReadBytes(11)), "ff 00 01 02 03 04 05 06 07 08 09");

    // Appending itself across a growth.
    ByteBuffer self = withBytes(40);
    // 40 + 40 = 80 bytes exceed the capacity of 64, so the storage is replaced while it is also
    // the source of the copy.
    self.WriteByteBuffer(self);
    ASSERT_EQ(self.WritePosition(), 80);
    // The two reads take consecutive halves, and since they are compared for equality the order in
    // which the arguments are evaluated does not matter.
    EXPECT_EQ(self.ReadBytes(40), self.ReadBytes(40));
}

TEST(ByteBufferTest, StringsCarryAUShortByteCount) {
    ByteBuffer abc;
    abc.WriteString("abc");
    EXPECT_EQ(hexOf(written(abc)), "03 00 61 62 63");
    EXPECT_EQ(abc.ReadString(), "abc");

    ByteBuffer empty;
    empty.WriteString("");
    EXPECT_EQ(hexOf(written(empty)), "00 00");
    EXPECT_EQ(empty.ReadString(), "");

    ByteBuffer utf8;
    // The count is in bytes, not characters: two characters of three UTF-8 bytes each give 06 00.
    utf8.WriteString("重连");
    EXPECT_EQ(hexOf(written(utf8)), "06 00 e9 87 8d e8 bf 9e");
    EXPECT_EQ(utf8.ReadString(), "重连");

    ByteBuffer cut(hex("05 00 61 62"));
    // The count promises 5 bytes but 2 exist, so the text is padded with three NULs. The explicit
    // length is needed because the literal would otherwise end at its first NUL.
    EXPECT_EQ(cut.ReadString(), std::string("ab\0\0\0", 5));
}

TEST(ByteBufferTest, WriteStringRefusesTextsBeyondTheCountAndWritesNothing) {
    ByteBuffer buffer(hex("01"));
    // 65536 is one more than a two-byte count can hold. The check comes before any write, so the
    // position stays at 1.
    EXPECT_THROW(buffer.WriteString(std::string(65536, 'x')), std::length_error);
    EXPECT_EQ(buffer.WritePosition(), 1);

    buffer.WriteString(std::string(65535, 'x'));
    EXPECT_EQ(buffer.WritePosition(), 1 + 2 + 65535);
    buffer.ReadByte();
    EXPECT_EQ(buffer.ReadString().size(), 65535u);
}

TEST(ByteBufferTest, ShrinkDropsReadBytesAndKeepsCapacity) {
    struct Case {
        int read;
        int expectWrite;
    };
    // With 4 of 10 bytes read, bytes 4 to 9 move to index 0 and the write position becomes 6. The
    // other cases cover everything read and nothing read.
    for (const Case c : {Case{4, 6}, Case{10, 0}, Case{0, 10}}) {
        ByteBuffer buffer = withBytes(10);
        buffer.SetReadPosition(c.read);
        buffer.Shrink();
        EXPECT_EQ(buffer.ReadPosition(), 0) << c.read;
        EXPECT_EQ(buffer.WritePosition(), c.expectWrite) << c.read;
        EXPECT_EQ(capacity(buffer), 64) << c.read;
        for (int i = 0; i < c.expectWrite; ++i) EXPECT_EQ(buffer.ReadByte(), c.read + i);
    }
}

TEST(ByteBufferTest, ResetAndCloneBytes) {
    ByteBuffer buffer = withBytes(100);
    const int grown = capacity(buffer);
    buffer.ReadInt();
    buffer.Reset();
    EXPECT_EQ(buffer.ReadPosition(), 0);
    EXPECT_EQ(buffer.WritePosition(), 0);
    EXPECT_EQ(capacity(buffer), grown);
    EXPECT_TRUE(buffer.CloneBytes().empty());

    // CloneBytes starts at index 0 whatever the read position, so the 09 already read is still in
    // the copy.
    buffer.Reset(hex("09 08"));
    buffer.ReadByte();
    EXPECT_EQ(hexOf(buffer.CloneBytes()), "09 08");
}

TEST(ByteBufferTest, PositionSettersKeepTheCursorsInsideTheData) {
    // The rule is 0 <= read <= write <= capacity. With 10 bytes written, read position 11 is too
    // far; with the read cursor at 5, write position 4 would fall behind it, and 65 exceeds the
    // storage of 64.
    ByteBuffer buffer = withBytes(10);
    EXPECT_THROW(buffer.SetReadPosition(11), std::out_of_range);
    EXPECT_THROW(buffer.SetReadPosition(-1), std::out_of_range);
    buffer.SetReadPosition(5);
    EXPECT_THROW(buffer.SetWritePosition(4), std::out_of_range);
    EXPECT_THROW(buffer.SetWritePosition(65), std::out_of_range);
    // Reserving room ahead of the data, as frame writers do.
    buffer.SetWritePosition(64);
    EXPECT_EQ(buffer.UnReadCount(), 59);
}

TEST(ByteBufferTest, PrintBytesLogsTheWrittenBytesAtErrorLevel) {
    LogCapture log;
    ByteBuffer buffer(hex("01 0a ff"));
    // The byte read here must still be logged, because printing covers the data from index 0.
    buffer.ReadByte();
    buffer.printBytes();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "size(3):01 0A FF ");
    EXPECT_EQ(log.types[0], engine::LogType::Error);
}

TEST(ByteBufferPoolTest, GetEmptiesWhateverWasPutBack) {
    auto buffer = ByteBufferPool::Get();
    buffer->WriteInt(5);
    buffer->ReadByte();
    // Kept only to recognise the buffer again by address; the move hands ownership to the pool.
    ByteBuffer* seen = buffer.get();
    ByteBufferPool::Put(std::move(buffer));
    // Drain until the dirty buffer comes back; others may be ahead of it in the queue.
    std::vector<std::unique_ptr<ByteBuffer>> taken;
    while (taken.empty() || taken.back().get() != seen) taken.push_back(ByteBufferPool::Get());
    EXPECT_EQ(taken.back()->WritePosition(), 0);
    EXPECT_EQ(taken.back()->ReadPosition(), 0);

    auto withData = ByteBufferPool::Get(hex("01 02"));
    EXPECT_EQ(hexOf(withData->CloneBytes()), "01 02");
    for (auto& b : taken) ByteBufferPool::Put(std::move(b));
    ByteBufferPool::Put(std::move(withData));
}

TEST(ByteBufferPoolTest, TwoThreadsShareThePool) {
    const auto worker = [](std::uint8_t mark) {
        for (int i = 0; i < 5000; ++i) {
            auto buffer = ByteBufferPool::Get(Bytes{mark});
            buffer->WriteInt(i);
            // Each thread stamps its buffers with its own mark and counter, so a buffer handed to
            // both at once would show foreign values.
            if (buffer->ReadByte() != mark || buffer->ReadInt() != i)
                throw std::logic_error("shared");
            ByteBufferPool::Put(std::move(buffer));
        }
    };
    std::thread socketSide(worker, 1);
    worker(2);
    socketSide.join();
    EXPECT_GE(ByteBufferPool::pool().Count(), 1u);
}
