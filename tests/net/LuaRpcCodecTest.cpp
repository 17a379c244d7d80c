/*
 * Checks how Lua values are turned into bytes and back under the control of a tag string. pack()
 * evaluates a Lua expression list and gives its values to the serializer tag by tag, while
 * unpack() decodes hex text and dumps the values pushed on the Lua stack. Both stop at the first
 * nonzero code and restore the stack top, so calls within a test can share one Lua state. Script
 * type errors take another path, through serializeOne and a protected Lua call. The last two tests
 * check group validation and the number handlers without a Lua state.
 */
#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/ByteBufferPool.h"
#include "net/ByteBufferUserdata.h"
#include "net/LuaRpcDeserialize.h"
#include "net/LuaRpcSerialize.h"
#include "net/LuaRpcUtilis.h"

using nettest::Bytes;
using nettest::hex;
using nettest::hexOf;

namespace {

// The code is 0 on success, otherwise the one-based position of the failing tag. The bytes are hex
// text and include whatever earlier tags wrote before a failure.
struct Packed {
    int code;
    std::string bytes;
};

// The args are Lua source for an expression list, not values, and bytes is the expected hex text.
struct SendCase {
    const char* tags;
    const char* args;
    const char* bytes;
};

// The values are dumps separated by single spaces, including those pushed before a failing tag.
struct Unpacked {
    int code;
    std::string values;
};

// A readable text of a Lua value: numbers, 'strings' with \xNN escapes, {sequence,key=value},
// buf(hex) for a byte buffer handed to the script.
std::string dump(lua_State* L, int index) {
    // A negative index is made absolute because the table branch pushes values, which would change
    // what it refers to. With three values on the stack, -1 becomes 3.
    if (index < 0) index = lua_gettop(L) + index + 1;
    switch (lua_type(L, index)) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNUMBER: {
            char text[32];
            // Seventeen significant digits tell any two doubles apart, and integers such as
            // 1099511627776 print without an exponent.
            std::snprintf(text, sizeof text, "%.17g", lua_tonumber(L, index));
            return text;
        }
        case LUA_TSTRING: {
            // The length is taken along because a Lua string may contain zero bytes, where a plain
            // C string would end.
            std::size_t length = 0;
            const char* s = lua_tolstring(L, index, &length);
            std::string text = "'";
            for (std::size_t i = 0; i < length; ++i) {
                // Without the unsigned cast a byte such as 0xff could be sign-extended and print
                // as ffffffff instead of ff.
                const auto c = static_cast<unsigned char>(s[i]);
                char cell[8];
                std::snprintf(cell, sizeof cell, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
                text += cell;
            }
            return text + "'";
        }
        case LUA_TTABLE: {
            std::vector<std::string> parts;
            // The sequence part is dumped first and in index order; string keys follow in a second
            // pass.
            const int length = static_cast<int>(lua_objlen(L, index));
            for (int k = 1; k <= length; ++k) {
                lua_rawgeti(L, index, k);
                parts.push_back(dump(L, lua_gettop(L)));
                lua_pop(L, 1);
            }
            std::vector<std::string> named;
            lua_pushnil(L);
            while (lua_next(L, index) != 0) {
                // The key type is tested before lua_tostring, which would convert a numeric key in
                // place and confuse the next lua_next call.
                if (lua_type(L, -2) == LUA_TSTRING)
                    named.push_back(std::string(lua_tostring(L, -2)) + "=" +
                                    dump(L, lua_gettop(L)));
                // Pops the value but leaves the key, which lua_next needs to find the following
                // entry.
                lua_pop(L, 1);
            }
            // lua_next promises no order, so the named entries are sorted to give a stable text.
            std::sort(named.begin(), named.end());
            parts.insert(parts.end(), named.begin(), named.end());
            std::string text = "{";
            for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "," : "") + parts[i];
            return text + "}";
        }
        default:
            if (const ByteBuffer* buffer = ByteBufferUserdata::To(L, index))
                return "buf(" + hexOf(buffer->CloneBytes()) + ")";
            return lua_typename(L, lua_type(L, index));
    }
}

// Called from Lua as serializeOne(tags, value): a script type error must unwind through it.
int serializeOne(lua_State* L) {
    // Static, so that no local buffer owns memory when a Lua error leaves this function. Reset()
    // drops what an earlier call wrote.
    static ByteBuffer buffer;
    buffer.Reset();
    std::size_t length = 0;
    const char* tags = luaL_checklstring(L, 1, &length);
    // The tag walk starts at the first tag, and the value is in stack slot 2, behind the tag
    // string.
    int index = 0;
    lua_pushinteger(L,
                    LuaRpcSerialize::SerializePack(L, tags[0], buffer, {tags, length}, index, 2));
    return 1;
}

