#pragma once

#include <string>
#include <string_view>

#include "resources/AutoUpdateVo.h"
#include "resources/NameHash.h"
#include "resources/OrderedNameMap.h"
#include "resources/ResUpdateInfo.h"

// The file lists that decide which copy of a resource is used, each keyed by relative file
// name and enumerated in the order the names were first added. Main thread only.
class FileVersionManager {
  public:
    using FileList = OrderedNameMap<AutoUpdateVo>;

    // Every file of the installed package.
    static inline FileList allFilesInlayDic;
    // Every file present in local storage, with the version at which it was written.
    static inline FileList allFilesDic;
    // Every file of the background level packs.
    static inline FileList modelUpdateListDic;
    // Background files still to be fetched.
    static inline FileList modelUpdateDic;

    static FileVersionManager& Instance();

    static void addFileToInlayDic(const AutoUpdateVo& vo);
    static void addFileToLocalDic(const AutoUpdateVo& vo);
    // The list holds the file with the same md5 text.
    static bool isExistFileInInlay(const AutoUpdateVo& vo);
    static bool isExistFileInSd(const AutoUpdateVo& vo);

    // Files read straight from the desktop project's resource folder.
    void addNeedLoadFromLocalFile(std::string_view url);
    bool needLoadLocal(std::string_view url) const;
    bool allLocalRes = false;

    // Pack lists by file name (the package's, an old and a new update list), each with the md5
    // text of its pack; created empty, and nothing in the client fills them.
    struct PackList {
        NameMap<ResUpdateInfo> files;
        std::string packMd5;
    };
    PackList inlayPack;
    PackList oldUpdatePack;
    PackList newUpdatePack;

    // Empty lists and a fresh instance (tests).
    static void reset();

  private:
    NameSet localFiles_;
};
