#pragma once

#include <cstdint>
#include <string_view>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

// Native functions registered straight into a script machine, beside the class binding: bit
// operations and the error handler as globals, data and clock services in "GlobalExport".
class Export2Lua {
  public:
    static constexpr const char* GLOBAL_NAME = "GlobalExport";

    static void Export(lua_State* L);
    // Without a table name the function becomes a global; else it goes into that global table,
    // made when the global is not a table. Leaves the stack empty.
    static void RegisterFunc(lua_State* L, lua_CFunction function, const char* name,
                             const char* tableName);
    static void GlobalExport(lua_State* L, lua_CFunction function, const char* name) {
        RegisterFunc(L, function, name, GLOBAL_NAME);
    }
};
