/*
 * Checks the protobuf_c module that scripts use to encode and decode messages. One test compares
 * encoded bytes with a fixed wire image and decodes them again; the other feeds in bad input.
 * Mistakes in script code raise a LuaScriptError, while bad bytes give null and a reason.
 */
#include <gtest/gtest.h>

#include "tests/engine/lua/LuaTestTypes.h"

namespace {

using engine::LuaScriptError;
using engine::Value;

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte of 0x80 or more in a signed char would be negative and
    // index outside digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(LuaProtobufTest, EncodesTheWireFormat) {
    luatest::FixtureState fixture;
    fixture.load("modules");
    // Each field starts with its number times 8 plus the wire type, so 08, 12, 1a and 20 open
    // fields 1 to 4. The id -2 takes ten varint bytes, while zigzag turns -3 into 5.
    auto bytes = (*fixture.state->call("encodeBag"))[0].asText();
    // owner 123456789012 as a varint; two items; packed floats 1.5 and 2.25; delta -3 zigzagged.
    EXPECT_EQ(hex(bytes),
              "0894b4e4f4cb03"                              // owner
              "12090801120573776f7264"                      // item 1, "sword"
              "121308feffffffffffffffff011206736869656c64"  // item -2, "shield"
              "1a080000c03f00001040"                        // packed 1.5, 2.25
              "2005");                                      // zigzag of -3
    auto decoded = *fixture.state->call("decodeBag", std::vector<Value>{bytes});
    EXPECT_EQ(decoded, (std::vector<Value>{123456789012.0, 2, -2, "shield", 2.25, -3}));
}

TEST(LuaProtobufTest, RefusesBadSchemasValuesAndBytes) {
    luatest::FixtureState fixture;
    // Must come first, because the cases use Demo.Item and Demo.Bag without registering them.
    fixture.load("modules");
    auto& state = *fixture.state;
    struct Case {
        const char* code;
        const char* message;
    };
    const Case errors[] = {
        {"protobuf_c.encode('Nope', {})", "unknown message type 'Nope'"},
        {"protobuf_c.encode('Demo.Item', {id = 'one'})", "id: expected number, got string"},
        {"protobuf_c.encode('Demo.Bag', {items = 5})", "items: expected a list"},
        {"protobuf_c.register('X', {{name = 'a', number = 0, type = 'int32'}})",
         "bad field number"},
        {"protobuf_c.register('X', {{name = 'a', number = 1, type = 'int33'}})",
         "unknown field type"},
    };
    for (const Case& c : errors) {
        try {
            state.doString(c.code);
            ADD_FAILURE() << c.code;
        } catch (const LuaScriptError& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << c.code << ": " << e.message();
        }
    }
    // Outside bytes never raise: a clear reason comes back instead.
    const char* badBytes[] = {"'\\10'", "'\\18\\5ab'",
                              "'\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255'"};
    // The second input announces five bytes for a field but has only two; the third is longer than
    // the ten bytes a varint may take.
    for (const char* bytes : badBytes) {
        auto r = state.doString(std::string("return protobuf_c.decode('Demo.Bag', ") + bytes + ")");
        ASSERT_EQ(r.size(), 2u) << bytes;
        EXPECT_TRUE(r[0].isNull()) << bytes;
        EXPECT_NE(r[1].asText().find("protobuf_c.decode Demo.Bag:"), std::string::npos) << bytes;
    }
}

}  // namespace
