#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {
struct ComponentClass;
}

// A program module loaded at run time: a shared library that answers component classes by name
// through its entry "gamecode_findClass". The library is written to the cache folder, since the
// loader reads files, and unloaded with the last holder.
class GameModule {
  public:
    static constexpr const char* kEntry = "gamecode_findClass";
    using FindClass = const engine::ComponentClass* (*)(const char* name);

    // Null, with the reason in `error`, when the bytes do not load as a module with the entry.
    static std::shared_ptr<GameModule> load(engine::ByteView library, std::string* error);
    // The module kept in SceneData::assembly, or null.
    static GameModule* loaded();

    ~GameModule();
    GameModule(const GameModule&) = delete;
    GameModule& operator=(const GameModule&) = delete;

    const engine::ComponentClass* findClass(std::string_view name) const;

  private:
    GameModule(void* handle, FindClass find) : handle_(handle), find_(find) {}

    void* handle_;
    FindClass find_;
};
