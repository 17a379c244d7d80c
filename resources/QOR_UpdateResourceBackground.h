#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/AutoUpdateVo.h"
#include "resources/NameHash.h"
#include "resources/QOR_HttpHelper.h"

class LoadParam;
class LoadRequest;

// The level packs of an installation that does not hold every resource: the files of
// "update_later.bytes" that are missing here, fetched lowest level first, one at a time through
// the asset loader while the game runs. Paused and resumed as the game asks; progress and the
// finish go to the scripts. Once every file is present the server resource version is recorded
// in "loadBgResourceOver.txt", which lets the next start skip the work. Main thread only.
class QOR_UpdateResourceBackground {
  public:
    static constexpr int kListAttempts = 21;
    static constexpr int kLevels = 99;
    // The local list file is rewritten after this many finished files.
    static constexpr int kSaveStep = 50;
    static constexpr const char* kOwner = "AutoUpdate";
    static constexpr const char* kOverFile = "loadBgResourceOver.txt";
    static constexpr const char* kListFile = "update_later.bytes";
    static constexpr std::string_view kSampleFiles[] = {"maps/s10102/s10102_0_0.webp",
                                                        "maps/s10109/s10109_1_0.webp"};

    static void init();
    static void pauseToUpdate();
    static void onConfirmContinue2();
    static void onConfirmContinue();
    static void onConfirm();
    static void onCancel();
    static void continueToUpdate(bool isShowTip);
    static void refreshResourceInBg();
    static void beginUpdate();
    static void downLoadYet() {}
    static void onCancelContinue() {}

    static float currentProgress();
    static std::int64_t currentSize() { return _currentLoadSize / 1024; }
    static std::int64_t loaderSize() { return _loaderSize / 1024; }
    static std::int64_t totalSize() { return _totalLoadSize / 1024; }

    // The wanted entries of a level list, queued level by level from lv1 to lv99: files that
    // the local and package lists already hold with the same md5 are left out. Adds every
    // listed size to allResourceSize.
    static std::vector<AutoUpdateVo> wantedFiles(const std::vector<std::string>& lines,
                                                 std::int64_t version);

    static inline std::vector<std::string> updateConfig;
    static inline std::vector<AutoUpdateVo> currentUpdateList;
    static inline std::int32_t currentIndex = 0;
    static inline std::int32_t totalIndexs = -1;
    static inline std::vector<AutoUpdateVo> loadFinishList;
    static inline std::int64_t allResourceSize = 0;
    static inline std::int64_t _totalLoadSize = 0;
    static inline std::int64_t _currentLoadSize = 0;
    static inline std::int64_t _loaderSize = 0;
    static inline bool isLoadLocalOver = false;
    static inline bool isLoadServerOver = false;
    static inline bool load_file_init = false;
    static inline bool is2gCancel = false;
    static inline std::int32_t ErrorCount = 0;
    // Files of this queue that could not be fetched: the packs are not complete.
    static inline std::int32_t skippedCount = 0;
    // Failures per file, for onFileErrorAfterRetries only.
    static inline NameMap<std::int32_t> errorDic;
    static inline std::string loadOverSignPath;

    // Every field back to its start value (tests).
    static void reset();

    // Fetches one file straight into local storage (local root + its name) from its server
    // address, md5-named when "md5fn" is "1". The helper must outlive the transfer; null when
    // the name would leave the local root. Nothing in the client calls it.
    static std::unique_ptr<QOR_HttpHelper> DownAsset(const AutoUpdateVo& entry);
    // The other failure handler, which the loop does not use: a file is skipped only after more
    // than two failures of it.
    static void onFileErrorAfterRetries(LoadRequest& request);

  private:
    static void loadServerList();
    static void onServerList(LoadRequest& request, const std::any&);
    static void onServerListError(LoadRequest& request);
    static void loadLocalList();
    static void analyzeData();
    static void onFileLoaded(LoadRequest& request, const std::any& param);
    static void onFileError(LoadRequest& request);
    static void countFinished(const AutoUpdateVo& vo);
    static void finish();
    static void loadOver();
    static void writeOverMarker();
    static void writeOnceFile();
    static void saveLocalList();
    static void handBack();
    static std::string localPath(std::string_view name);
};
