#pragma once

#include <cstdint>
#include <string>

// One function of a script protocol table.
class LuaRpcProtocol {
  public:
    LuaRpcProtocol(std::string name, std::string param)
        : Name(std::move(name)), ParamInfo(std::move(param)) {}

    // The registry reference of the resolved Lua function; -1 until resolved.
    std::int32_t FuncID() const { return m_nFuncId; }
    void FuncID(std::int32_t ref) { m_nFuncId = ref; }

    std::string Name;
    std::string ParamInfo;

  private:
    std::int32_t m_nFuncId = -1;
};
