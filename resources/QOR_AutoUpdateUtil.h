#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VoidCallback.h"
#include "engine/core/Bytes.h"
#include "engine/scene/Ref.h"
#include "resources/AutoUpdateVo.h"

namespace engine {
class Component;
}
class UpdateApk;
class UpdateResourceToSD;

// The shared state of the start-of-game updater and the readers and writers of its small files
// (the local list "update.txt", the version lines and one-number version files). Main thread only.
class QOR_AutoUpdateUtil {
  public:
    static inline std::string APK_NAME = "Tervane";
    // The update scene's components, registered by each as it starts. The resource update is
    // reached by operation name ("ResourceVersionCompare", "continueLoadServerFile").
    static inline engine::Ref<engine::Component> autoUpdate;
    static inline engine::Ref<UpdateApk> updateApk;
    static inline engine::Ref<UpdateResourceToSD> updateResourceToSd;

    static inline std::int64_t inlayResourceVersion = -1;
    static inline std::int64_t localBeginVersion = 0;
    static inline std::int64_t versionLocal = -1;
    static inline std::int64_t versionResourceServer = -1;
    static inline std::int64_t versionProgramServer = -1;
    static inline std::string updateConfig;
    static inline bool isUpdating = false;
    static inline bool isIgnoreUpdateBgResource = true;
    // Set: the package unpack registers the package list but copies no file.
    static inline bool isIngoreZipResource = true;
    static inline bool isInitModelLoad = false;
    static inline bool isInitServerList = false;
    static inline bool isUpdatingBg = false;
    static inline bool isUpdatingBgOver = false;
    static inline bool isloadBgOverOnce = false;
    static inline bool isFirstEnterGameToPauseUpdateResource = false;
    static inline std::string loadBgOverOnceFile = "loadBgOverOnceFileaaa.txt";
    // The download step a reconnect retries; 2 is the server list.
    static inline std::int32_t loadFileIndex = 0;
    static inline std::int32_t loadServerUpdateCount = 2;

    // Local root + "update.txt".
    static const std::string& localeAllFile();
    static void createDirectory(const std::filesystem::path& path);
    static void createLocaleUpdateFile();
    // Fills the local list from the text of "update.txt" unless it already holds an entry;
    // three-field lines take localBeginVersion and the file is then written back.
    static void getAllLocaleFiles(std::string_view text);
    // Rewrites "update.txt" from the local list when it exists; false when the write failed.
    static bool saveAllFilesToLocale();
    // The local list as the text of "update.txt".
    static std::string localListText();
    static std::string getServerVersionPath();

    // Readers shared by every file list: the non-empty pieces of a text split at '\n', each
    // without a carriage return before its end; one line's fields split at ',' with '\' turned
    // into '/' and line breaks dropped; a decimal number (none for anything else).
    template <typename Fn>
    static void forEachLine(std::string_view text, Fn fn) {
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = std::min(text.find('\n', start), text.size());
            auto line = text.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (!line.empty()) fn(line);
            start = end + 1;
        }
    }
    // A list file's text as its bytes stand: the lists are UTF-8 without a byte-order mark, so
    // a name that begins with U+FEFF keeps it. None when the file cannot be read.
    static std::optional<std::string> readListFile(const std::filesystem::path& path);
    static std::vector<std::string> listFields(std::string_view line);
    static std::optional<std::int64_t> parseNumber(std::string_view text);

    // Version lines "A.B.C.D": each reader takes line 1 of a file's text.
    static std::string_view firstLine(std::string_view text);
    // D, or the whole line when it has no '.'; none when that is no number.
    static std::optional<std::int64_t> resourceVersion(std::string_view line);
    // A × 1000 + B when the line has at least minParts parts.
    static std::optional<std::int64_t> programVersion(std::string_view line, int minParts);
    // A.B.C, the text before the last '.'.
    static std::optional<std::string> packageVersion(std::string_view line);
    // "Tervane_A_B_C" when the line has three parts or more.
    static std::optional<std::string> installerName(std::string_view line);

    // A one-number file ("unPackageVersion.txt", "ProgrammeVersion.txt", "version.bytes"):
    // line 1 read by the given reader. None when the file is missing, empty or not a number.
    static std::optional<std::int64_t> readNumberFile(const std::filesystem::path& path);
    // Writes the number alone, replacing the file atomically; failures are logged.
    static bool writeNumberFile(const std::filesystem::path& path, std::int64_t value);

    // Writes a downloaded or copied file as root / fileName. The name comes from a file list or
    // a server, so it must pass the path validator; the file is replaced atomically, so a failed
    // write keeps the old copy. False when nothing was written (empty content, no root, a
    // refused name, a failed write; all but empty content are logged): the caller must then not
    // record the file as present.
    static bool saveFileToLocale(const std::filesystem::path& root, std::string_view fileName,
                                 engine::ByteView bytes);

    // The bytes are the file a list entry names: its size and md5 (hex, either case).
    static bool matchesEntry(const AutoUpdateVo& vo, engine::ByteView bytes);

    // The update road's box: one button captioned `title`, whose action is `action`.
    static void showReconnectBox(const std::string& content, const std::string& title,
                                 VoidCallback action);
    static void gotoLogin();
    static void networkConError(const std::string& title, const std::string& content);
    static void reConBack();
    static void onReconnect();
    static bool isErrorFile(std::string_view path);
    static engine::Bytes Decryption(engine::ByteView data);
    static void Log(const std::string& text);
    static bool Is64Bit() { return false; }
    static bool IsAppStore() { return false; }

    // Every field back to its start value (tests).
    static void reset();

  private:
    static inline std::string localeAllFile_;
};
