#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/Bytes.h"

namespace engine {

class BundleLoadRequest;
class WebRequest;
class WorkerJob;
class ZipArchive;

// A bundle of our own format: the signature word, then a zip archive holding "bundle.json"
// (name, dependencies, assets with name, kind and file) and the assets' files.
class Bundle : public std::enable_shared_from_this<Bundle> {
  public:
    static constexpr std::string_view kSignature = "RBNDL";
    static constexpr std::string_view kIndexName = "bundle.json";

    struct Entry {
        std::string name;
        AssetKind kind;
        std::string file;
        Json sprites;  // atlases only
    };

    // Damaged, truncated or foreign data is refused: nullptr, a log line and the reason in `error`.
    static std::shared_ptr<Bundle> openFile(const std::filesystem::path& path,
                                            std::string* error = nullptr);
    static std::shared_ptr<Bundle> openMemory(Bytes data, std::string* error = nullptr);
    static std::shared_ptr<Bundle> openRequest(const WebRequest& request,
                                               std::string* error = nullptr);
    ~Bundle();

    const std::string& name() const { return name_; }
    const std::vector<std::string>& dependencies() const { return dependencies_; }
    const std::vector<Entry>& entries() const { return entries_; }
    bool contains(std::string_view name, AssetKind kind) const;
    bool hasScenes() const;
    bool isUnloaded() const;

    // Loaded once and kept; nullptr (logged) when missing, unloaded or undecodable.
    std::shared_ptr<Asset> load(std::string_view name, AssetKind kind);
    // The first asset of that name, whatever its kind.
    std::shared_ptr<Asset> load(std::string_view name);
    template <typename T>
    std::shared_ptr<T> load(std::string_view name, AssetKind kind) {
        return std::dynamic_pointer_cast<T>(load(name, kind));
    }
    // Every asset in index order; those that fail are left out (and logged).
    std::vector<std::shared_ptr<Asset>> loadAll();
    // The same on the engine's worker pool; poll the request's isDone().
    std::shared_ptr<BundleLoadRequest> loadAllAsync();

    // Drops the archive. With `destroyLoaded` the assets loaded from it are destroyed as well;
    // without, holders keep using them.
    void unload(bool destroyLoaded);
    // Every open bundle forgets the loaded assets that nobody else holds any more; a later load
    // decodes them again. Gives the number forgotten.
    static std::size_t unloadUnusedAssets();

  private:
    friend class BundleLoadRequest;
    Bundle() = default;
    bool readIndex(const Json& index, std::string* error);
    std::shared_ptr<Asset> loadEntry(const ZipArchive& archive, const Entry& entry);
    std::shared_ptr<const Bytes> data() const;

    std::string name_;
    std::vector<std::string> dependencies_;
    std::vector<Entry> entries_;
    mutable std::mutex lock_;
    std::shared_ptr<const Bytes> data_;
    std::unique_ptr<ZipArchive> archive_;
    std::map<std::pair<std::string, AssetKind>, std::shared_ptr<Asset>> loaded_;
};

// Loading all assets of a bundle on the engine's worker pool. Dropping the request cancels the
// load without waiting for it: the worker stops before the next asset.
class BundleLoadRequest {
  public:
    explicit BundleLoadRequest(std::shared_ptr<Bundle> bundle);
    ~BundleLoadRequest();
    BundleLoadRequest(const BundleLoadRequest&) = delete;
    BundleLoadRequest& operator=(const BundleLoadRequest&) = delete;

    bool isDone() const;
    // Blocks the caller (tests, synchronous loads); false when the time ran out first.
    bool waitForCompletion(double timeoutSeconds) const;
    // Empty until done.
    const std::vector<std::shared_ptr<Asset>>& assets() const;

  private:
    // What the worker fills in; it outlives a dropped request until the worker lets go.
    struct Load;

    std::shared_ptr<Load> load_;
    std::shared_ptr<WorkerJob> job_;
};

}  // namespace engine
