/*
 * Provides the C functions that Lua scripts call and registers them as globals. Export goes
 * through the list, sending the helpers to RegisterFunc and the rest to GlobalExport. The
 * functions read their arguments from the Lua stack, leave their results on it and return the
 * count; a return of 0 reads as nil in a script. Numbers cross as doubles, so the shared readers
 * at the top decide what fractions, huge values and negative ones become.
 */
#include "core/Export2Lua.h"

#include <luajit-2.1/lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/GlobalVar.h"
#include "core/LuaState.h"
#include "data/DataManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaState.h"
#include "entities/AttributeType.h"
#include "entities/records/AnData.h"
#include "net/GameConnection.h"
#include "resources/GameConfigParams.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"

namespace {

// Takes the length from Lua, so embedded zero bytes survive. A number is converted to text in its
// stack slot; nil, a table or a missing argument gives an empty string.
std::string stringAt(lua_State* L, int index) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string(text, size) : std::string();
}

// A script number truncated toward zero; out of range (or not a number) reads as 0 rather
// than as undefined behaviour.
std::int64_t integerOf(lua_Number n) {
    // The bound lies just under 2^63, about 9.22e18, so that the cast below stays in range.
    if (!std::isfinite(n) || std::fabs(n) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(n);
}

// A script number taken as a 32-bit integer.
std::int32_t int32At(lua_State* L, int index) {
    // Keeps the low 32 bits: 4294967295 becomes -1. An argument that is no number raises a script
    // error.
    return static_cast<std::int32_t>(integerOf(luaL_checknumber(L, index)));
}

// The same, its bits read unsigned.
std::uint32_t bitsAt(lua_State* L, int index) {
    return static_cast<std::uint32_t>(int32At(L, index));
}

// Results go back as unsigned values, which a double holds exactly: BitNot(0) gives 4294967295,
// not -1.
int pushBits(lua_State* L, std::uint32_t bits) {
    lua_pushnumber(L, static_cast<lua_Number>(bits));
    return 1;
}

int BitAnd(lua_State* L) {
    return pushBits(L, bitsAt(L, 1) & bitsAt(L, 2));
}
int BitOr(lua_State* L) {
    return pushBits(L, bitsAt(L, 1) | bitsAt(L, 2));
}
int BitXor(lua_State* L) {
    return pushBits(L, bitsAt(L, 1) ^ bitsAt(L, 2));
}
int BitNot(lua_State* L) {
    return pushBits(L, ~bitsAt(L, 1));
}
int BitLShift(lua_State* L) {
    // The count is cut to 0-31, since a shift by 32 or more is undefined in C++: a count of 33
    // shifts by 1, so BitLShift(1, 33) is 2.
    return pushBits(L, bitsAt(L, 1) << (bitsAt(L, 2) & 31));
}
int BitRShift(lua_State* L) {
    // The bits are unsigned, so zeros come in from the left: BitRShift(-1, 28) is 15.
    return pushBits(L, bitsAt(L, 1) >> (bitsAt(L, 2) & 31));
}

int adb(lua_State*) {
    return 0;
}

int LuaErrorHandler(lua_State* L) {
    lua_settop(L, 1);
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushvalue(L, 1);
    // Level 2 leaves this handler out of the trace.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    const char* text = lua_tostring(L, -1);
    // traceback hands back an error value that is no string unchanged; for a table there is no
    // text, so its type name is logged.
    engine::Log::error(text ? text : luaL_typename(L, -1));
    return 1;
}

void pushCell(lua_State* L, const CSVLoader::Column& column, std::int32_t row) {
    using Type = CSVLoader::DataType;
    switch (column.Type) {
        case Type::Float:
            return lua_pushnumber(L, column.GetFloat(row));
        case Type::Integer8:
            return lua_pushnumber(L, column.GetInteger8(row));
        case Type::UInteger8:
            return lua_pushnumber(L, column.GetUInteger8(row));
        case Type::Integer16:
            return lua_pushnumber(L, column.GetInteger16(row));
        case Type::UInteger16:
            return lua_pushnumber(L, column.GetUInteger16(row));
        case Type::Integer32:
            return lua_pushnumber(L, column.GetInteger32(row));
        case Type::UInteger32:
            return lua_pushnumber(L, column.GetUInteger32(row));
        case Type::Integer64:
            // A double is exact up to 2^53: 9007199254740993 arrives as 9007199254740992.
            return lua_pushnumber(L, static_cast<lua_Number>(column.GetInteger64(row)));
        case Type::UInteger64:
            return lua_pushnumber(L, static_cast<lua_Number>(column.GetUInteger64(row)));
        case Type::String: {
            const std::string text = column.GetString(row);
            return lua_pushlstring(L, text.data(), text.size());
        }
        case Type::Boolean:
            return lua_pushboolean(L, column.GetBoolean(row));
    }
}

// Builds a table of rows, keyed by the named column or, without a key name, by row number from 1.
// An unknown table or key column gives no result. Rows with the same key overwrite each other, the
// last one staying.
int LoadCSV(lua_State* L) {
    if (!lua_isstring(L, 1)) return 0;
    const std::string keyName = lua_type(L, 2) == LUA_TSTRING ? stringAt(L, 2) : std::string();
    const auto loader = DataManager::Instance().GetLoader(stringAt(L, 1), false);
    if (!loader) return 0;
    lua_newtable(L);
    const std::int32_t rows = loader->RowCount();
    // Answered before the key name is checked, so data without rows yields an empty table even for
    // an unknown key.
    if (rows == 0) return 1;
    const std::int32_t keyColumn = keyName.empty() ? -1 : loader->GetColumnIndex(keyName);
    if (!keyName.empty() && keyColumn < 0) {
        lua_pop(L, 1);
        return 0;
    }
    for (std::int32_t r = 0; r < rows; ++r) {
        if (keyColumn >= 0) {
            pushCell(L, loader->columns[keyColumn], r);
        } else {
            lua_pushinteger(L, r + 1);
        }
        // The row's key stays on the stack beneath this table until lua_settable takes both.
        lua_newtable(L);
        for (std::int32_t c = 0; c < loader->ColumnCount(); ++c) {
            const CSVLoader::Column& column = loader->columns[c];
            if (c == keyColumn || column.Name.starts_with("//")) continue;
            pushCell(L, column, r);
            lua_setfield(L, -2, column.Name.c_str());
        }
        lua_settable(L, -3);
    }
    return 1;
}

int LoadFile(lua_State* L) {
    const auto bytes = LuaState::ReadFile(stringAt(L, 1));
    if (!bytes) return 0;
    lua_pushlstring(L, bytes->data(), bytes->size());
    return 1;
}

// The index is the second argument. A missing hero or an index outside 0 to kAttrCount - 1 gives
// 0; a fraction is cut first, so 3.7 reads attribute 3.
int GetAbilByIndex(lua_State* L) {
    const std::int64_t index = integerOf(luaL_checknumber(L, 2));
    double value = 0;
    // The game-sync state holds the hero's data before its entity exists.
    const auto actor = LogicCenter::Instance().getActorData(GlobalVar::roleId);
    if (actor && index >= 0 && index < static_cast<std::int64_t>(AnData::kAttrCount))
        value = actor->getAttrValue(static_cast<std::int32_t>(index));
    lua_pushnumber(L, value);
    return 1;
}

// Checks its argument and does nothing else: 3 passes, 3.5 raises a script error.
int TestAttack(lua_State* L) {
    const lua_Number n = luaL_checknumber(L, 1);
    if (n != std::floor(n)) luaL_argerror(L, 1, "integer expected");
    return 0;
}

int loadAttributeMap(lua_State* L, bool byName) {
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_newtable(L);
    for (const auto& [name, value] : attributeTypeMembers()) {
        const auto number = static_cast<lua_Number>(static_cast<std::int32_t>(value));
        if (byName) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushnumber(L, number);
        } else {
            lua_pushnumber(L, number);
            lua_pushlstring(L, name.data(), name.size());
        }
        lua_settable(L, -3);
    }
    // Takes the finished table off the stack; the name is left on top and becomes the result.
    lua_setglobal(L, lua_tostring(L, 1));
    return 1;
}

