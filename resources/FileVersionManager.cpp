/*
 * Keeps resource file lists by name and answers whether a list holds a file with a given md5 text,
 * or whether a url is to be read locally. The lists are static, while the local-file marks belong
 * to the single instance.
 */
#include "resources/FileVersionManager.h"

namespace {

bool holdsSameMd5(const FileVersionManager::FileList& list, const AutoUpdateVo& vo) {
    auto it = list.find(vo.file);
    return it != list.end() && it->second.md5 == vo.md5;
}

}  // namespace

FileVersionManager& FileVersionManager::Instance() {
    static FileVersionManager instance;
    return instance;
}

void FileVersionManager::addFileToInlayDic(const AutoUpdateVo& vo) {
    allFilesInlayDic.insert_or_assign(vo.file, vo);
}

void FileVersionManager::addFileToLocalDic(const AutoUpdateVo& vo) {
    allFilesDic.insert_or_assign(vo.file, vo);
}

bool FileVersionManager::isExistFileInInlay(const AutoUpdateVo& vo) {
    return holdsSameMd5(allFilesInlayDic, vo);
}

bool FileVersionManager::isExistFileInSd(const AutoUpdateVo& vo) {
    return holdsSameMd5(allFilesDic, vo);
}

void FileVersionManager::addNeedLoadFromLocalFile(std::string_view url) {
    localFiles_.emplace(url);
}

bool FileVersionManager::needLoadLocal(std::string_view url) const {
    return allLocalRes || localFiles_.contains(url);
}

void FileVersionManager::reset() {
    // The static lists are not part of the instance, so assigning a fresh one would leave them
    // filled.
    allFilesInlayDic.clear();
    allFilesDic.clear();
    modelUpdateListDic.clear();
    modelUpdateDic.clear();
    Instance() = FileVersionManager();
}
