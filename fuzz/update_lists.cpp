#include <string>

#include "engine/codec/Strings.h"
#include "engine/platform/Application.h"
#include "fuzz/FuzzInput.h"
#include "resources/AutoUpdate.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/UpdateResourceToSD.h"

// The updater's downloaded and stored lists: the local list, the package list, the server list
// and the pending lines of a resume file, the level-pack list, version lines and number files,
// and the scrambled list form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    return fuzz::refusedCleanly([&] {
        engine::Application::setStorageFolder(fuzz::scratchFolder());
        QOR_AutoUpdateUtil::reset();
        QOR_AutoUpdateUtil::getAllLocaleFiles(text);
        QOR_AutoUpdateUtil::localListText();
        UpdateResourceToSD::packageListItems(text, 1);
        std::vector<std::string> lines;
        for (std::string_view line : engine::Strings::lines(text)) lines.emplace_back(line);
        AutoUpdate::compareList(lines, 1);
        QOR_UpdateResourceBackground::wantedFiles(lines, 1);
        QOR_UpdateResourceBackground::reset();
        const std::string_view line = QOR_AutoUpdateUtil::firstLine(text);
        QOR_AutoUpdateUtil::resourceVersion(line);
        QOR_AutoUpdateUtil::programVersion(line, 3);
        QOR_AutoUpdateUtil::packageVersion(line);
        QOR_AutoUpdateUtil::installerName(line);
        QOR_AutoUpdateUtil::parseNumber(line);
        QOR_AutoUpdateUtil::Decryption(fuzz::bytes(data, size));
    });
}
