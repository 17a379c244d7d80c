/*
 * Checks percent encoding, form escaping and query escaping, and the one decoder that reads them
 * all back. The escapers differ in what they leave alone and in how they write a space.
 */
#include "engine/codec/UrlCodec.h"

#include <gtest/gtest.h>

namespace {

using engine::asBytes;

TEST(UrlCodecTest, EncodesDecodesAndEscapesForms) {
    // Escapes letters too, not just reserved bytes.
    EXPECT_EQ(engine::UrlCodec::percentEncodeAll(asBytes("a b/\xE4")), "%61%20%62%2F%E4");
    // A plus decodes to a space, and a percent sign without two hex digits after it stays as it
    // is.
    const std::vector<std::pair<std::string, std::string>> decoded = {{"a%20b+c", "a b c"},
                                                                      {"%E4%BD%A0", "\xE4\xBD\xA0"},
                                                                      {"100%", "100%"},
                                                                      {"%zz%4", "%zz%4"},
                                                                      {"%2b", "+"}};
    for (const auto& [in, out] : decoded) EXPECT_EQ(engine::UrlCodec::decode(in), out) << in;
    // A space becomes a plus here, and é becomes its two UTF-8 bytes.
    EXPECT_EQ(engine::UrlCodec::formEscape("a b&c=d/é~"), "a+b%26c%3Dd%2F%C3%A9~");
    EXPECT_EQ(engine::UrlCodec::decode(engine::UrlCodec::formEscape("x +%&=?")), "x +%&=?");
}

TEST(UrlCodecTest, QueryValuesKeepUnreservedBytesAndEscapeTheRest) {
    EXPECT_EQ(engine::UrlCodec::queryEscape("acc-1_2.x~"), "acc-1_2.x~");
    EXPECT_EQ(engine::UrlCodec::queryEscape("u 1&market=evil#?"), "u%201%26market%3Devil%23%3F");
    // The plus has to be escaped, since decode would turn a bare one into a space.
    EXPECT_EQ(engine::UrlCodec::decode(engine::UrlCodec::queryEscape("a+b c")), "a+b c");
}

}  // namespace
