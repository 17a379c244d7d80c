#include <memory>

#include "engine/storage/FileSystem.h"
#include "fuzz/FuzzInput.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/SymbolReaderProvider.h"

// A symbol file for the fixture assembly, attached to every method body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<IlModule> module =
        IlModule::read(engine::FileSystem::readAllBytes(RPG_FUZZ_SYMBOLS_ASSEMBLY).value());
    return fuzz::refusedCleanly([&] {
        const SymbolReaderProvider provider;
        module->readSymbols(provider.getSymbolReader(*module, fuzz::bytes(data, size)));
    });
}
