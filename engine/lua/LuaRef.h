#pragma once

#include <memory>

#include "engine/lua/LuaStateCore.h"

namespace engine {

// A script value kept alive for native code (a slot in the state's registry), released when the
// holder drops it. Once its state is closed it holds nothing.
class LuaRef {
  public:
    LuaRef() = default;
    // Takes the value on the top of the stack off the stack.
    LuaRef(std::shared_ptr<LuaStateCore> core);
    ~LuaRef();
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    bool empty() const { return core_ == nullptr; }
    bool stateOpen() const { return core_ && core_->lua; }
    // Pushes the value; false (nothing pushed) when the state is closed.
    bool push() const;
    // The value's address as the state sees it (tables, functions), for identity.
    const void* address() const { return address_; }
    const std::shared_ptr<LuaStateCore>& core() const { return core_; }

  private:
    void release();

    std::shared_ptr<LuaStateCore> core_;
    int ref_ = -1;
    const void* address_ = nullptr;
};

}  // namespace engine
