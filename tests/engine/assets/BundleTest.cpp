/*
 * Checks asset bundles from packing to unloading. Most tests describe a bundle in memory, pack it
 * and open the bytes again, then load assets by name and kind; others build archives by hand or
 * pack a whole folder. Damaged input must be refused with an error text. The later tests settle
 * who keeps a loaded asset alive: the bundle, the caller or a pending request. Tests that provoke
 * errors switch the log echo off and must switch it on again, as the setting is shared.
 */
#include "engine/assets/Bundle.h"

#include <gtest/gtest.h>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/ZipWriter.h"
#include "engine/web/WebRequest.h"
#include "support/BusyWorkers.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using engine::AssetKind;
using engine::Bundle;
using engine::Bytes;

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Both sides must be at least 2, since the marked pixel is at (1, 1). That pixel lets a test
// recognise the picture after a round trip.
Bytes picture(int width, int height) {
    engine::Texture texture(width, height);
    texture.setPixel(1, 1, {9, 8, 7, 255});
    return texture.encodeToPng();
}

// One asset of every kind.
engine::BundleSource everyKind() {
    engine::BundleSource source;
    source.name = "ui/common";
    source.dependencies = {"shaders", "fonts"};
    // The 4 by 2 sprite lies inside the 8 by 4 picture, as the packer demands. The first border
    // number is the left one.
    auto sprites = engine::Json::parse(
        R"([{"name":"btn","x":0,"y":0,"width":4,"height":2,"border":[1,0,1,0]}])");
    // Two assets share the name "grey" and differ in kind, so an asset is identified by name and
    // kind together. The order matters too: the async test expects the logo at index 1.
    source.assets = {
        {"notes", AssetKind::Text, bytesOf("hello bundle"), {}},
        {"logo", AssetKind::Texture, picture(4, 4), {}},
        {"atlas", AssetKind::SpriteAtlas, picture(8, 4), sprites},
        {"panel",
         AssetKind::Prefab,
         bytesOf(R"({"name":"panel","components":[{"class":"Image"}]})"),
         {}},
        {"click", AssetKind::AudioClip, bytesOf("RIFFfakewave"), {}},
        {"main", AssetKind::Font, bytesOf("fontbytes"), {}},
        {"grey", AssetKind::Material, bytesOf(R"({"shader":"ui/grey"})"), {}},
        {"grey", AssetKind::Shader, bytesOf("void main(){}"), {}},
        {"login", AssetKind::Scene, bytesOf(R"({"objects":[]})"), {}},
    };
    return source;
}

std::shared_ptr<Bundle> openPacked(const engine::BundleSource& source) {
    auto bytes = engine::BundlePacker::pack(source);
    // This check does not end the function, so the return below must handle a failed pack itself
    // and give null.
    EXPECT_TRUE(bytes);
    return bytes ? Bundle::openMemory(*bytes) : nullptr;
}

TEST(BundleTest, RoundTripThroughThePackerWithEveryKind) {
    auto bundle = openPacked(everyKind());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "ui/common");
    EXPECT_EQ(bundle->dependencies(), (std::vector<std::string>{"shaders", "fonts"}));
    EXPECT_EQ(bundle->entries().size(), 9u);
    // The "login" scene is what makes this true.
    EXPECT_TRUE(bundle->hasScenes());

    EXPECT_EQ(bundle->load<engine::DataAsset>("notes", AssetKind::Text)->text(), "hello bundle");
    auto logo = bundle->load<engine::Texture>("logo", AssetKind::Texture);
    ASSERT_TRUE(logo);
    // PNG loses nothing, so the marked pixel must come back with its exact values.
    EXPECT_EQ(logo->getPixel(1, 1), (engine::Color32{9, 8, 7, 255}));
    auto atlas = bundle->load<engine::SpriteAtlas>("atlas", AssetKind::SpriteAtlas);
    ASSERT_TRUE(atlas && atlas->find("btn"));
    EXPECT_EQ(atlas->find("btn")->borderLeft, 1);
    // The sprite points at the atlas's own texture, not at a copy.
    EXPECT_EQ(atlas->find("btn")->texture, atlas->texture());
    EXPECT_EQ(bundle->load<engine::JsonAsset>("panel", AssetKind::Prefab)
                  ->tree()["components"][0]["class"],
              "Image");
    EXPECT_EQ(bundle->load<engine::DataAsset>("click", AssetKind::AudioClip)->text(),
              "RIFFfakewave");
    EXPECT_EQ(bundle->load<engine::DataAsset>("main", AssetKind::Font)->text(), "fontbytes");
    // The kind picks between the two assets named "grey": this one gives the material's JSON, the
    // shader below its source text.
    EXPECT_EQ(bundle->load<engine::JsonAsset>("grey", AssetKind::Material)->tree()["shader"],
              "ui/grey");
    EXPECT_EQ(bundle->load<engine::DataAsset>("grey", AssetKind::Shader)->text(), "void main(){}");
    EXPECT_TRUE(bundle->load<engine::JsonAsset>("login", AssetKind::Scene));

    // Same asset twice is the same object; wrong kind or name is nothing.
    EXPECT_EQ(bundle->load("logo", AssetKind::Texture), logo);
    EXPECT_FALSE(bundle->load("logo", AssetKind::Font));
    EXPECT_FALSE(bundle->load("nothing"));
    EXPECT_EQ(bundle->loadAll().size(), 9u);
}

