/*
 * Opens asset bundles, which are a signature followed by a zip archive with a JSON index, and
 * decodes their assets on demand. Files and web requests both end in openMemory, which checks the
 * index and the listed files before anyone gets the bundle. Loads go through loadEntry, which
 * caches decoded assets by name and kind under the bundle's lock. A background load runs the same
 * path on a worker with its own archive. Unloading drops the archive, data and cache, after which
 * loads yield nothing.
 */
#include "engine/assets/Bundle.h"

#include <atomic>
#include <cstring>
#include <set>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/Texture.h"
#include "engine/core/AwaitFlag.h"
#include "engine/core/Log.h"
#include "engine/core/WorkerJob.h"
#include "engine/core/WorkerPool.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/ZipArchive.h"
#include "engine/web/WebRequest.h"

namespace engine {
namespace {

// Returns null so that callers can log, report and leave in one statement; error may be null.
std::shared_ptr<Bundle> refuse(std::string* error, const std::string& what) {
    Log::error("bundle refused: " + what);
    if (error) *error = what;
    return nullptr;
}

bool isStringList(const Json& list) {
    if (!list.is_array()) return false;
    for (const auto& item : list)
        if (!item.is_string()) return false;
    return true;
}

// A manifest gets its own type, built from the tree alone; the other kinds sent here keep the
// parsed tree under the entry's name.
std::shared_ptr<Asset> decodeJson(const Bundle::Entry& entry, const Bytes& bytes,
                                  std::string* error) {
    auto tree = JsonReader::parse(asText(bytes), error);
    if (!tree) return nullptr;
    if (entry.kind == AssetKind::Manifest) {
        auto manifest = BundleManifest::fromJson(*tree);
        if (!manifest && error) *error = "not a manifest";
        return manifest;
    }
    return std::make_shared<JsonAsset>(entry.name, entry.kind, std::move(*tree));
}

std::shared_ptr<Asset> decode(const Bundle::Entry& entry, Bytes bytes, std::string* error) {
    switch (entry.kind) {
        case AssetKind::Texture:
            return Texture::decode(bytes, entry.name, error);
        // An atlas file is the image itself; its sprite rectangles come from the index entry, so a
        // broken image fails before they are looked at.
        case AssetKind::SpriteAtlas: {
            auto texture = Texture::decode(bytes, entry.name, error);
            if (!texture) return nullptr;
            return SpriteAtlas::fromJson(entry.name, texture, entry.sprites, error);
        }
        case AssetKind::Prefab:
        case AssetKind::Material:
        case AssetKind::Scene:
        case AssetKind::Manifest:
            return decodeJson(entry, bytes, error);
        case AssetKind::Text:
        case AssetKind::AudioClip:
        case AssetKind::Font:
        case AssetKind::Shader:
            return std::make_shared<DataAsset>(entry.name, entry.kind, std::move(bytes));
    }
    return nullptr;
}

// The bundles open in the process, for unloadUnusedAssets.
struct OpenBundles {
    std::mutex lock;
    std::vector<std::weak_ptr<Bundle>> bundles;
};

OpenBundles& openBundles() {
    static OpenBundles open;
    return open;
}

}  // namespace

Bundle::~Bundle() = default;

// Drops cached assets that nobody outside the cache holds and returns how many went. The bundles
// stay open, so a dropped asset is decoded again when next loaded.
std::size_t Bundle::unloadUnusedAssets() {
    // Strong references keep the bundles alive after the list's lock is released, so that lock is
    // never held together with a bundle's own.
    std::vector<std::shared_ptr<Bundle>> live;
    {
        auto& open = openBundles();
        std::lock_guard lock(open.lock);
        std::erase_if(open.bundles, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : open.bundles)
            if (auto bundle = weak.lock()) live.push_back(std::move(bundle));
    }
    std::size_t forgotten = 0;
    for (const auto& bundle : live) {
        std::lock_guard lock(bundle->lock_);
        // A count of 1 is the cache's own reference. loadEntry hands out cached assets under the
        // same lock, so it cannot revive one between the test and the erase.
        forgotten += std::erase_if(bundle->loaded_,
                                   [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    return forgotten;
}

std::shared_ptr<Bundle> Bundle::openFile(const std::filesystem::path& path, std::string* error) {
    auto bytes = FileSystem::readAllBytes(path);
    if (!bytes) return refuse(error, "cannot read " + path.string());
    return openMemory(std::move(*bytes), error);
}

std::shared_ptr<Bundle> Bundle::openRequest(const WebRequest& request, std::string* error) {
    // Checked before the bytes are touched, as a running or failed request has no complete body to
    // open.
    if (!request.isDone()) return refuse(error, "request still running: " + request.url());
    if (request.hasError()) return refuse(error, request.url() + ": " + request.error());
    return openMemory(request.bytes(), error);
}

// Takes over the bytes and shares them with the archive. Each check returns before the bundle
// joins the open list, so a refused bundle is never seen by unloadUnusedAssets.
std::shared_ptr<Bundle> Bundle::openMemory(Bytes data, std::string* error) {
    if (data.size() < kSignature.size() ||
        std::memcmp(data.data(), kSignature.data(), kSignature.size()) != 0)
        return refuse(error, "no bundle signature");
    auto shared = std::make_shared<const Bytes>(std::move(data));
    std::string reason;
    // The zip data starts right after the signature, hence the offset.
    auto archive = ZipArchive::openMemory(shared, kSignature.size(), &reason);
    if (!archive) return refuse(error, "damaged or truncated archive: " + reason);
    auto indexBytes = archive->read(kIndexName);
    if (!indexBytes) return refuse(error, "no readable index");
    auto index = JsonReader::parse(asText(*indexBytes), &reason);
    if (!index) return refuse(error, "index is not JSON: " + reason);

    std::shared_ptr<Bundle> bundle(new Bundle());
    if (!bundle->readIndex(*index, &reason)) return refuse(error, reason);
    // Finding a missing file here refuses the whole bundle at once instead of failing on a later
    // load. Only presence is checked; a damaged file still shows up when it is read.
    for (const auto& entry : bundle->entries_)
        if (!archive->find(entry.file))
            return refuse(error, "missing file " + entry.file + " of " + entry.name);
    bundle->data_ = std::move(shared);
    bundle->archive_ = std::move(archive);
    auto& open = openBundles();
    std::lock_guard lock(open.lock);
    // Expired entries go here too, so the list stays as long as the open bundles.
    std::erase_if(open.bundles, [](const auto& weak) { return weak.expired(); });
    open.bundles.push_back(bundle);
    return bundle;
}

// Fills the name, dependencies and entries from the index. Dependencies may be absent, but a name
// and an asset list are required. error must not be null, since a failure writes through it;
// fields already filled then stay, and openMemory discards the bundle.
bool Bundle::readIndex(const Json& index, std::string* error) {
    auto fail = [&](std::string text) {
        *error = "bad index: " + std::move(text);
        return false;
    };
    if (!index.is_object()) return fail("not an object");
    auto name = index.find("name");
    if (name == index.end() || !name->is_string()) return fail("no name");
    name_ = name->get<std::string>();
    auto deps = index.find("dependencies");
    if (deps != index.end()) {
        if (!isStringList(*deps)) return fail("dependencies are not a list of names");
        dependencies_ = deps->get<std::vector<std::string>>();
    }
    auto assets = index.find("assets");
    if (assets == index.end() || !assets->is_array()) return fail("no asset list");
    std::set<std::pair<std::string, AssetKind>> seen;
    for (const auto& item : *assets) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("kind") || !item["kind"].is_string() || !item.contains("file") ||
            !item["file"].is_string())
            return fail("asset without name, kind or file: " + item.dump());
        auto kind = assetKindFromName(item["kind"].get<std::string>());
        if (!kind) return fail("unknown kind " + item["kind"].dump());
        Entry entry{item["name"].get<std::string>(), *kind, item["file"].get<std::string>(),
                    item.value("sprites", Json())};
        // The pair is the key: "hero" may be listed once as a texture and once as a prefab, but a
        // second texture "hero" refuses the index.
        if (!seen.emplace(entry.name, entry.kind).second)
            return fail("asset listed twice: " + entry.name);
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool Bundle::contains(std::string_view name, AssetKind kind) const {
    for (const auto& entry : entries_)
        if (entry.name == name && entry.kind == kind) return true;
    return false;
}

bool Bundle::hasScenes() const {
    for (const auto& entry : entries_)
        if (entry.kind == AssetKind::Scene) return true;
    return false;
}

// The archive doubles as the open flag: openMemory sets it before handing the bundle out and
// unload resets it.
bool Bundle::isUnloaded() const {
    std::lock_guard lock(lock_);
    return !archive_;
}

// Null once unloaded. A caller that already holds the pointer keeps the bytes alive past unload.
std::shared_ptr<const Bytes> Bundle::data() const {
    std::lock_guard lock(lock_);
    return data_;
}

// Returns the cached asset or decodes it from the archive given, which is the bundle's own for
// direct loads and the worker's for background ones. Reading and decoding happen outside the lock,
// so a slow asset does not hold up other users of the bundle.
std::shared_ptr<Asset> Bundle::loadEntry(const ZipArchive& archive, const Entry& entry) {
    auto key = std::make_pair(entry.name, entry.kind);
    {
        std::lock_guard lock(lock_);
        if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
    }
    auto bytes = archive.read(entry.file);
    std::string reason = "damaged file";
    auto asset = bytes ? decode(entry, std::move(*bytes), &reason) : nullptr;
    if (!asset) {
        Log::error("bundle " + name_ + ": cannot load " + entry.name + ": " + reason);
        return nullptr;
    }
    std::lock_guard lock(lock_);
    if (!archive_) return nullptr;  // unloaded meanwhile
    // Two threads may have decoded the same entry. emplace keeps the one stored first and both
    // callers get that, so a name and kind have one shared object while cached.
    return loaded_.emplace(key, asset).first->second;
}

// An unlisted asset gives null without a log entry, while an unloaded bundle or a failed decode is
// logged.
std::shared_ptr<Asset> Bundle::load(std::string_view name, AssetKind kind) {
    if (isUnloaded()) {
        Log::error("bundle " + name_ + " is unloaded: cannot load " + std::string(name));
        return nullptr;
    }
    for (const auto& entry : entries_)
        if (entry.name == name && entry.kind == kind) return loadEntry(*archive_, entry);
    return nullptr;
}

// With several kinds under one name, the first in index order wins.
std::shared_ptr<Asset> Bundle::load(std::string_view name) {
    for (const auto& entry : entries_)
        if (entry.name == name) return load(name, entry.kind);
    return nullptr;
}

std::vector<std::shared_ptr<Asset>> Bundle::loadAll() {
    std::vector<std::shared_ptr<Asset>> assets;
    if (isUnloaded()) return assets;
    // Entries that fail to load are logged and left out, so the result can be shorter than the
    // index.
    for (const auto& entry : entries_)
        if (auto asset = loadEntry(*archive_, entry)) assets.push_back(std::move(asset));
    return assets;
}

std::shared_ptr<BundleLoadRequest> Bundle::loadAllAsync() {
    return std::make_shared<BundleLoadRequest>(shared_from_this());
}

// With destroyLoaded, cached assets are marked dead for whoever still holds them; otherwise
// holders keep usable assets. The name and entries stay, so contains and hasScenes still answer
// afterwards.
void Bundle::unload(bool destroyLoaded) {
    std::lock_guard lock(lock_);
    if (destroyLoaded)
        for (auto& [key, asset] : loaded_) asset->destroy();
    loaded_.clear();
    archive_.reset();
    data_.reset();
}

// State shared by the request and its worker job, so it outlives whichever of the two goes first.
struct BundleLoadRequest::Load {
    std::shared_ptr<Bundle> bundle;
    // Written before done is set, read once it is.
    std::vector<std::shared_ptr<Asset>> assets;
    std::atomic<bool> done{false};

    void run(const WorkerJob& job) {
        // The worker reads through an archive of its own: libzip handles are not shared.
        auto data = bundle->data();
        auto archive = data ? ZipArchive::openMemory(data, Bundle::kSignature.size()) : nullptr;
        if (archive) {
            for (const auto& entry : bundle->entries()) {
                // Cancelling takes effect between entries: the asset being decoded is finished
                // first, and done is still set below.
                if (job.isCancelled()) break;
                if (auto asset = bundle->loadEntry(*archive, entry))
                    assets.push_back(std::move(asset));
            }
        }
        done.store(true, std::memory_order_release);
    }
};

BundleLoadRequest::BundleLoadRequest(std::shared_ptr<Bundle> bundle)
    : load_(std::make_shared<Load>()) {
    load_->bundle = std::move(bundle);
    // The job captures load_ rather than this, so the request may be destroyed while the worker
    // runs.
    job_ = WorkerPool::shared().submit([load = load_](const WorkerJob& job) { load->run(job); });
    if (job_) return;
    Log::error("bundle " + load_->bundle->name() + ": too many loads waiting");
    // No job will ever set the flag in this case, so it is set here; the request then reads as
    // done with no assets, and waiters do not hang.
    load_->done.store(true, std::memory_order_release);
}

// Only asks the worker to stop and does not wait for it.
BundleLoadRequest::~BundleLoadRequest() {
    if (job_) job_->cancel();
}

bool BundleLoadRequest::isDone() const {
    // Acquire pairs with the release store in run, so a caller that sees true also sees the
    // finished asset list.
    return load_->done.load(std::memory_order_acquire);
}

bool BundleLoadRequest::waitForCompletion(double timeoutSeconds) const {
    return awaitFlag(load_->done, timeoutSeconds);
}

const std::vector<std::shared_ptr<Asset>>& BundleLoadRequest::assets() const {
    static const std::vector<std::shared_ptr<Asset>> none;
    // The worker may still be appending, so until done the caller gets a shared empty list instead
    // of the growing one.
    return isDone() ? load_->assets : none;
}

}  // namespace engine
