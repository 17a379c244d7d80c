/*
 * Checks Base64 encoding against known pairs that end in two, one and no padding signs, and that
 * decoding reverses it and refuses malformed text.
 */
#include "engine/codec/Base64.h"

#include <gtest/gtest.h>

namespace {

using engine::asBytes;

TEST(Base64Test, RoundTripsEveryPaddingAndRefusesBadText) {
    const std::vector<std::pair<std::string, std::string>> known = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [plain, encoded] : known) {
        EXPECT_EQ(engine::Base64::encode(asBytes(plain)), encoded);
        auto back = engine::Base64::decode(encoded);
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(engine::asText(*back), plain);
    }
    // Every byte value once; 256 is 85 groups of three and one byte over, so this text ends in two
    // padding signs.
    engine::Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(engine::Base64::decode(engine::Base64::encode(all)), all);
    // In turn: padding one sign short, a character outside the alphabet, a trailing line end, and
    // padding in front.
    for (auto bad : {"Zg=", "Z!==", "Zm9v\n", "=Zm9"})
        EXPECT_FALSE(engine::Base64::decode(bad)) << bad;
}

}  // namespace