TEST(BundleTest, DamagedOrForeignBundlesAreRefused) {
    engine::Log::setEcho(false);
    // The damaged variants start from a bundle that packs correctly, so the damage alone explains
    // a refusal.
    auto good = *engine::BundlePacker::pack(everyKind());
    Bytes wrongSignature = good;
    wrongSignature[0] = 'X';
    // A zip archive keeps its directory and end record at the back, so even one missing byte there
    // must be noticed, just like a third of the file.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"signature only", bytesOf(Bundle::kSignature)},
        {"truncated", Bytes(good.begin(), good.begin() + good.size() * 2 / 3)},
        {"cut at the end", Bytes(good.begin(), good.end() - 1)},
        {"wrong signature", wrongSignature},
    };
    for (const auto& [name, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(Bundle::openMemory(bytes, &error)) << name;
        // Returning null is not enough; the caller must also get a reason.
        EXPECT_FALSE(error.empty()) << name;
    }
    engine::Log::setEcho(true);
}

// A bundle written by hand, so that its index can disagree with its archive.
Bytes handMadeBundle(const std::string& index, const std::vector<std::string>& files) {
    engine::ZipWriter zip;
    zip.addFile(std::string(Bundle::kIndexName), std::string_view(index));
    for (const auto& file : files) zip.addFile(file, std::string_view("contents"));
    // A bundle is the signature followed directly by a zip archive that holds the index and the
    // asset files.
    Bytes bytes = bytesOf(Bundle::kSignature);
    auto archive = zip.finish();
    // If the archive cannot be finished, the signature alone is returned, which does not open as a
    // bundle.
    if (archive) bytes.insert(bytes.end(), archive->begin(), archive->end());
    return bytes;
}

TEST(BundleTest, IndexNamingAFileMissingFromTheArchiveIsRefused) {
    const std::string index = R"({"name":"b","assets":[
        {"name":"first","kind":"text","file":"first.txt"},
        {"name":"second","kind":"text","file":"second.txt"}]})";
    // The same index opens when both files are present, so the refusals below come from the
    // missing files and not from the index.
    ASSERT_TRUE(Bundle::openMemory(handMadeBundle(index, {"first.txt", "second.txt"})));

    engine::Log::setEcho(false);
    // The three lists lack the second file, the first file and both, so the check cannot stop at
    // the first asset.
    for (const auto& present :
         {std::vector<std::string>{"first.txt"}, std::vector<std::string>{"second.txt"},
          std::vector<std::string>{"other.txt"}}) {
        std::string error;
        EXPECT_FALSE(Bundle::openMemory(handMadeBundle(index, present), &error)) << present[0];
        EXPECT_NE(error.find("missing file"), std::string::npos) << present[0] << ": " << error;
    }
    engine::Log::setEcho(true);
}

