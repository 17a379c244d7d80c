#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "engine/core/Bytes.h"

// The store of every design table by name, loaded once from the configuration pack and its
// optional patch pack. Tables stay as their bytes until first asked for. Main thread only.
class LoadRequest;

class QOR_ConfigManager {
  public:
    using Tree = std::shared_ptr<const engine::Json>;
    // The table's bytes as they came in the pack, or what they became on first use: the tree,
    // or the table's text as a JSON string when it does not parse.
    using Table = std::variant<engine::Bytes, Tree>;
    // Stands in for the asset loader's request of a pack file by its configuration path (tests);
    // isPatch tells which pack it is, so that the completion reaches packArrived and a failure
    // mainPackFailed or loadPatchFailed. Without one the asset loader is asked.
    using PackRequest = std::function<void(const std::string& path, bool isPatch)>;

    static constexpr std::string_view kMainPack = "config.bin";
    // Attempts at the main pack, each asked as soon as the one before failed, before the player
    // is asked.
    static constexpr std::int32_t kMainPackAttempts = 3;

    static QOR_ConfigManager& getInstance();
    // A fresh store (tests).
    static void reset();
    static void setPackRequest(PackRequest request);

    std::unordered_map<std::string, Table> objDic;
    bool inited = false;
    bool isInit = false;

    // Asks for the main pack once; later calls ask again only after the player was asked.
    void init();
    void initCreateRoleConfig() { init(); }
    // The table, or null when it is missing or holds null.
    Tree getJsonTable(const std::string& name);
    // Puts a tree in directly, over whatever the name held.
    void putTable(const std::string& name, engine::Json tree);

    // The loader's completion of the pack asked for last, with the loaded bytes (none when the
    // result held none).
    void packArrived(const engine::Bytes* bytes);
    // The main pack could not be loaded: asked again a few times; then "configLoadFailed" goes
    // out with the retry dialog, whose button calls retryMainPack (which does nothing unless the
    // player was asked).
    void mainPackFailed();
    void retryMainPack();
    void loadPatchFailed();

    // The older road of one file per table, which nothing starts: the loader is handed none of
    // its handlers, so OnFrame, pumped by the main-scene loader until the store is ready, finds
    // nothing to do. A gzip list names the tables; each arrives as its own file.
    void loadConfigComplete(LoadRequest& request, const std::any& customParam);
    // Asks for at most kTablesPerFrame named tables once the language key table is in.
    void OnFrame();
    void loadSingleConfigComplete(LoadRequest& request, const std::any& customParam);
    void loadLanConfigComplete(LoadRequest& request, const std::any& customParam);
    void loadErrorConfigComplete(LoadRequest& request, const std::any& customParam);
    // gzip streams to text and to bytes; throw std::runtime_error when damaged.
    static std::string unGZip(engine::ByteView bytes);
    static engine::Bytes unGZipByte(engine::ByteView bytes);
    // The bytes of the archive's last entry that has a file name; none without one.
    static std::optional<engine::Bytes> unZipByte(engine::ByteView bytes);
    // The url's last path element without ".data" and ".abc".
    static std::string getFileName(std::string_view url);

    static constexpr std::size_t kTablesPerFrame = 15;
    std::vector<std::string> _load_mpt_arr;
    std::vector<std::string> _loading_mpt_arr;
    std::int32_t fileCount = 0;
    std::int32_t loadCount = 0;
    bool isLangComplete = false;
    // Longest single parse in seconds and its table.
    float maxTime = 0;
    std::string maxFileName;
    std::string progressStr = "%d";
    // Tables parsed as soon as they arrive.
    static inline std::vector<std::string> uncompressList;

  private:
    // The asset loader's handlers: the borrowed result's bytes go to packArrived.
    void loadCustomComplete(LoadRequest& request, const std::any& customParam);
    void mainPackError(LoadRequest& request);
    void patchError(LoadRequest& request);
    void requestMainPack();
    // The one place that asks the asset loader for a pack (priority 2, raw bytes).
    void requestPack(const std::string& path, bool isPatch);
    void storePack(const engine::Bytes* bytes);
    // True when the patch was asked for; the store is not ready yet then.
    bool requestPatch();
    void becomeReady();
    // The loaded bytes of a completed request, borrowed and given back under "Config".
    static std::optional<engine::Bytes> loadedBytes(LoadRequest& request);
    void showTableProgress() const;

    bool _loadingPatch = false;
    std::int32_t mainPackAttempts_ = 0;
    bool askingPlayer_ = false;
};
