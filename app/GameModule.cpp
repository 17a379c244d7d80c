/*
 * Turns library bytes from memory into a loaded module and looks up component classes in it. The
 * bytes take a detour through a temporary file that is gone again before load() returns.
 */
#include "app/GameModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "core/SceneData.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"

namespace {

// A file name of its own for every load: the loader keeps a library loaded by path.
std::filesystem::path freshPath() {
    // The process id separates clients sharing the cache folder, and the atomic counter separates
    // loads within one process, as in "gamecode-4711-0.so" and "gamecode-4711-1.so".
    static std::atomic<int> serial{0};
    return engine::Application::temporaryCacheFolder() /
           ("gamecode-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".so");
}

}  // namespace

std::shared_ptr<GameModule> GameModule::load(engine::ByteView library, std::string* error) {
    auto path = freshPath();
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (!engine::FileSystem::writeAllBytes(path, library)) {
        *error = "cannot write " + path.string();
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here, where the reason can be reported, instead of
    // at their first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The mapping stays valid once the file is gone.
    std::filesystem::remove(path, ignored);
    if (!handle) {
        const char* reason = ::dlerror();
        *error = reason ? reason : "not a loadable module";
        return nullptr;
    }
    auto find = reinterpret_cast<FindClass>(::dlsym(handle, kEntry));
    if (!find) {
        *error = std::string("module without the entry ") + kEntry;
        ::dlclose(handle);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used.
    return std::shared_ptr<GameModule>(new GameModule(handle, find));
}

GameModule* GameModule::loaded() {
    return static_cast<GameModule*>(SceneData::assembly.get());
}

GameModule::~GameModule() {
    ::dlclose(handle_);
}

// Class pointers from the module are valid just while it stays loaded. The name is copied because
// the entry expects a terminated string, which a string_view does not promise.
const engine::ComponentClass* GameModule::findClass(std::string_view name) const {
    return find_(std::string(name).c_str());
}