TEST(BundleTest, PackerRefusesBadSources) {
    struct Case {
        const char* name;
        engine::BundleSource::Item item;
    };
    // The sprite starts at 3 and is 4 wide, so it ends at 7, beyond the 4 pixel wide texture.
    auto outside = engine::Json::parse(R"([{"name":"x","x":3,"y":0,"width":4,"height":4}])");
    const std::vector<Case> cases = {
        {"broken picture", {"p", AssetKind::Texture, bytesOf("not a png"), {}}},
        {"sprite outside texture", {"a", AssetKind::SpriteAtlas, picture(4, 4), outside}},
        {"prefab not json", {"f", AssetKind::Prefab, bytesOf("{"), {}}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::BundlePacker::pack({"b", {}, {c.item}}, &error)) << c.name;
        // The message must contain the asset's name, so that whoever packs a large folder can find
        // the broken one.
        EXPECT_NE(error.find(c.item.name), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BundleTest, AsyncLoadAllAndUnload) {
    auto bundle = openPacked(everyKind());
    auto request = bundle->loadAllAsync();
    while (!request->isDone()) std::this_thread::yield();
    ASSERT_EQ(request->assets().size(), 9u);
    auto logo = bundle->load("logo", AssetKind::Texture);
    // Finished assets stand in the order of the source, and a later direct load returns the same
    // object that the request produced.
    EXPECT_EQ(logo, request->assets()[1]);

    // Passing false closes the bundle but leaves assets already handed out usable; new loads then
    // fail.
    bundle->unload(false);
    EXPECT_TRUE(bundle->isUnloaded());
    EXPECT_FALSE(logo->isDestroyed());
    engine::Log::setEcho(false);
    EXPECT_FALSE(bundle->load("logo", AssetKind::Texture));
    engine::Log::setEcho(true);

    auto other = openPacked(everyKind());
    auto text = other->load("notes", AssetKind::Text);
    // Passing true destroys loaded assets even though the caller still holds a pointer to one.
    other->unload(true);
    EXPECT_TRUE(text->isDestroyed());
}

TEST(BundleTest, UnloadingUnusedAssetsKeepsWhatSomeoneHolds) {
    auto bundle = openPacked(everyKind());
    auto held = bundle->load("logo", AssetKind::Texture);
    // The raw pointer does not count as a holder, so from here on the bundle alone keeps "notes"
    // alive.
    const engine::Asset* dropped = bundle->load("notes", AssetKind::Text).get();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(bundle->load("notes", AssetKind::Text).get(), dropped) << "kept while loaded";
    // "notes" has no holder outside the bundle and may go, while "logo" is held and must stay the
    // same object.
    EXPECT_GE(Bundle::unloadUnusedAssets(), 1u);
    EXPECT_EQ(bundle->load("logo", AssetKind::Texture), held);
    auto again = bundle->load("notes", AssetKind::Text);
    ASSERT_NE(again, nullptr) << "decoded again on the next load";
    // A weak pointer can watch the asset without keeping it alive.
    std::weak_ptr<engine::Asset> watched = again;
    EXPECT_EQ(Bundle::unloadUnusedAssets(), 0u) << "both assets are held";
    again.reset();
    // Dropping the last outside pointer does not free the asset at once; that takes the next call
    // to unloadUnusedAssets.
    EXPECT_FALSE(watched.expired()) << "the bundle still keeps it";
    EXPECT_EQ(Bundle::unloadUnusedAssets(), 1u);
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(held->isDestroyed());
}

TEST(BundleTest, DroppedPendingAsyncLoadIsCancelledWithoutWaiting) {
    LogCapture log;
    std::weak_ptr<Bundle> watched;
    {
        // Occupying the workers keeps the load below pending, so it is cancelled before it can
        // run. The inner scope releases them before the log is checked.
        testsupport::BusyWorkers busy;
        ASSERT_TRUE(busy.holding());
        // Its one picture is broken: loading it would log.
        auto bundle = Bundle::openMemory(handMadeBundle(
            R"({"name":"b","assets":[{"name":"p","kind":"texture","file":"p.png"}]})", {"p.png"}));
        ASSERT_TRUE(bundle);
        watched = bundle;
        auto request = bundle->loadAllAsync();
        // The bundle pointer goes first, which leaves the pending request as its last holder. The
        // weak pointer then shows whether dropping the request frees the bundle.
        bundle.reset();
        request.reset();
        EXPECT_TRUE(busy.holding()) << "the drop did not wait for a worker";
        EXPECT_TRUE(watched.expired()) << "the cancelled load let go of its bundle at once";
    }
    // Messages are delivered before the check, since an error logged on a worker could still be
    // waiting.
    engine::Log::deliverPending();
    // The front of the list is read just when the check fails, and then the list is not empty.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST(BundleTest, OpensFromFileAndFinishedRequest) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(
        engine::FileSystem::writeAllBytes(dir / "b", *engine::BundlePacker::pack(everyKind())));
    EXPECT_EQ(Bundle::openFile(dir / "b")->name(), "ui/common");

    auto request = engine::WebRequest::get("file://" + (dir / "b").string());
    engine::Log::setEcho(false);
    // An unsent request has no bytes to open, so the result must be null and not a crash.
    EXPECT_FALSE(Bundle::openRequest(*request));  // not sent yet
    engine::Log::setEcho(true);
    request->send();
    ASSERT_TRUE(request->waitForCompletion(10));
    auto bundle = Bundle::openRequest(*request);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->load("logo", AssetKind::Texture));
}