class LuaRpcCodecTest : public ::testing::Test {
  protected:
    // The standard libraries are opened before protobuf.lua runs, and test expressions such as
    // string.rep need them too. Each test gets a new state, so changes to globals do not carry
    // over.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dofile(L, RPG_FIXTURES_DIR "/net/protobuf.lua"), 0) << lua_tostring(L, -1);
        lua_register(L, "serializeOne", serializeOne);
    }
    void TearDown() override { lua_close(L); }

    // Walks the top-level tags over the values of a Lua expression list, as a send does.
    Packed pack(const std::string& tags, const std::string& args) {
        const int top = lua_gettop(L);
        EXPECT_EQ(luaL_dostring(L, ("return " + args).c_str()), 0) << lua_tostring(L, -1);
        ByteBuffer buffer;
        int code = 0;
        // The first value sits just above the old top. For "t{i}i" the first call moves tag from 0
        // to the brace at 3, the loop steps on to 4, and the second value is read from the next
        // slot.
        for (int tag = 0, stack = top + 1; tag < static_cast<int>(tags.size()) && code == 0;
             ++tag) {
            const int before = buffer.WritePosition();
            // Decided before the call: a group leaves tag on its own closing brace.
            const bool takesValue = tags[tag] != '}';
            code = LuaRpcSerialize::SerializePack(L, tags[tag], buffer, tags, tag, stack);
            if (code != 0) {
                // A failing tag must leave the write position where it was, so a partly written
                // group is never left in the buffer.
                EXPECT_EQ(buffer.WritePosition(), before) << tags << ": partial write";
            }
            // A lone closing brace uses up no value: in "i}i" with 1 and 2, the second i still
            // reads the 2.
            if (takesValue) ++stack;
        }
        lua_settop(L, top);
        return {code, hexOf(buffer.CloneBytes())};
    }

    // The counterpart of pack(): groups move tag to their closing brace in the same way, and a
    // failing tag must leave the stack at the height it had before.
    Unpacked unpack(const std::string& tags, const std::string& bytes) {
        const int top = lua_gettop(L);
        ByteBuffer buffer(hex(bytes));
        int code = 0;
        for (int tag = 0; tag < static_cast<int>(tags.size()) && code == 0; ++tag) {
            const int before = lua_gettop(L);
            code = LuaRpcDeserialize::DeserializePack(L, tags[tag], buffer, tags, tag);
            if (code != 0) {
                EXPECT_EQ(lua_gettop(L), before) << tags << ": partial value pushed";
            }
        }
        std::string values;
        // Everything above the old top was pushed by the decoder, so one pass covers both complete
        // and interrupted runs.
        for (int i = top + 1; i <= lua_gettop(L); ++i)
            values += (values.empty() ? "" : " ") + dump(L, i);
        lua_settop(L, top);
        return {code, values};
    }

    void expectSent(std::span<const SendCase> cases) {
        for (const SendCase& c : cases) {
            const Packed packed = pack(c.tags, c.args);
            EXPECT_EQ(packed.code, 0) << c.tags << " " << c.args;
            EXPECT_EQ(packed.bytes, c.bytes) << c.tags << " " << c.args;
        }
    }

    lua_State* L = nullptr;
};

