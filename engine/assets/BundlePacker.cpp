/*
 * Turns a folder tree into bundles, plain copies and one manifest bundle, stopping at the first
 * problem. packFolder scans the tree, has readSourceFolder load each bundle folder into memory,
 * and works out the full dependency lists before it writes anything. pack then checks each asset
 * and puts the signature word in front of a zip archive; packManifest goes through pack as well.
 * Failures travel back as an empty optional or false, with the text in `error` when the caller
 * gave one.
 */
#include "engine/assets/BundlePacker.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/Texture.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "engine/storage/ZipWriter.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Same file name as the index inside a packed bundle, but other content: this one lists
// dependencies and atlases, while pack() writes the one that lists the assets.
constexpr std::string_view kSourceIndex = "bundle.json";

template <typename T = Bytes>
std::optional<T> fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

// For functions that return bool; the empty optional from fail() is dropped and only its message
// is kept.
bool failed(std::string* error, std::string text) {
    fail(error, std::move(text));
    return false;
}

// The case of the extension does not matter: ".PNG" is looked up as ".png" and gives Texture. An
// unlisted or empty extension gives Text. No extension leads to SpriteAtlas, so atlases come only
// from the folder's index.
AssetKind kindOfExtension(std::string extension) {
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    static const std::map<std::string, AssetKind> kinds = {
        {".png", AssetKind::Texture},   {".jpg", AssetKind::Texture},
        {".jpeg", AssetKind::Texture},  {".webp", AssetKind::Texture},
        {".prefab", AssetKind::Prefab}, {".wav", AssetKind::AudioClip},
        {".ogg", AssetKind::AudioClip}, {".mp3", AssetKind::AudioClip},
        {".ttf", AssetKind::Font},      {".otf", AssetKind::Font},
        {".mat", AssetKind::Material},  {".shader", AssetKind::Shader},
        {".scene", AssetKind::Scene},
    };
    auto it = kinds.find(extension);
    return it == kinds.end() ? AssetKind::Text : it->second;
}

// Gives the reason an asset is refused, or nothing when it may be packed. The decoded result is
// thrown away; the bundle gets the source bytes as they are.
std::optional<std::string> checkItem(const BundleSource::Item& item) {
    std::string reason;
    switch (item.kind) {
        case AssetKind::Texture:
            if (!Texture::decode(item.data, item.name, &reason)) return reason;
            break;
        case AssetKind::SpriteAtlas: {
            auto texture = Texture::decode(item.data, item.name, &reason);
            // With no texture the sprites are not looked at, and `reason` still holds the
            // decoder's message.
            if (!texture || !SpriteAtlas::fromJson(item.name, texture, item.sprites, &reason))
                return reason;
            break;
        }
        // Only the JSON syntax is checked for these kinds, not what the tree describes.
        case AssetKind::Prefab:
        case AssetKind::Material:
        case AssetKind::Scene:
        case AssetKind::Manifest:
            if (!JsonReader::parse(asText(item.data), &reason)) return reason;
            break;
        default:
            break;
    }
    return std::nullopt;
}

// Dependencies of `name`, indirect ones first, each once; false on a cycle or an unknown name.
bool collectDependencies(const std::map<std::string, std::vector<std::string>>& direct,
                         const std::string& name, std::vector<std::string>& out,
                         std::set<std::string>& visiting, std::string* error) {
    // `visiting` holds the path from the starting bundle down to this one, so meeting a name again
    // means that it depends on itself.
    if (!visiting.insert(name).second) {
        if (error) *error = "dependency cycle through " + name;
        return false;
    }
    // at() needs a known name: packFolder starts from names in the map, and the check below covers
    // the recursion.
    for (const auto& dependency : direct.at(name)) {
        if (!direct.contains(dependency)) {
            if (error) *error = "bundle " + name + " depends on unknown bundle " + dependency;
            return false;
        }
        if (!collectDependencies(direct, dependency, out, visiting, error)) return false;
        // Added after its own dependencies, which gives the loading order. With A needing B and C,
        // and B needing C, the walk for A adds C, then B, and skips the second C: the list is C,
        // B.
        if (std::find(out.begin(), out.end(), dependency) == out.end()) out.push_back(dependency);
    }
    // Taken off the path again, so that a bundle reached along two branches is not mistaken for a
    // cycle.
    visiting.erase(name);
    return true;
}

bool writeBundle(const fs::path& output, const std::string& name, const Bytes& bytes,
                 std::string* error) {
    auto target = PathValidator::resolve(output, name);
    if (!target) return failed(error, "bad bundle name " + name);
    if (!AtomicFile::replace(*target, bytes))
        return failed(error, "cannot write " + target->string());
    return true;
}

}  // namespace

std::optional<Bytes> BundlePacker::pack(const BundleSource& source, std::string* error) {
    ZipWriter zip;
    Json assets = Json::array();
    for (std::size_t i = 0; i < source.assets.size(); ++i) {
        const auto& item = source.assets[i];
        if (auto problem = checkItem(item))
            return fail(error, "bundle " + source.name + ", asset " + item.name + ": " + *problem);
        // Files are numbered by position, the third asset being "assets/2", so asset names need
        // not be valid paths and two assets may share a name without their files colliding.
        std::string file = "assets/" + std::to_string(i);
        Json entry = {{"name", item.name}, {"kind", assetKindName(item.kind)}, {"file", file}};
        if (item.kind == AssetKind::SpriteAtlas) entry["sprites"] = item.sprites;
        assets.push_back(std::move(entry));
        zip.addFile(file, item.data);
    }
    Json index = {{"name", source.name}, {"dependencies", source.dependencies}, {"assets", assets}};
    zip.addFile(std::string(Bundle::kIndexName), index.dump(1));
    auto archive = zip.finish();
    if (!archive) return fail(error, "cannot build the archive of " + source.name);
    Bytes out(Bundle::kSignature.begin(), Bundle::kSignature.end());
    out.insert(out.end(), archive->begin(), archive->end());
    return out;
}

