#include "resources/QOR_AutoUpdateUtil.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PathValidator.h"

namespace {

bool failed(std::string_view why) {
    engine::Log::error(std::string("文件保存失败:").append(why));
    return false;
}

}  // namespace

bool QOR_AutoUpdateUtil::saveFileToLocale(const std::filesystem::path& root,
                                          std::string_view fileName, engine::ByteView bytes) {
    if (bytes.empty()) return false;
    if (root.empty()) return failed("no local root");
    // Roots are kept with their trailing '/', which the validator would read as one more level.
    auto folder = root.has_filename() ? root : root.parent_path();
    auto path = engine::PathValidator::resolve(folder, fileName);
    if (!path) return failed("refused name");
    std::string failure;
    if (!engine::AtomicFile::replace(*path, bytes, failure)) return failed(failure);
    return true;
}