TEST_F(LuaRpcCodecTest, TagsTravelBothWays) {
    struct Case {
        const char* tags;
        const char* args;
        const char* bytes;
        const char* values;
    };
    // Numbers are little-endian. T and S carry a two-byte count or length, t and s a one-byte one.
    // A group with a single tag takes plain values, as in {5,6}; with several tags each element is
    // a table of its own. So "T{is}" with {{1,'x'}} gives count 01 00, number 01 00 00 00, length
    // 01 and byte 78.
    const Case cases[] = {
        {"iS", "7, 'ab'", "07 00 00 00 02 00 61 62", "7 'ab'"},
        {"t{i}", "{5, 6}", "02 05 00 00 00 06 00 00 00", "{5,6}"},
        {"t{i}", "{}", "00", "{}"},
        {"T{is}", "{{1, 'x'}}", "01 00 01 00 00 00 01 78", "{{1,'x'}}"},
        {"T{t{C}}", "{{1, 2}, {3}}", "02 00 02 01 02 01 03", "{{1,2},{3}}"},
        {"t{T{hs}b}", "{{{{-1, 'q'}}, true}}", "01 01 00 ff ff 01 71 01", "{{{{-1,'q'}},true}}"},
        {"t{i}i", "{5, 6}, 9", "02 05 00 00 00 06 00 00 00 09 00 00 00", "{5,6} 9"},
        {"T{is}sb", "{{1, 'x'}}, 'y', true", "01 00 01 00 00 00 01 78 01 79 01",
         "{{1,'x'}} 'y' true"},
        {"t{C}t{C}", "{1}, {2, 3}", "01 01 02 02 03", "{1} {2,3}"},
        {"b", "false", "00", "false"},
        {"Cc", "200, -2", "c8 fe", "200 -2"},
        {"Hh", "65535, -2", "ff ff fe ff", "65535 -2"},
        {"Ii", "4000000000, -5", "00 28 6b ee fb ff ff ff", "4000000000 -5"},
        {"Ll", "2^40, -3", "00 00 00 00 00 01 00 00 fd ff ff ff ff ff ff ff", "1099511627776 -3"},
        {"d", "1.5", "00 00 00 00 00 00 f8 3f", "1.5"},
        {"s", "'hi'", "02 68 69", "'hi'"},
        {"S", "'\\0\\255'", "02 00 00 ff", "'\\x00\\xff'"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const Packed packed = pack(c.tags, c.args);
        EXPECT_EQ(packed.code, 0) << c.tags;
        EXPECT_EQ(packed.bytes, c.bytes) << c.tags;
        const Unpacked unpacked = unpack(c.tags, c.bytes);
        EXPECT_EQ(unpacked.code, 0) << c.tags;
        EXPECT_EQ(unpacked.values, c.values) << c.tags;
    }
}

TEST_F(LuaRpcCodecTest, SendingOnlyTags) {
    // These do not come back as they went out: f, F and D are refused on receipt, B is sent as a
    // boolean but received as length-prefixed bytes, and the string '12' is converted to a number
    // under C.
    const SendCase cases[] = {
        {"B", "true", "01"},
        {"bB", "true, false", "01 00"},
        {"fF", "1.5, -2", "00 00 c0 3f 00 00 00 c0"},
        {"D", "0.25", "00 00 00 00 00 00 d0 3f"},
        {"C", "'12'", "0c"},
        {"i}i", "1, 2", "01 00 00 00 02 00 00 00"},
    };
    expectSent(cases);
}

TEST_F(LuaRpcCodecTest, NumbersTruncateAndSaturateAtTheirTarget) {
    const SendCase cases[] = {
        {"C", "300", "2c"},
        {"C", "-1", "ff"},
        {"C", "2.9", "02"},
        {"c", "-2.9", "fe"},
        {"H", "70000", "70 11"},
        {"I", "-1", "00 00 00 00"},
        {"I", "1e12", "ff ff ff ff"},
        {"i", "3e9", "ff ff ff 7f"},
        {"i", "-3e9", "00 00 00 80"},
        {"i", "0/0", "00 00 00 00"},
        {"L", "-5", "00 00 00 00 00 00 00 00"},
        {"L", "1e30", "ff ff ff ff ff ff ff ff"},
        {"l", "1e30", "ff ff ff ff ff ff ff 7f"},
        {"l", "-1e30", "00 00 00 00 00 00 00 80"},
        {"C", "1e30", "ff"},
    };
    expectSent(cases);
}

TEST_F(LuaRpcCodecTest, SendFailuresNameTheFailingTag) {
    struct Case {
        const char* tags;
        const char* args;
        int code;
    };
    // A malformed group or a row that is not a table is reported at the group's opening tag, but a
    // bad element at its own tag. Thus "T{is}" gives 1 for {5} and 4 for {{1}}, where the missing
    // value belongs to the s at index 3.
    const Case cases[] = {
        {"x", "1", 1},
        {"T{}", "{1}", 1},
        {"iT{D}", "1, {1}", 2},
        {"T", "{}", 1},
        {"i", "nil", 1},
        {"iS", "1, nil", 2},
        {"iS", "1", 2},
        {"ib", "1", 2},
        {"b", "1", 1},
        {"c", "'abc'", 1},
        {"T{is}", "{{1}}", 4},
        {"T{is}", "{5}", 1},
        {"it{i}", "1, {1, 'z'}", 4},
        {"T{i}", "nil", 1},
        {"P", "nil", 1},
        {"P", "{[1] = {}}", 1},
        {"P", "{Ping = 5}", 1},
        {"P", "{}", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pack(c.tags, c.args).code, c.code) << c.tags << " " << c.args;
}

TEST_F(LuaRpcCodecTest, CountsBeyondTheirWidthAreRefusedAndLogged) {
    struct Case {
        const char* tags;
        const char* args;
        int code;
    };
    // Wrapped in a function that is called at once, because pack() puts "return" in front and so
    // needs an expression.
    const char* bigTable =
        "(function() local t = {} for i = 1, 256 do t[i] = 1 end return t end)()";
    const Case cases[] = {
        {"S", "string.rep('x', 65536)", 1},
        {"is", "1, string.rep('x', 256)", 2},
        {"t{C}", bigTable, 1},
        {"P", "{Long = {size = 65536}}", 1},
    };
    for (const Case& c : cases) {
        // A new capture per case, so that exactly one log line can be required of each.
        LogCapture log;
        EXPECT_EQ(pack(c.tags, c.args).code, c.code) << c.tags;
        ASSERT_EQ(log.lines.size(), 1u) << c.tags;
        EXPECT_NE(log.lines[0].find("exceeds"), std::string::npos) << log.lines[0];
    }
    // The largest sizes that still fit: 255 for a one-byte length and 65535 for a two-byte one.
    const std::string fits = "string.rep('x', 255)";
    EXPECT_EQ(pack("s", fits).code, 0);
    EXPECT_EQ(pack("P", "{Long = {size = 65535}}").code, 0);
}

TEST_F(LuaRpcCodecTest, WrongValueKindsRaiseAScriptTypeError) {
    struct Case {
        const char* call;
        const char* message;
    };
    // These kinds raise a Lua error instead of returning a code. They go through serializeOne
    // because pack() calls the serializer outside a protected call, where an error would end in
    // Lua's panic handler.
    const Case cases[] = {
        {"serializeOne('S', 5)", "string or byte[]"},
        {"serializeOne('s', {})", "string or byte[]"},
        {"serializeOne('T{i}', 5)", "table expected"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(luaL_dostring(L, c.call), 0) << c.call;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find(c.message), std::string::npos)
            << lua_tostring(L, -1);
        // The failed chunk leaves its error message on the stack.
        lua_pop(L, 1);
    }
}

TEST_F(LuaRpcCodecTest, ReceiveFailuresNameTheFailingTag) {
    struct Case {
        const char* tags;
        const char* bytes;
        int code;
    };
    // Truncated input is reported at the tag that ran out of bytes, not at the element number.
    // "T{i}" announces three numbers but holds two, and the result is 3 because i is the third
    // character.
    const Case cases[] = {
        {"f", "00 00 80 3f", 1},
        {"F", "00 00 80 3f", 1},
        {"D", "00 00 00 00 00 00 f0 3f", 1},
        {"z", "00", 1},
        {"i", "01 00", 1},
        {"ib", "01 00 00 00", 2},
        {"T{i}", "03 00 01 00 00 00 02 00 00 00", 3},
        {"T{is}", "01 00 01 00 00 00 05 61", 4},
        {"S", "05 00 61 62", 1},
        {"s", "", 1},
        {"iT{}", "01 00 00 00 00 00", 2},
        {"P", "04 00", 1},
        {"P", "04 03 00 50 69", 1},
        {"B", "02 00 01", 1},
        {"t{i}", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unpack(c.tags, c.bytes).code, c.code) << c.tags << " " << c.bytes;
    }
}

TEST_F(LuaRpcCodecTest, ProtocolBufferValuesGoThroughTheScriptEncoder) {
    const Packed ping = pack("P", "{Ping = {value = 150}}");
    EXPECT_EQ(ping.code, 0);
    // One byte of name length, two bytes of body length, the name, then the body. In the body 150
    // is a protobuf varint: its low seven bits with the continuation bit give 96, and the
    // remaining 1 gives 01.
    EXPECT_EQ(ping.bytes, "04 03 00 50 69 6e 67 08 96 01");
    EXPECT_EQ(pack("ip", "1, {Empty = {}}").bytes, "01 00 00 00 05 00 00 45 6d 70 74 79");

    const Unpacked received = unpack("P", ping.bytes);
    EXPECT_EQ(received.code, 0);
    // Receiving does not decode the message: the script gets a table from the name to the raw body
    // bytes.
    EXPECT_EQ(received.values, "{Ping='\\x08\\x96\\x01'}");

    {
        LogCapture log;
        // An error raised by the script encoder is turned into the tag's failure code, with its
        // message logged once.
        EXPECT_EQ(pack("iP", "1, {Bad = {}}").code, 2);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("unknown message Bad"), std::string::npos) << log.lines[0];
    }
    // With the encoder's global gone, or present but empty, the tag fails with a code and raises
    // nothing.
    lua_pushnil(L);
    lua_setglobal(L, "protobuf");
    EXPECT_EQ(pack("P", "{Ping = {value = 1}}").code, 1);
    luaL_dostring(L, "protobuf = {}");
    EXPECT_EQ(pack("P", "{Ping = {value = 1}}").code, 1);
}

TEST_F(LuaRpcCodecTest, ReceivedBytesArePooledBuffersOwnedByTheScript) {
    EXPECT_EQ(unpack("B", "00 00").values, "buf()");
    EXPECT_EQ(unpack("Bb", "03 00 01 02 03 01").values, "buf(01 02 03) true");
    // Collects the buffers of the two calls above now; otherwise they could return to the pool
    // later and spoil the counts below.
    lua_gc(L, LUA_GCCOLLECT, 0);

    // Makes sure the pool holds at least one buffer, so that the receive can be seen taking it.
    ByteBufferPool::Put(std::make_unique<ByteBuffer>());
    const std::size_t pooled = ByteBufferPool::pool().Count();
    ByteBuffer wire(hex("03 00 01 02 03"));
    int tag = 0;
    ASSERT_EQ(LuaRpcDeserialize::DeserializePack(L, 'B', wire, "B", tag), 0);
    EXPECT_EQ(ByteBufferPool::pool().Count(), pooled - 1);

    // The script can send the buffer back as a string parameter.
    ByteBuffer out;
    tag = 0;
    ASSERT_EQ(LuaRpcSerialize::SerializePack(L, 'S', out, "S", tag, -1), 0);
    EXPECT_EQ(hexOf(out.CloneBytes()), "03 00 01 02 03");

    // Once the script drops its last reference, a full collection returns the buffer to the pool.
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(ByteBufferPool::pool().Count(), pooled);
}

TEST(LuaRpcUtilisTest, CheckTableParamValidatesGroups) {
    struct Case {
        const char* tags;
        int start;
        bool valid;
        int end;
        int count;
    };
    // On success index ends on the group's closing brace and count is the number of direct
    // elements. In "it{isT{ch}}" from index 1 that brace is at 10, and i, s and the nested group
    // count as three.
    const Case cases[] = {
        {"T{i}", 0, true, 3, 1},
        {"it{isT{ch}}", 1, true, 10, 3},
        {"T{bcdfhilpsBCHILPS}", 0, true, 18, 16},
        {"T{}", 0, false, 0, 0},
        {"T{D}", 0, false, 0, 0},
        {"T{F}", 0, false, 0, 0},
        {"T{i", 0, false, 0, 0},
        {"Ti}", 0, false, 0, 0},
        {"i{i}", 0, false, 0, 0},
        {"T{T{}}", 0, false, 0, 0},
        {"T{x}", 0, false, 0, 0},
        {"T", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int index = c.start;
        int count = 0;
        EXPECT_EQ(LuaRpcUtilis::CheckTableParam(c.tags, index, count), c.valid) << c.tags;
        if (!c.valid) continue;
        EXPECT_EQ(index, c.end) << c.tags;
        EXPECT_EQ(count, c.count) << c.tags;
    }
}

TEST(LuaRpcUtilisTest, EveryKindRoundTripsThroughItsHandlers) {
    // Both arrays are indexed by the kind, so they must follow the enum's order from eByte. The
    // values survive the trip exactly: 0.5 fits a float, and 9e15 is below 2^53, up to which a
    // double holds all integers.
    const double values[] = {200, -100, 60000, -30000, 4e9, -2e9, 0.5, 1e300, -9e15, 9e15};
    const int widths[] = {1, 1, 2, 2, 4, 4, 4, 8, 8, 8};
    for (int kind = eByte; kind <= eULong; ++kind) {
        const auto type = static_cast<ELuaPackType>(kind);
        ByteBuffer buffer;
        LuaRpcUtilis::Write(buffer, values[kind], type);
        EXPECT_EQ(buffer.WritePosition(), widths[kind]) << kind;
        EXPECT_EQ(LuaRpcUtilis::Size(type), widths[kind]) << kind;
        EXPECT_EQ(LuaRpcUtilis::Read(buffer, type), values[kind]) << kind;
    }
}

}  // namespace
