#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ProtectedStore.h"
#include "fuzz/FuzzInput.h"

namespace {

// The protected store's key is made by a first save, as on a device.
void prepareStorage() {
    static const bool once = [] {
        engine::Application::setStorageFolder(fuzz::scratchFolder());
        engine::ProtectedStore::setString("token", "value");
        engine::ProtectedStore::save();
        return true;
    }();
    (void)once;
}

}  // namespace

// A damaged key-value store file or protected store file (by the first byte), read at start-up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareStorage();
    if (size == 0) return 0;
    return fuzz::refusedCleanly([&] {
        const auto body = fuzz::bytes(data + 1, size - 1);
        const auto folder = engine::Application::storageFolder();
        if (data[0] & 1) {
            engine::FileSystem::writeAllBytes(folder / engine::ProtectedStore::kFileName, body);
            engine::ProtectedStore::reload();
            engine::ProtectedStore::getString("token");
            return;
        }
        engine::FileSystem::writeAllBytes(folder / engine::KeyValueStore::kFileName, body);
        engine::KeyValueStore::reload();
        engine::KeyValueStore::getString("token");
        engine::KeyValueStore::getInt("count");
        engine::KeyValueStore::getFloat("volume");
    });
}
