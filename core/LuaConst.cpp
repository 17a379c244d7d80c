/*
 * Builds the script folder paths by appending fixed subfolders to the engine's data or storage
 * folder; the folders are asked for on each call and neither created nor checked here.
 */
#include "core/LuaConst.h"

#include "engine/platform/Application.h"

std::string LuaConst::luaDir() {
    return engine::Application::dataFolder().string() + "/GameAssets/Lua";
}

std::string LuaConst::toluaDir() {
    return engine::Application::dataFolder().string() + "/GameAssets/ToLua/Lua";
}

std::string LuaConst::luaResDir() {
    return engine::Application::storageFolder().string() + "/" + osDir + "/Lua";
}

std::string LuaConst::zbsDir() {
    return luaResDir() + "/zbstudio/lualibs/mobdebug";
}
