/*
 * Checks that deflated data inflates to itself and that bad levels, damaged streams and oversized
 * output are failures with a message. It also covers the mode that keeps the output of a cut-off
 * stream. The size cap is a setting shared by all calls, so the test that changes it has to put it
 * back.
 */
#include "engine/codec/Zlib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Bytes;
using engine::Zlib;

// The same bytes on every run; the shifted part keeps them from simply repeating every 256. At i =
// 40, 280 ^ 1 = 281, stored as 25.
Bytes sampleData(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
    return data;
}

TEST(ZlibTest, RoundTripsIncludingEmptyAndLarge) {
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{100000}, std::size_t{3} << 20}) {
        Bytes data = sampleData(size);
        auto back = Zlib::inflate(Zlib::deflate(data).value());
        ASSERT_TRUE(back) << size;
        EXPECT_EQ(*back, data) << size;
    }
}

TEST(ZlibTest, FailedDeflateIsAFailureNotEmptyBytes) {
    // Levels run from -1 (the default) to 9, so -2 and 10 lie just outside.
    for (int level : {-2, 10, 42}) {
        std::string error;
        EXPECT_FALSE(Zlib::deflate(sampleData(1000), level, &error)) << level;
        EXPECT_NE(error.find("cannot deflate"), std::string::npos) << level;
    }
    EXPECT_TRUE(Zlib::deflate(sampleData(1000), 9));
}

TEST(ZlibTest, DamagedStreamsAreRefused) {
    Bytes good = Zlib::deflate(sampleData(50000)).value();
    struct Case {
        const char* name;
        Bytes stream;
    };
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0xFF;
    Bytes badChecksum = good;
    // The last byte belongs to the four-byte checksum at the end, so the compressed data itself is
    // intact and only the final comparison can fail.
    badChecksum.back() ^= 1;
    std::vector<Case> cases = {
        {"empty", {}},
        {"not zlib", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"header only", Bytes(good.begin(), good.begin() + 2)},
        {"flipped byte", flipped},
        {"bad checksum", badChecksum},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Zlib::inflate(c.stream, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ZlibTest, ACutShortStreamCanKeepWhatInflatedButNothingElse) {
    const Bytes data = sampleData(50000);
    const Bytes good = Zlib::deflate(data).value();
    const auto keep = Zlib::CutShort::KeepsWhatInflated;
    std::string error;
    auto half = Zlib::inflate(Bytes(good.begin(), good.begin() + good.size() / 2), &error, keep);
    ASSERT_TRUE(half);
    // The error is set although a result came back; that is how a caller tells a partial result
    // from a whole one.
    EXPECT_NE(error.find("truncated"), std::string::npos);
    EXPECT_GT(half->size(), 0u);
    EXPECT_LT(half->size(), data.size());
    EXPECT_TRUE(std::equal(half->begin(), half->end(), data.begin())) << "a prefix of the data";
    // Without the four checksum bytes all the data is there, but nothing has confirmed it.
    auto noChecksum = Zlib::inflate(Bytes(good.begin(), good.end() - 4), nullptr, keep);
    ASSERT_TRUE(noChecksum);
    EXPECT_EQ(*noChecksum, data);

    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0xFF;
    Bytes badChecksum = good;
    badChecksum.back() ^= 1;
    // The mode forgives missing bytes, not wrong ones.
    for (const Bytes& damaged : {flipped, badChecksum, Bytes{'h', 'i'}})
        EXPECT_FALSE(Zlib::inflate(damaged, nullptr, keep));
}

TEST(ZlibTest, StreamLargerThanCapIsRefused) {
    // Zeros deflate to a tiny stream, so it is the inflated size that meets the cap.
    Bytes zeros(4 << 20, 0);
    Bytes stream = Zlib::deflate(zeros).value();
    auto saved = Zlib::maxInflatedSize();
    Zlib::setMaxInflatedSize(1 << 20);
    std::string error;
    EXPECT_FALSE(Zlib::inflate(stream, &error));
    EXPECT_NE(error.find("exceeds"), std::string::npos);
    // A cap equal to the data's size still lets it through: the limit itself is allowed.
    Zlib::setMaxInflatedSize(zeros.size());
    EXPECT_TRUE(Zlib::inflate(stream));
    Zlib::setMaxInflatedSize(saved);
    // Compares with the default and not with `saved`, so a cap left changed before this test shows
    // up too.
    EXPECT_EQ(Zlib::maxInflatedSize(), Zlib::kDefaultMaxInflatedSize);
}

}  // namespace
