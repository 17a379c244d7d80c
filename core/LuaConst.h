#pragma once

#include <string>

// Folder settings handed to the binding layer. The script file reader does not use them: it
// reads the script pack.
class LuaConst {
  public:
    static constexpr const char* osDir = "Android";
    static constexpr bool openLuaSocket = true;
    static constexpr bool openZbsDebugger = false;
    static constexpr bool openLuaDebugger = false;

    // The data folder + "/GameAssets/Lua".
    static std::string luaDir();
    // The binding layer's own scripts under the data folder.
    static std::string toluaDir();
    // "{storage}/{osDir}/Lua".
    static std::string luaResDir();
    // The remote debugger's folder under luaResDir.
    static std::string zbsDir();
};