int LoadAttributeName2IdMap(lua_State* L) {
    return loadAttributeMap(L, true);
}

int LoadAttributeId2NameMap(lua_State* L) {
    return loadAttributeMap(L, false);
}

int GetCurScene(lua_State* L) {
    lua_pushnumber(L, GameWorld::GetCurSceneId());
    return 1;
}

int GetNpcList(lua_State* L) {
    const auto sceneId = static_cast<std::int32_t>(integerOf(lua_tonumber(L, 1)));
    const auto& protoIds = QOR_ConfigParser::getInstance().GetNpcSpwanOrder(sceneId);
    lua_createtable(L, static_cast<int>(protoIds.size()), 0);
    for (std::size_t i = 0; i < protoIds.size(); ++i) {
        lua_pushnumber(L, protoIds[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int GetConnId(lua_State* L) {
    lua_pushnumber(L, GameConnection::Instance().GetConnId());
    return 1;
}

int SetServerTime(lua_State* L) {
    const std::int32_t serverTime = int32At(L, 1);
    // Stored as server minus local time: server 1000 with local 990 gives 10. Widening first keeps
    // the subtraction in 64 bits.
    GlobalVar::ServerTimeDiff = static_cast<std::int64_t>(serverTime) - GlobalVar::localTime();
    return 0;
}

// The result is decimal text because a double cannot hold every 64-bit value: "0xFF" gives "255".
int ConvertUInt64String(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    std::string_view hex(text, size);
    if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The parse must use up the text: an empty string, a bare "0x", a stray character or a value
    // over 64 bits raises a script error.
    if (hex.empty() || error != std::errc() || end != hex.data() + hex.size())
        return luaL_argerror(L, 1, "hexadecimal text of at most 64 bits expected");
    lua_pushstring(L, std::to_string(value).c_str());
    return 1;
}

int GetGameConfigParam(lua_State* L) {
    const std::string key = stringAt(L, 1);
    // An unknown key gives an empty string, not nil.
    const std::string value =
        GameConfigParams::hasParam(key) ? GameConfigParams::getParam(key) : std::string();
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

}  // namespace

// Empties the whole stack on return, so a caller must keep nothing there. A global called
// tableName that is no table is replaced by a new one.
void Export2Lua::RegisterFunc(lua_State* L, lua_CFunction function, const char* name,
                              const char* tableName) {
    if (!tableName || !*tableName) {
        lua_pushcfunction(L, function);
        lua_setglobal(L, name);
        lua_settop(L, 0);
        return;
    }
    lua_getglobal(L, tableName);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, tableName);
    }
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_settop(L, 0);
}

void Export2Lua::Export(lua_State* L) {
    RegisterFunc(L, adb, "adb", nullptr);
    RegisterFunc(L, BitAnd, "BitAnd", nullptr);
    RegisterFunc(L, BitOr, "BitOr", nullptr);
    RegisterFunc(L, BitNot, "BitNot", nullptr);
    RegisterFunc(L, BitXor, "BitXor", nullptr);
    RegisterFunc(L, BitLShift, "BitLShift", nullptr);
    RegisterFunc(L, BitRShift, "BitRShift", nullptr);
    RegisterFunc(L, LuaErrorHandler, "LuaErrorHandler", nullptr);
    // These reach files and tables, which can throw; they raise no script error themselves.
    GlobalExport(L, engine::luaGuardedFunction<LoadCSV>, "LoadCSV");
    GlobalExport(L, engine::luaGuardedFunction<LoadFile>, "LoadFile");
    GlobalExport(L, GetAbilByIndex, "GetAbilByIndex");
    GlobalExport(L, TestAttack, "TestAttack");
    GlobalExport(L, LoadAttributeName2IdMap, "LoadAttributeName2IdMap");
    GlobalExport(L, LoadAttributeId2NameMap, "LoadAttributeId2NameMap");
    GlobalExport(L, GetCurScene, "GetCurScene");
    GlobalExport(L, engine::luaGuardedFunction<GetNpcList>, "GetNpcList");
    GlobalExport(L, GetConnId, "GetConnId");
    GlobalExport(L, SetServerTime, "SetServerTime");
    GlobalExport(L, ConvertUInt64String, "ConvertUInt64String");
    GlobalExport(L, engine::luaGuardedFunction<GetGameConfigParam>, "GetGameConfigParam");
}
