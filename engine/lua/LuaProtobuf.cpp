/*
 * Encodes Lua tables to protocol-buffer bytes and back, driven by message descriptions that
 * scripts register at run time. The descriptions live in one Schema inside a userdata, which the
 * module functions share as their upvalue. Encoding walks the registered fields and reads the
 * matching table keys, while decoding walks the bytes and finds fields by number. A nested message
 * type is looked up by name when a value of it is met, so types can be registered in any order
 * before use. Failures are C++ exceptions, which decode turns into nil and a reason.
 */
#include "engine/lua/LuaProtobuf.h"

#include <luajit-2.1/lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/LuaState.h"

namespace {

enum class FieldType {
    Int32,
    Int64,
    UInt32,
    UInt64,
    SInt32,
    SInt64,
    Bool,
    Enum,
    Fixed32,
    SFixed32,
    Float,
    Fixed64,
    SFixed64,
    Double,
    String,
    Bytes,
    Message
};

const std::map<std::string_view, FieldType> kTypeNames = {
    {"int32", FieldType::Int32},       {"int64", FieldType::Int64},
    {"uint32", FieldType::UInt32},     {"uint64", FieldType::UInt64},
    {"sint32", FieldType::SInt32},     {"sint64", FieldType::SInt64},
    {"bool", FieldType::Bool},         {"enum", FieldType::Enum},
    {"fixed32", FieldType::Fixed32},   {"sfixed32", FieldType::SFixed32},
    {"float", FieldType::Float},       {"fixed64", FieldType::Fixed64},
    {"sfixed64", FieldType::SFixed64}, {"double", FieldType::Double},
    {"string", FieldType::String},     {"bytes", FieldType::Bytes},
    {"message", FieldType::Message},
};

// The numbers are those of the protobuf wire format and fill the low three bits of a field key.
// The group markers 3 and 4 have no entry, so Reader::skip throws on them.
enum WireType { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// One declared field, checked by fieldAt before it is stored. `message` holds a type name rather
// than a pointer, which lets a type contain itself or one registered later.
struct Field {
    std::string name;
    std::uint32_t number = 0;
    FieldType type = FieldType::Int32;
    bool repeated = false;
    bool packed = false;
    std::string message;
};

// The transparent comparison lets messageType search with a string_view without building a string
// first.
struct Schema {
    std::map<std::string, std::vector<Field>, std::less<>> messages;
};

// Bounds the recursion between the message and scalar functions. The outermost message has depth 0
// and a nested one met at depth 64 throws, so a table that contains itself is not followed without
// end.
constexpr int kMaxDepth = 64;

WireType wireOf(FieldType type) {
    switch (type) {
        case FieldType::Fixed32:
        case FieldType::SFixed32:
        case FieldType::Float:
            return kFixed32;
        case FieldType::Fixed64:
        case FieldType::SFixed64:
        case FieldType::Double:
            return kFixed64;
        case FieldType::String:
        case FieldType::Bytes:
        case FieldType::Message:
            return kLengthDelimited;
        // The remaining types, meaning the plain and zigzag integers, bool and enum, are varints.
        default:
            return kVarint;
    }
}

// Works only inside the closures made in luaopen_protobuf_c, which carry the schema as upvalue 1.
Schema& schemaOf(lua_State* L) {
    return *static_cast<Schema*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The length is passed along so that zero bytes inside binary data survive. lua_tolstring turns a
// number into a string in its stack slot; a value that is neither string nor number gives an empty
// string.
std::string stringAt(lua_State* L, int index) {
    std::size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    return data ? std::string(data, size) : std::string();
}

const std::vector<Field>& messageType(const Schema& schema, std::string_view name) {
    auto it = schema.messages.find(name);
    if (it == schema.messages.end())
        throw std::runtime_error("unknown message type '" + std::string(name) + "'");
    return it->second;
}

// Seven bits per byte, lowest group first, with the high bit set on each byte but the last. 300
// goes out as 0xAC 0x02: the low byte of 300 | 0x80 is 0xAC, and 300 >> 7 is 2.
void writeVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Copies the value in the machine's byte order, which equals the wire order on a little-endian
// machine. Reader::fixed makes the same assumption.
template <typename T>
void writeFixed(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Saturating conversions of a Lua number to the field's integer.
template <typename T>
T integerOf(double d) {
    // Converting NaN to an integer is undefined in C++, so it is given a value here.
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The comparison includes equality because the largest int64 rounds up to 2^63 as a double,
    // and casting 2^63 back would overflow. For int32, 3e9 becomes 2147483647 and -2.7 becomes -2;
    // for an unsigned type -5 becomes 0.
    if (d >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

void encodeMessage(lua_State* L, const Schema& schema, const std::vector<Field>& fields, int table,
                   std::string& out, int depth);

// Appends one value without its field key, which the caller writes when one is needed. Types are
// compared exactly, so a numeric string in an int32 field is refused rather than converted.
void encodeScalar(lua_State* L, const Schema& schema, const Field& f, int index, std::string& out,
                  int depth) {
    int type = lua_type(L, index);
    auto need = [&](int expected, const char* what) {
        if (type != expected)
            throw std::runtime_error(f.name + ": expected " + what + ", got " +
                                     lua_typename(L, type));
    };
    if (f.type == FieldType::Bool) {
        need(LUA_TBOOLEAN, "boolean");
        writeVarint(out, lua_toboolean(L, index) ? 1 : 0);
        return;
    }
    if (f.type == FieldType::String || f.type == FieldType::Bytes) {
        need(LUA_TSTRING, "string");
        std::string s = stringAt(L, index);
        writeVarint(out, s.size());
        out += s;
        return;
    }
    if (f.type == FieldType::Message) {
        need(LUA_TTABLE, "table");
        if (depth >= kMaxDepth) throw std::runtime_error(f.name + ": messages nested too deep");
        // The length goes before the body but is known only after encoding it, so the nested
        // message is built in a buffer of its own.
        std::string inner;
        encodeMessage(L, schema, messageType(schema, f.message), index, inner, depth + 1);
        writeVarint(out, inner.size());
        out += inner;
        return;
    }
    need(LUA_TNUMBER, "number");
    double d = lua_tonumber(L, index);
    switch (f.type) {
        case FieldType::Int32:
        case FieldType::Enum:
            // Widening through int64 extends the sign, as the format requires for negative int32
            // values. -1 therefore takes ten bytes: nine times 0xFF and then 0x01.
            writeVarint(out, static_cast<std::uint64_t>(
                                 static_cast<std::int64_t>(integerOf<std::int32_t>(d))));
            break;
        case FieldType::Int64:
            writeVarint(out, static_cast<std::uint64_t>(integerOf<std::int64_t>(d)));
            break;
        case FieldType::UInt32:
            writeVarint(out, integerOf<std::uint32_t>(d));
            break;
        case FieldType::UInt64:
            writeVarint(out, integerOf<std::uint64_t>(d));
            break;
        case FieldType::SInt32: {
            std::int32_t v = integerOf<std::int32_t>(d);
            // Zigzag keeps small magnitudes short: 0, -1, 1, -2 become 0, 1, 2, 3. For -2 the
            // shifted value is 0xFFFFFFFC and v >> 31 is all ones, so the xor leaves 3.
            writeVarint(out,
                        (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
            break;
        }
        case FieldType::SInt64: {
            std::int64_t v = integerOf<std::int64_t>(d);
            writeVarint(out,
                        (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
            break;
        }
        case FieldType::Fixed32:
            writeFixed(out, integerOf<std::uint32_t>(d));
            break;
        case FieldType::SFixed32:
            writeFixed(out, integerOf<std::int32_t>(d));
            break;
        case FieldType::Float:
            writeFixed(out, static_cast<float>(d));
            break;
        case FieldType::Fixed64:
            writeFixed(out, integerOf<std::uint64_t>(d));
            break;
        case FieldType::SFixed64:
            writeFixed(out, integerOf<std::int64_t>(d));
            break;
        case FieldType::Double:
            writeFixed(out, d);
            break;
        // Bool, the string types and Message have already returned above.
        default:
            break;
    }
}

// Fields go out in the order they were registered, and table keys that no field names are ignored.
// A nil field writes nothing, while 0, false and an empty string are written. `table` must be an
// absolute index, because values are pushed above it.
void encodeMessage(lua_State* L, const Schema& schema, const std::vector<Field>& fields, int table,
                   std::string& out, int depth) {
    for (const Field& f : fields) {
        lua_getfield(L, table, f.name.c_str());
        int value = lua_gettop(L);
        if (lua_isnil(L, value)) {
            lua_pop(L, 1);
            continue;
        }
        // The field number sits above the three wire-type bits: field 1 as a varint gives 0x08,
        // field 2 as a string gives 0x12.
        auto key = [&](WireType wire) { writeVarint(out, (std::uint64_t{f.number} << 3) | wire); };
        if (!f.repeated) {
            key(wireOf(f.type));
            encodeScalar(L, schema, f, value, out, depth);
        } else {
            if (!lua_istable(L, value)) throw std::runtime_error(f.name + ": expected a list");
            int count = static_cast<int>(lua_objlen(L, value));
            // Length-delimited values have no packed form, so the flag is ignored for strings,
            // bytes and messages and each element gets its own key.
            bool packed = f.packed && wireOf(f.type) != kLengthDelimited;
            std::string packedBytes;
            for (int i = 1; i <= count; ++i) {
                // A nil within the counted length fails the type check in encodeScalar, so a hole
                // in the list is an error and is not skipped.
                lua_rawgeti(L, value, i);
                if (packed) {
                    encodeScalar(L, schema, f, lua_gettop(L), packedBytes, depth);
                } else {
                    key(wireOf(f.type));
                    encodeScalar(L, schema, f, lua_gettop(L), out, depth);
                }
                lua_pop(L, 1);
            }
            // An empty list leaves no trace in the bytes, packed or not, and comes back from
            // decode as an absent field.
            if (packed && count > 0) {
                key(kLengthDelimited);
                writeVarint(out, packedBytes.size());
                out += packedBytes;
            }
        }
        lua_pop(L, 1);
    }
}

// A cursor over bytes it does not own: the buffer has to outlive the reader and the views it hands
// out. Reads check the remaining length before moving and throw when it is too short.
class Reader {
  public:
    Reader(const char* data, std::size_t size) : at_(data), end_(data + size) {}
    bool done() const { return at_ >= end_; }
    // Accepts up to ten bytes; of the tenth only the lowest bit still fits and the others are
    // shifted out. 0xAC 0x02 gives 0x2C | (2 << 7) = 300.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (done()) throw std::runtime_error("truncated varint");
            auto byte = static_cast<std::uint8_t>(*at_++);
            v |= std::uint64_t{byte & 0x7fu} << shift;
            if (!(byte & 0x80)) return v;
        }
        throw std::runtime_error("varint too long");
    }
    std::string_view bytes(std::size_t n) {
        // Comparing n with what is left, instead of at_ + n with end_, keeps a huge length from
        // the input from overflowing the pointer.
        if (static_cast<std::size_t>(end_ - at_) < n)
            throw std::runtime_error("length past the end");
        std::string_view out(at_, n);
        at_ += n;
        return out;
    }
    template <typename T>
    T fixed() {
        T v;
        // The bytes can start at any address, so they are copied rather than read through a cast
        // pointer.
        std::memcpy(&v, bytes(sizeof(T)).data(), sizeof(T));
        return v;
    }
    // Steps over the value of an undeclared field, so bytes from a sender with more fields still
    // decode.
    void skip(int wire) {
        switch (wire) {
            case kVarint:
                varint();
                break;
            case kFixed64:
                bytes(8);
                break;
            case kLengthDelimited:
                bytes(varint());
                break;
            case kFixed32:
                bytes(4);
                break;
            default:
                throw std::runtime_error("unsupported wire type " + std::to_string(wire));
        }
    }

  private:
    const char* at_;
    const char* end_;
};

void decodeMessage(lua_State* L, const Schema& schema, const std::vector<Field>& fields, Reader& in,
                   int depth);

// Pushes one value of the field's type.
void decodeScalar(lua_State* L, const Schema& schema, const Field& f, Reader& in, int depth) {
    switch (f.type) {
        case FieldType::Bool:
            lua_pushboolean(L, in.varint() != 0);
            return;
        case FieldType::Int32:
        case FieldType::Enum:
            // Keeping the low 32 bits undoes the sign extension made when encoding.
            lua_pushnumber(L, static_cast<std::int32_t>(in.varint()));
            return;
        case FieldType::Int64:
            lua_pushnumber(L, static_cast<double>(static_cast<std::int64_t>(in.varint())));
            return;
        case FieldType::UInt32:
            lua_pushnumber(L, static_cast<std::uint32_t>(in.varint()));
            return;
        case FieldType::UInt64:
            lua_pushnumber(L, static_cast<double>(in.varint()));
            return;
        case FieldType::SInt32:
        case FieldType::SInt64: {
            // Undoes the zigzag for both widths: the low bit selects xor with 0 or with all ones.
            // 3 gives 1 ^ -1 = -2.
            std::uint64_t v = in.varint();
            lua_pushnumber(L, static_cast<double>(static_cast<std::int64_t>(v >> 1) ^
                                                  -static_cast<std::int64_t>(v & 1)));
            return;
        }
        case FieldType::Fixed32:
            lua_pushnumber(L, in.fixed<std::uint32_t>());
            return;
        case FieldType::SFixed32:
            lua_pushnumber(L, in.fixed<std::int32_t>());
            return;
        case FieldType::Float:
            lua_pushnumber(L, in.fixed<float>());
            return;
        case FieldType::Fixed64:
            lua_pushnumber(L, static_cast<double>(in.fixed<std::uint64_t>()));
            return;
        case FieldType::SFixed64:
            lua_pushnumber(L, static_cast<double>(in.fixed<std::int64_t>()));
            return;
        case FieldType::Double:
            lua_pushnumber(L, in.fixed<double>());
            return;
        case FieldType::String:
        case FieldType::Bytes: {
            std::string_view s = in.bytes(in.varint());
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case FieldType::Message: {
            if (depth >= kMaxDepth) throw std::runtime_error(f.name + ": messages nested too deep");
            std::string_view s = in.bytes(in.varint());
            // A reader limited to the nested bytes makes the inner message end at its own length
            // instead of running into the fields that follow it.
            Reader inner(s.data(), s.size());
            decodeMessage(L, schema, messageType(schema, f.message), inner, depth + 1);
            return;
        }
    }
}

// Leaves one new table on the stack. Fields missing from the bytes stay nil, with no defaults
// filled in, and a non-repeated field that occurs twice keeps its last value.
void decodeMessage(lua_State* L, const Schema& schema, const std::vector<Field>& fields, Reader& in,
                   int depth) {
    lua_newtable(L);
    int table = lua_gettop(L);
    while (!in.done()) {
        std::uint64_t key = in.varint();
        auto number = static_cast<std::uint32_t>(key >> 3);
        int wire = static_cast<int>(key & 7);
        const Field* field = nullptr;
        // The scan does not stop at the first match, so of two fields registered with one number
        // the later is used.
        for (const Field& f : fields)
            if (f.number == number) field = &f;
        if (!field) {
            in.skip(wire);
            continue;
        }
        WireType expected = wireOf(field->type);
        // A repeated number is accepted packed or unpacked, whatever its `packed` flag says. For
        // repeated int32, wire type 2 means a packed run; for repeated string it is the normal
        // form of a single element.
        bool packedList =
            field->repeated && wire == kLengthDelimited && expected != kLengthDelimited;
        if (wire != expected && !packedList)
            throw std::runtime_error(field->name + ": wrong wire type " + std::to_string(wire));
        if (!field->repeated) {
            decodeScalar(L, schema, *field, in, depth);
            lua_setfield(L, table, field->name.c_str());
            continue;
        }
        // Elements of one list can arrive under several keys with other fields between them, so a
        // list already started is fetched and extended.
        lua_getfield(L, table, field->name.c_str());
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            // lua_setfield pops what it stores, so a second copy stays on the stack for appending.
            lua_pushvalue(L, -1);
            lua_setfield(L, table, field->name.c_str());
        }
        int list = lua_gettop(L);
        if (packedList) {
            std::string_view s = in.bytes(in.varint());
            Reader inner(s.data(), s.size());
            while (!inner.done()) {
                decodeScalar(L, schema, *field, inner, depth);
                lua_rawseti(L, list, static_cast<int>(lua_objlen(L, list)) + 1);
            }
        } else {
            decodeScalar(L, schema, *field, in, depth);
            lua_rawseti(L, list, static_cast<int>(lua_objlen(L, list)) + 1);
        }
        lua_pop(L, 1);
    }
}

// Reads one entry of the list given to register. `index` must be absolute, since six values are
// pushed above the entry and popped together once they have been copied.
Field fieldAt(lua_State* L, int index, const std::string& owner) {
    if (!lua_istable(L, index)) throw std::runtime_error(owner + ": each field is a table");
    Field f;
    lua_getfield(L, index, "name");
    f.name = stringAt(L, -1);
    lua_getfield(L, index, "number");
    // A missing or non-numeric value reads as 0, which the range check below rejects.
    double number = lua_tonumber(L, -1);
    lua_getfield(L, index, "type");
    std::string type = stringAt(L, -1);
    lua_getfield(L, index, "repeated");
    f.repeated = lua_toboolean(L, -1) != 0;
    lua_getfield(L, index, "packed");
    f.packed = lua_toboolean(L, -1) != 0;
    lua_getfield(L, index, "message");
    f.message = stringAt(L, -1);
    lua_pop(L, 6);
    if (f.name.empty()) throw std::runtime_error(owner + ": a field without a name");
    // 536870911 is 2^29 - 1, the highest field number protobuf allows; with the wire bits added
    // the key still fits 32 bits. The floor comparison refuses fractions such as 1.5, and NaN too,
    // as it differs from itself.
    if (number < 1 || number > 536870911 || number != std::floor(number))
        throw std::runtime_error(owner + "." + f.name + ": bad field number");
    f.number = static_cast<std::uint32_t>(number);
    auto it = kTypeNames.find(type);
    if (it == kTypeNames.end())
        throw std::runtime_error(owner + "." + f.name + ": unknown field type '" + type + "'");
    f.type = it->second;
    // Only the presence of a type name is checked here; whether that type exists shows when a
    // value is encoded or decoded.
    if (f.type == FieldType::Message && f.message.empty())
        throw std::runtime_error(owner + "." + f.name + ": a message field names its message type");
    return f;
}

int registerMessage(lua_State* L) {
    std::string name = stringAt(L, 1);
    if (name.empty() || !lua_istable(L, 2))
        throw std::runtime_error("protobuf_c.register(typeName, fields)");
    std::vector<Field> fields;
    int count = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, i);
        fields.push_back(fieldAt(L, lua_gettop(L), name));
        lua_pop(L, 1);
    }
    // Reached only when the whole list parsed, so a bad field leaves an earlier registration of
    // the name untouched. A repeated name replaces the old fields.
    schemaOf(L).messages[name] = std::move(fields);
    return 0;
}

int encode(lua_State* L) {
    std::string name = stringAt(L, 1);
    if (!lua_istable(L, 2)) throw std::runtime_error("protobuf_c.encode(typeName, message)");
    const Schema& schema = schemaOf(L);
    std::string out;
    // Adds the outer type name to the message and throws on, unlike decode, which returns its
    // failure.
    try {
        encodeMessage(L, schema, messageType(schema, name), 2, out, 0);
    } catch (const std::exception& e) {
        throw std::runtime_error("protobuf_c.encode " + name + ": " + e.what());
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int decode(lua_State* L) {
    std::string name = stringAt(L, 1);
    // This copy is what the readers' views point into, so it has to live until decoding ends. A
    // missing argument becomes an empty string, which decodes to an empty table for a registered
    // type.
    std::string bytes = stringAt(L, 2);
    int top = lua_gettop(L);
    try {
        const Schema& schema = schemaOf(L);
        Reader in(bytes.data(), bytes.size());
        decodeMessage(L, schema, messageType(schema, name), in, 0);
        return 1;
    } catch (const std::exception& e) {
        // An error deep in the input leaves half-built tables on the stack; they are dropped
        // before the two results are pushed.
        lua_settop(L, top);
        lua_pushnil(L);
        lua_pushstring(L, ("protobuf_c.decode " + name + ": " + e.what()).c_str());
        return 2;
    }
}

// Lua frees the userdata's memory but knows nothing of the C++ object in it, so the destructor
// runs from __gc.
int collectSchema(lua_State* L) {
    static_cast<Schema*>(lua_touserdata(L, 1))->~Schema();
    return 0;
}

}  // namespace

extern "C" int luaopen_protobuf_c(lua_State* L) {
    lua_newtable(L);
    // The object is built in memory that Lua owns; it lives until the closures holding it are
    // collected.
    new (lua_newuserdata(L, sizeof(Schema))) Schema();
    lua_newtable(L);
    lua_pushcfunction(L, collectSchema);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    const std::pair<const char*, lua_CFunction> functions[] = {
        {"register", engine::luaGuardedFunction<registerMessage>},
        {"encode", engine::luaGuardedFunction<encode>},
        {"decode", engine::luaGuardedFunction<decode>},
    };
    for (const auto& [name, function] : functions) {
        // The closure takes this copy as its upvalue and the original stays for the next round.
        // With the closure on top, the module table is at -3.
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -3, name);
    }
    lua_pop(L, 1);
    // Like the other C modules of the 5.1 family, also a global.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "protobuf_c");
    return 1;
}
