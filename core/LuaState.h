#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/lua/LuaState.h"

struct lua_State;

// The game's side of the script binding: one engine script state that reads every file
// through ReadFile, the script files of the script pack, and the byte conversions of the
// script codec. Main thread only.
class LuaState {
  public:
    using Files = std::unordered_map<std::string, std::string>;

    LuaState();

    engine::LuaState& engine() { return *state_; }
    lua_State* L() const { return state_->native(); }

    // Pushes the bytes as a Lua string holding exactly them.
    static void PushByteBuffer(lua_State* L, std::span<const std::uint8_t> bytes);
    // The bytes of the value at index: a string's raw bytes, a byte buffer object's written
    // bytes, nothing for nil; any other value raises a script type error.
    static std::optional<std::vector<std::uint8_t>> CheckByteBuffer(lua_State* L, int index);

    // The script pack's files by name as stored ("core.lua"); none until a pack was unpacked.
    // They outlive every state, so that the next start-up finds them until its pack arrives.
    static inline std::optional<Files> m_luafiles;

    // A pack replaces the files whole; a patch stores its entries over them. A pack that does
    // not unpack is logged and the files stay as they were.
    static void OnLuaPackLoaded(const engine::Bytes* bytes, bool success, const std::any& custom);
    static void OnLuaPatchLoaded(const engine::Bytes* bytes, bool success, const std::any& custom);

    // A script file: ".lua" appended to a name without extension, "//" read as "/"; the pack
    // first, then the data folder under "GameAssets/Lua/" (with the patch folder's copy of a
    // "/Config/" file when there is one). Names that leave the folder are refused.
    static std::optional<std::string> ReadFile(std::string_view name);

    // No script files (tests).
    static void reset() { m_luafiles.reset(); }

  private:
    std::unique_ptr<engine::LuaState> state_;
};