TEST(BundleTest, PackedFolderHasBundlesCopiesAndManifestInOrder) {
    testsupport::TempFolder src, out;
    using engine::FileSystem;
    // Folders with a bundle.json become bundles named after their path, and the other files are
    // copied unchanged. The dependencies form a chain: ui/common needs fonts, and fonts needs
    // shaders.
    FileSystem::writeAllText(src / "GameConfig", "platform\tsample\n");
    FileSystem::writeAllText(src / "maps/s1/s1.mpt", "map");
    FileSystem::writeAllText(src / "shaders/bundle.json", "{}");
    FileSystem::writeAllText(src / "shaders/grey.shader", "void main(){}");
    FileSystem::writeAllText(src / "fonts/bundle.json", R"({"dependencies":["shaders"]})");
    FileSystem::writeAllBytes(src / "fonts/main.ttf", bytesOf("font"));
    FileSystem::writeAllText(
        src / "ui/common/bundle.json",
        R"({"dependencies":["fonts"],"atlases":{"common":{"texture":"common.png",
                                "sprites":[{"name":"btn","x":0,"y":0,"width":2,"height":2}]}}})");
    FileSystem::writeAllBytes(src / "ui/common/common.png", picture(4, 4));
    FileSystem::writeAllText(src / "ui/common/panel.prefab", R"({"name":"panel"})");

    std::string error;
    ASSERT_TRUE(engine::BundlePacker::packFolder(src.path(), out.path(), "Android", &error))
        << error;
    EXPECT_EQ(FileSystem::readAllText(out / "GameConfig"), "platform\tsample\n");
    EXPECT_EQ(FileSystem::readAllText(out / "maps/s1/s1.mpt"), "map");

    auto ui = Bundle::openFile(out / "ui/common");
    ASSERT_TRUE(ui);
    // One picture yields two assets named "common", the atlas and its texture, again told apart by
    // kind.
    EXPECT_TRUE(ui->contains("common", AssetKind::SpriteAtlas));
    EXPECT_TRUE(ui->contains("common", AssetKind::Texture));
    EXPECT_TRUE(ui->contains("panel", AssetKind::Prefab));
    EXPECT_EQ(Bundle::openFile(out / "fonts")->load("main")->kind(), AssetKind::Font);

    // The manifest travels in a bundle of its own, named after the platform passed to packFolder.
    auto manifestBundle = Bundle::openFile(out / "Android");
    ASSERT_TRUE(manifestBundle);
    EXPECT_EQ(manifestBundle->name(), "Android");
    auto manifest =
        manifestBundle->load<engine::BundleManifest>("AssetBundleManifest", AssetKind::Manifest);
    ASSERT_TRUE(manifest);
    // ui/common names just fonts, yet shaders is listed as well and comes first, so loading in
    // this order has each dependency ready before the bundle that needs it.
    EXPECT_EQ(manifest->allDependencies("ui/common"),
              (std::vector<std::string>{"shaders", "fonts"}));
    EXPECT_EQ(manifest->allDependencies("shaders"), std::vector<std::string>{});
    // The three are shaders, fonts and ui/common; the manifest's own bundle is not counted.
    EXPECT_EQ(manifest->allBundles().size(), 3u);
}

TEST(BundleTest, PackerRefusesUnknownAndCyclicDependencies) {
    using engine::FileSystem;
    // The first case names a bundle that has no folder. In the second, a needs b and b needs a, so
    // no load order exists.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        cases = {
            {"unknown", {{"a", R"({"dependencies":["missing"]})"}}},
            {"cycle", {{"a", R"({"dependencies":["b"]})"}, {"b", R"({"dependencies":["a"]})"}}},
        };
    for (const auto& [name, folders] : cases) {
        testsupport::TempFolder src, out;
        for (const auto& [folder, index] : folders)
            FileSystem::writeAllText(src / folder / "bundle.json", index);
        std::string error;
        EXPECT_FALSE(engine::BundlePacker::packFolder(src.path(), out.path(), "Android", &error))
            << name;
        // After a refusal no manifest bundle may be left in the output folder.
        EXPECT_FALSE(FileSystem::exists(out / "Android")) << name;
    }
}

}  // namespace