// The manifest becomes the only asset of an ordinary bundle without dependencies. The bundle is
// called `name`, but the asset inside has the fixed name kAssetName, so a reader can find it
// whatever the bundle is called.
std::optional<Bytes> BundlePacker::packManifest(const std::string& name,
                                                const BundleManifest& manifest,
                                                std::string* error) {
    auto text = manifest.toJson().dump(1);
    BundleSource source{name,
                        {},
                        {{std::string(BundleManifest::kAssetName),
                          AssetKind::Manifest,
                          Bytes(text.begin(), text.end()),
                          {}}}};
    return pack(source, error);
}

std::optional<BundleSource> BundlePacker::readSourceFolder(const fs::path& folder,
                                                           const std::string& name,
                                                           std::string* error) {
    auto indexText = FileSystem::readAllText(folder / kSourceIndex);
    if (!indexText)
        return fail<BundleSource>(error,
                                  "no " + std::string(kSourceIndex) + " in " + folder.string());
    std::string reason;
    auto index = JsonReader::parse(*indexText, &reason);
    if (!index || !index->is_object())
        return fail<BundleSource>(error, folder.string() + "/bundle.json: " + reason);

    BundleSource source;
    source.name = name;
    // value(), at() and get() throw when a key is missing or has the wrong type; the handler turns
    // that into the usual error return.
    try {
        source.dependencies = index->value("dependencies", std::vector<std::string>{});
        // Kept in a variable because items() only refers to the object, which has to outlive the
        // loop.
        const Json atlases = index->value("atlases", Json::object());
        for (const auto& [atlasName, atlas] : atlases.items()) {
            auto picture = PathValidator::resolve(folder, atlas.at("texture").get<std::string>());
            auto bytes = picture ? FileSystem::readAllBytes(*picture) : std::nullopt;
            if (!bytes)
                return fail<BundleSource>(error, "atlas " + atlasName + ": no texture file");
            source.assets.push_back(
                {atlasName, AssetKind::SpriteAtlas, std::move(*bytes), atlas.at("sprites")});
        }
    } catch (const Json::exception& e) {
        return fail<BundleSource>(error, folder.string() + "/bundle.json: " + e.what());
    }

    // A picture in this folder that an atlas uses is collected here too, so it is also packed as a
    // texture of its own.
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.is_directory())
            return fail<BundleSource>(error,
                                      "bundle folder " + folder.string() + " holds a sub-folder");
        if (item.path().filename() != kSourceIndex) files.push_back(item.path());
    }
    // Directory order is unspecified; sorting keeps the asset order, and with it the file numbers
    // in the archive, the same from build to build.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto bytes = FileSystem::readAllBytes(file);
        if (!bytes) return fail<BundleSource>(error, "cannot read " + file.string());
        source.assets.push_back({file.stem().string(),
                                 kindOfExtension(file.extension().string()),
                                 std::move(*bytes),
                                 {}});
    }
    return source;
}

bool BundlePacker::packFolder(const fs::path& source, const fs::path& output,
                              const std::string& platform, std::string* error) {
    std::vector<BundleSource> bundles;
    std::vector<fs::path> plainFiles;
    std::error_code ec;
    // The walk starts with the entries of `source`, not with `source` itself, so a "bundle.json"
    // directly in the root is copied as a plain file. An error ends the loop and is reported after
    // it.
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory() && FileSystem::isFile(it->path() / kSourceIndex)) {
            auto name = fs::relative(it->path(), source).generic_string();
            auto bundle = readSourceFolder(it->path(), name, error);
            if (!bundle) return false;
            bundles.push_back(std::move(*bundle));
            // Without this the walk would go on into the bundle folder and copy its files as plain
            // files too.
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            plainFiles.push_back(fs::relative(it->path(), source));
        }
    }
    if (ec) return failed(error, "cannot scan " + source.string() + ": " + ec.message());

    std::map<std::string, std::vector<std::string>> direct;
    for (const auto& bundle : bundles) direct[bundle.name] = bundle.dependencies;
    // Both would be written to the same path under `output`, and the manifest, written last, would
    // replace the bundle.
    if (direct.contains(platform))
        return failed(error, "a bundle is named like the manifest: " + platform);
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& bundle : bundles) {
        // A fresh path for each bundle; `direct` is complete by now, so bundles may depend on ones
        // found later in the scan.
        std::set<std::string> visiting;
        if (!collectDependencies(direct, bundle.name, all[bundle.name], visiting, error))
            return false;
    }

    for (const auto& file : plainFiles) {
        // The result in `ec` is overwritten by the copy, which fails itself when the folder is not
        // there.
        fs::create_directories((output / file).parent_path(), ec);
        fs::copy_file(source / file, output / file, fs::copy_options::overwrite_existing, ec);
        if (ec) return failed(error, "cannot copy " + file.string() + ": " + ec.message());
    }
    for (const auto& bundle : bundles) {
        auto bytes = pack(bundle, error);
        if (!bytes || !writeBundle(output, bundle.name, *bytes, error)) return false;
    }
    // Written last, so a new manifest appears only after all the bundles it lists have been
    // written.
    auto manifest = packManifest(platform, BundleManifest(all), error);
    return manifest && writeBundle(output, platform, *manifest, error);
}

}  // namespace engine
