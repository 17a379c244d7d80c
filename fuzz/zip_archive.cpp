#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "resources/ZipManager.h"

// A zip archive through the sliced unzip the loader uses, stepped frame by frame to its end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        ZipManager& zip = ZipManager::getInstance();
        auto bytes = std::make_shared<const engine::Bytes>(data, data + size);
        if (!zip.decompress(
                bytes, +[](const std::string&, const engine::Bytes&) {}))
            return;
        for (int frame = 0; frame < 100000 && zip.onEnterFrame() == 0; ++frame) {
        }
    });
}
