#include "data/TextMgr.h"
#include "fuzz/FuzzInput.h"

// A downloaded language file, as the translation table reads it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        TextMgr::reloadUITranslation(fuzz::bytes(data, size));
        TextMgr::getUITranslation("1");
        TextMgr::reset();
    });
}
