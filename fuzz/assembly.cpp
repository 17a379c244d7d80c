#include <vector>

#include "fuzz/FuzzInput.h"
#include "interp/metadata/IlModule.h"

// A hot-fix assembly: the image, the metadata and every method body, decoded and checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly(
        [&] { IlModule::read(std::vector<std::uint8_t>(data, data + size)); });
}
