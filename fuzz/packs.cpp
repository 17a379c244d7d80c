#include <string>
#include <vector>

#include "core/utility.h"
#include "data/QOR_ConfigManager.h"
#include "fuzz/FuzzInput.h"

// A configuration or script pack: the pack decoder, then the configuration store taking it as
// its main pack and every table it holds asked for once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::Bytes pack(data, data + size);
    fuzz::refusedCleanly([&] { utility::uncompressCustomPack(pack); });
    return fuzz::refusedCleanly([&] {
        QOR_ConfigManager::reset();
        QOR_ConfigManager::setPackRequest([](const std::string&, bool) {});
        QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
        store.init();
        store.packArrived(&pack);
        std::vector<std::string> names;
        for (const auto& [name, table] : store.objDic) names.push_back(name);
        for (const auto& name : names) store.getJsonTable(name);
    });
}
