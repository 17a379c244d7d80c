#include "resources/UrlManager.h"

namespace {

std::string joined(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    return path.append(folder).append("/").append(name);
}

}  // namespace

std::string UrlManager::GetAudioPath(std::string_view id) {
    return joined(FIX_AUDIO, id);
}

std::string UrlManager::GetImagesPath(std::string_view path) {
    return joined(FIX_IMAGES, path);
}
