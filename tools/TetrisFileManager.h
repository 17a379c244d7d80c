#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/TetrisDup.h"

// The dungeon layout's files: the editor's JSON file, read back when the editor starts, and the
// Lua table written for the server and for the client.
class TetrisFileManager {
  public:
    static constexpr std::string_view kEditorFile =
        "/GameAssets/Config/lifelock_dup_editor_cfg.json";
    static constexpr std::string_view kServerLua =
        "/GameAssets/Lua/public/Config/lifelock_dup_cfg.lua";
    static constexpr std::string_view kClientLua =
        "/GameAssets/Lua/public/client/config/lifelock_dup_cfg.lua";

    // From the model's levels; false (logged) when the file could not be written.
    static bool SaveToClient();
    static bool SaveToServer();
    // No levels when the file is missing or cannot be read whole (logged).
    static std::vector<std::shared_ptr<TetrisDup>> LoadFromClient();

    static std::string editorText(const std::vector<std::shared_ptr<TetrisDup>>& levels);
    static std::string luaText(const std::vector<std::shared_ptr<TetrisDup>>& levels);
};
