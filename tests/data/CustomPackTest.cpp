/*
 * Exercises the zlib-compressed pack format in both directions and the inflate helpers beneath it.
 * Packs are built by the test writer or assembled byte by byte, then read by uncompressCustomPack,
 * which yields an ordered map of names to bytes. The inflated payload starts with a 32-bit entry
 * count, followed per entry by a variable-length name size, the name, a 32-bit data size and the
 * data. Damaged payloads must throw, while a stream that merely ends early may still give its
 * entries.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/utility.h"
#include "data/ZipUtils.h"
#include "engine/codec/Zlib.h"
#include "support/TestPackWriter.h"

namespace {

std::string textOf(const engine::Bytes& bytes) {
    return std::string(engine::asText(bytes));
}

// The four added entries leave three: the second b_cfg replaces the data but keeps the first one's
// position. An empty name is an ordinary key.
TEST(CustomPackTest, EntriesComeBackInPackOrderAndALaterNameWins) {
    TestPackWriter writer;
    writer.add("b_cfg", "[1]").add("", "empty name").add("a_cfg", "{}").add("b_cfg", "[2]");
    const utility::CustomPack entries = utility::uncompressCustomPack(writer.pack());
    ASSERT_EQ(entries.size(), 3u);
    auto at = entries.begin();
    EXPECT_EQ(at->first, "b_cfg");
    EXPECT_EQ(textOf(at->second), "[2]");
    EXPECT_EQ((++at)->first, "");
    EXPECT_EQ((++at)->first, "a_cfg");
}

TEST(CustomPackTest, ZeroOrNegativeCountIsAnEmptyPack) {
    for (const std::int32_t count : {0, -3}) {
        engine::Bytes payload;
        TestPackWriter::putInt32(payload, count);
        EXPECT_TRUE(utility::uncompressCustomPack(TestPackWriter::deflate(payload)).empty())
            << count;
    }
}

TEST(CustomPackTest, LongNamesUseSeveralLengthBytes) {
    // 300 does not fit the seven value bits of one length byte, so the name size takes two.
    const std::string name(300, 'n');
    TestPackWriter writer;
    writer.add(name, "x");
    EXPECT_EQ(utility::uncompressCustomPack(writer.pack()).count(name), 1u);
}

// Writes the count independently of the body, so a test can claim more entries than the bytes hold
// or break a single field.
engine::Bytes payloadWith(std::int32_t count, const engine::Bytes& body) {
    engine::Bytes payload;
    TestPackWriter::putInt32(payload, count);
    payload.insert(payload.end(), body.begin(), body.end());
    return TestPackWriter::deflate(payload);
}

TEST(CustomPackTest, DamagedPacksThrow) {
    const engine::Bytes good = TestPackWriter().add("t", "[1,2]").pack();
    engine::Bytes badHeader = good;
    badHeader[0] = 0x00;
    engine::Bytes badAdler = good;
    // The last byte of a zlib stream belongs to its Adler-32 checksum, so the compressed data
    // itself stays intact here.
    badAdler.back() ^= 0xFF;
    engine::Bytes cut = good;
    cut.resize(cut.size() / 2);

    // Five bytes with the high bit set mean that the name size has still not ended after its fifth
    // byte.
    engine::Bytes fiveByteVarint{0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    // A valid one-byte name comes first so that the reader gets as far as the data size, which is
    // the field under test.
    engine::Bytes negativeLength{1, 't'};
    TestPackWriter::putInt32(negativeLength, -1);
    engine::Bytes shortData{1, 't'};
    TestPackWriter::putInt32(shortData, 10);
    shortData.push_back('x');
    // The name size promises five bytes but two follow; the next body gives two of the four bytes
    // of a data size.
    engine::Bytes cutName{5, 'a', 'b'};
    engine::Bytes cutLength{1, 't', 0x01, 0x00};

    // Two bytes cannot hold the 32-bit count. The five zero bytes make exactly one entry, an empty
    // name with empty data, so a count of 1'000'000 runs out at the second.
    const std::pair<const char*, engine::Bytes> cases[] = {
        {"bad header", badHeader},
        {"bad Adler-32", badAdler},
        {"stream cut inside the entries", cut},
        {"no count", TestPackWriter::deflate({1, 0})},
        {"count past the end", payloadWith(1'000'000, {0, 0, 0, 0, 0})},
        {"truncated name", payloadWith(1, cutName)},
        {"truncated length", payloadWith(1, cutLength)},
        {"five-byte varint", payloadWith(1, fiveByteVarint)},
        {"negative length", payloadWith(1, negativeLength)},
        {"data past the end", payloadWith(1, shortData)},
        {"not zlib", engine::Bytes{'{', '}'}},
    };
    for (const auto& [name, pack] : cases) {
        EXPECT_THROW(utility::uncompressCustomPack(pack), std::runtime_error) << name;
    }
}

TEST(CustomPackTest, AStreamThatSimplyStopsEarlyKeepsWhatInflated) {
    const std::string big(5000, 'q');
    engine::Bytes pack = TestPackWriter().add("a_cfg", "[1]").add("b_cfg", big).pack();
    // Without its Adler-32 the stream stops after the last data: every entry is there.
    pack.resize(pack.size() - 4);
    // The pack reader accepts the missing checksum because both entries inflated completely;
    // ZipUtils::Decompress rejects the same bytes.
    const utility::CustomPack entries = utility::uncompressCustomPack(pack);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(textOf(std::next(entries.begin())->second), big);
    EXPECT_THROW(ZipUtils::Decompress(pack), std::runtime_error) << "the strict inflate stays";
}

TEST(ZipUtilsTest, RoundTripAndInflateCap) {
    const std::string text(100'000, 'z');
    const engine::Bytes stream = ZipUtils::Compress(engine::asBytes(text));
    EXPECT_EQ(ZipUtils::DecompressAsString(stream), text);

    // The cap is shared by the whole process, so it is saved here and put back at the end.
    // EXPECT_THROW continues after a failure, which lets the restoring line run.
    const std::size_t cap = engine::Zlib::maxInflatedSize();
    engine::Zlib::setMaxInflatedSize(50'000);
    EXPECT_THROW(ZipUtils::Decompress(stream), std::runtime_error);
    engine::Zlib::setMaxInflatedSize(cap);
}

}  // namespace

namespace {

// Inflating on a download thread while the main thread inflates must not share a buffer.
TEST(ZipUtilsTest, TwoThreadsInflateTheirOwnStreams) {
    const std::string a(200'000, 'a');
    const std::string b(200'000, 'b');
    const engine::Bytes streamA = ZipUtils::Compress(engine::asBytes(a));
    const engine::Bytes streamB = ZipUtils::Compress(engine::asBytes(b));
    // Written by the second thread alone and read after join(), so it needs no lock.
    bool otherOk = true;
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            otherOk = otherOk && ZipUtils::DecompressAsString(streamB) == b;
    });
    bool mainOk = true;
    for (int i = 0; i < 20; ++i) mainOk = mainOk && ZipUtils::DecompressAsString(streamA) == a;
    // Joining before the checks makes the other thread's result visible and keeps the captured
    // locals alive while it runs.
    other.join();
    EXPECT_TRUE(mainOk);
    EXPECT_TRUE(otherOk);
}

}  // namespace

namespace {

// Sizes are picked to cross limits: a 200-byte name needs two length bytes, 70000 bytes of data do
// not fit in 16 bits, and one entry has no data at all.
TEST(CustomPackTest, ThePackWriterMatchesTheTestWriterAndRoundTrips) {
    utility::CustomPack entries;
    entries["core.lua"] = engine::Bytes{'x'};
    entries[std::string(200, 'n')] = engine::Bytes(70000, 'y');
    entries["empty"] = engine::Bytes{};
    TestPackWriter writer;
    for (const auto& [name, data] : entries) writer.add(name, engine::asText(data));
    const engine::Bytes packed = utility::compressCustomPack(entries);
    // Compares inflated payloads, since two compressors may encode equal content differently. The
    // writer was filled in map order, so entry order is compared too.
    EXPECT_EQ(ZipUtils::Decompress(packed), writer.payload());
    const utility::CustomPack back = utility::uncompressCustomPack(packed);
    ASSERT_EQ(back.size(), entries.size());
    for (const auto& [name, data] : entries) {
        auto found = back.find(name);
        ASSERT_NE(found, back.end()) << name.size();
        EXPECT_EQ(found->second, data) << name.size();
    }
}

}  // namespace
