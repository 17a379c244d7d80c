/*
 * Keeps the script files in one static map shared by all states and serves them to the engine
 * through ReadFile. Packs and patches go through unpack, which yields either a complete set of
 * files or nothing; only a complete set touches the map. Files not in the map are read from the
 * data folder, where a patch configuration can redirect those under "Config".
 */
#include "core/LuaState.h"

#include <luajit-2.1/lua.hpp>

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "core/utility.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "net/ByteBufferUserdata.h"
#include "resources/GameConfigParams.h"

namespace {

std::optional<LuaState::Files> unpack(const engine::Bytes* bytes) {
    try {
        // Missing bytes take the same road as a damaged pack: logged below, with no files
        // returned.
        if (!bytes) throw std::runtime_error("no bytes loaded");
        // Filled locally, so an error halfway through leaves no partial set behind.
        LuaState::Files files;
        for (auto& [name, data] : utility::uncompressCustomPack(*bytes))
            files[name] = std::string(engine::asText(data));
        return files;
    } catch (const std::exception& error) {
        engine::Log::error(std::string(error.what()) + "lua包解压失败");
        if (bytes) engine::Log::error("数据长度:" + std::to_string(bytes->size()));
        return std::nullopt;
    }
}

std::filesystem::path scriptFolder() {
    return engine::Application::dataFolder() / "GameAssets" / "Lua";
}

// The patch folder's copy of a file under a "Config" folder, when the launch configuration
// names a patch and the copy exists; checked like the name itself.
std::optional<std::filesystem::path> patchedPath(const std::string& name) {
    // The leading slash lets a name that starts with "Config/" match too; substr removes it again.
    std::string patched = "/" + name;
    const std::size_t at = patched.find("/Config/");
    if (at == std::string::npos || !GameConfigParams::hasParam("patchconfig")) return std::nullopt;
    // 8 is the length of "/Config/". With "patchconfig" set to "7", "data/Config/item.lua" becomes
    // "data/Config_7/item.lua"; only the first such folder in the name is replaced.
    patched.replace(at, 8, "/Config_" + GameConfigParams::getParam("patchconfig") + "/");
    auto path = engine::PathValidator::resolve(scriptFolder(), patched.substr(1));
    if (!path || !std::filesystem::is_regular_file(*path)) return std::nullopt;
    engine::Log::info("Patch配置文件:" + path->string());
    return path;
}

}  // namespace

LuaState::LuaState() : state_(std::make_unique<engine::LuaState>()) {
    state_->setFallbackReader([](const std::string& name) { return ReadFile(name); });
}

void LuaState::PushByteBuffer(lua_State* L, std::span<const std::uint8_t> bytes) {
    engine::LuaState::pushBytes(L, bytes);
}

std::optional<std::vector<std::uint8_t>> LuaState::CheckByteBuffer(lua_State* L, int index) {
    if (auto bytes = engine::LuaState::toBytes(L, index)) return bytes;
    if (const ByteBuffer* buffer = ByteBufferUserdata::To(L, index)) return buffer->CloneBytes();
    // Covers a missing argument as well as nil.
    if (lua_isnoneornil(L, index)) return std::nullopt;
    // Raises the error and does not come back; the return after it only completes the function.
    luaL_typerror(L, index, "string or byte[]");
    return std::nullopt;
}

void LuaState::OnLuaPackLoaded(const engine::Bytes* bytes, bool success, const std::any&) {
    if (!success) return;
    if (auto files = unpack(bytes)) m_luafiles = std::move(files);
}

void LuaState::OnLuaPatchLoaded(const engine::Bytes* bytes, bool success, const std::any&) {
    if (!success) {
        engine::Log::error("lua补丁读取失败");
        return;
    }
    std::optional<Files> patch = unpack(bytes);
    if (!patch) return;
    // Without an unpacked pack, the patch's entries become the only files in the map.
    if (!m_luafiles) m_luafiles.emplace();
    for (auto& [name, data] : *patch) {
        engine::Log::info("替换配置:" + name);
        (*m_luafiles)[name] = std::move(data);
    }
}

std::optional<std::string> LuaState::ReadFile(std::string_view name) {
    const std::string normalised = engine::LuaState::normaliseFileName(name);
    if (m_luafiles) {
        if (auto found = m_luafiles->find(normalised); found != m_luafiles->end())
            return found->second;
    }
    auto path = engine::PathValidator::resolve(scriptFolder(), normalised);
    // Tested before the patch folder is looked at, so a patched copy is used only when the plain
    // file exists too. A file found in the pack never gets this far.
    if (!path || !std::filesystem::is_regular_file(*path)) return std::nullopt;
    if (auto patched = patchedPath(normalised)) path = std::move(patched);
    return engine::FileSystem::readAllText(*path);
}
