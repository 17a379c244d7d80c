#include "engine/assets/Bundle.h"
#include "fuzz/FuzzInput.h"

// A bundle file: its table of entries, its manifest when it holds one, then every asset in it
// decoded (pictures, atlases, sounds, fonts, JSON, scenes and templates).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        auto bundle = engine::Bundle::openMemory(engine::Bytes(data, data + size));
        if (bundle) bundle->loadAll();
    });
}
