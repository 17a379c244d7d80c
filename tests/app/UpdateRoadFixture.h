/*
 * Lets tests boot the client against a loopback update server. SetUp prepares both sides on disk:
 * a package copy completed with packed UI bundles and a file list, and a server folder with the
 * changed files. A test then calls boot, runs frames until loginUp holds, and asks which files
 * were requested, what the local folder holds and what FileVersionManager recorded. The server has
 * to exist before the launch configuration is written, because its address goes into it.
 */
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "app/BootFixture.h"
#include "core/StartPanel.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/codec/JsonReader.h"
#include "peers/RoadPeers.h"
#include "resources/AutoUpdate.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"

namespace roadtest {

using Behaviour = testsupport::TestHttpServer::Behaviour;

inline std::string md5Of(engine::ByteView bytes) {
    return engine::Md5::hex(bytes);
}

// Packs a bundle of one asset, whose name is separate from the bundle's: atlasnew/common holds
// common, and shader holds UI/Gray. Only atlases pass sprites.
inline engine::Bytes bundle(const std::string& name, const std::string& asset,
                            engine::AssetKind kind, engine::Bytes data, engine::Json sprites = {}) {
    engine::BundleSource source;
    source.name = name;
    source.assets = {{asset, kind, std::move(data), std::move(sprites)}};
    return *engine::BundlePacker::pack(source);
}

// The client's chain on the sample package against a loopback update server at resource
// version 5 with two changed files; the package holds the UI bundles the preload step wants.
class UpdateRoadTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        std::filesystem::copy(std::string(RPG_BINARY_DIR) + "/package", temp / "pkg",
                              std::filesystem::copy_options::recursive);
        server = std::make_unique<testsupport::TestHttpServer>(temp / "srv");
        packagePreloadBundles();
        launchConfig();
        serveUpdate();
    }
    // The two update classes hold static state, which would otherwise carry over into the next
    // test of the same process.
    void TearDown() override {
        server.reset();
        QOR_AutoUpdateUtil::reset();
        QOR_UpdateResourceBackground::reset();
        BootTest::TearDown();
    }
    // The same relative file name is used under three roots: the package as shipped, the client's
    // own files, and the folder the server hands out.
    std::filesystem::path packageDir() const { return temp / "pkg/MMOResources/Android"; }
    std::filesystem::path localDir() const { return temp / "files/MMOResources/Android"; }
    std::filesystem::path serverDir() const { return temp / "srv/ch1/MMOResources/Android"; }

    // Writes the file and adds its line to the list: name, md5 and size in bytes, parted by
    // commas. The line stays in memory until packagePreloadBundles writes the list out, so a call
    // after that does not reach update_config.txt. Adding a name twice gives two lines.
    void inPackage(const std::string& name, const engine::Bytes& bytes) {
        write(packageDir() / name, bytes);
        packageList += name + "," + md5Of(bytes) + "," + std::to_string(bytes.size()) + "\n";
    }
    // Lists a file that the copied package already has by reading it and writing the same bytes
    // back. A file that cannot be read is written and listed as an empty one.
    void packaged(const std::string& name) {
        inPackage(name,
                  engine::FileSystem::readAllBytes(packageDir() / name).value_or(engine::Bytes{}));
    }
    void packagePreloadBundles() {
        // The single sprite covers the whole 1 by 1 texture that each atlas below is packed with.
        auto sprites = *engine::JsonReader::parse(
            R"([{"name": "star", "x": 0, "y": 0, "width": 1, "height": 1}])");
        for (const char* atlas : {"common", "icon", "fightnumber", "emoj", "gamelogin", "mainview"})
            inPackage(
                std::string("atlasnew/") + atlas,
                bundle(std::string("atlasnew/") + atlas, atlas, engine::AssetKind::SpriteAtlas,
                       engine::Texture(1, 1).encodeToPng(), sprites));
        for (const char* font : {"heiti_font", "hkyt_font"})
            inPackage(std::string("ui/font/") + font,
                      bundle(std::string("ui/font/") + font, font, engine::AssetKind::Font,
                             engine::Bytes{'f'}));
        inPackage("shader", bundle("shader", "UI/Gray", engine::AssetKind::Shader, {'g'}));
        // The sample's own table and script packs, message box, regulatory plate, language
        // file, head container, click mark, maps, models, HUD and loading pictures, as the build
        // wrote them.
        for (const char* name : {"configs/config.bin", "plugin", "ui/panelpref/vexacommontipspanel",
                                 "ui/panelpref/vexabanhaopanel", "ui/lang/lang_en",
                                 "ui/itempref/headcontainer", "effects/fight/xunhuan"})
            packaged(name);
        // Files are only written over themselves here, so the walk meets no new entries. The
        // generic form gives names with forward slashes, like those above. None of these folders
        // holds a name listed earlier, so no file gets a second line.
        for (const char* folder : {"maps", "roles", "monster", "ui/prefabs", "images"})
            for (const auto& file :
                 std::filesystem::recursive_directory_iterator(packageDir() / folder))
                if (file.is_regular_file())
                    packaged(std::filesystem::relative(file.path(), packageDir()).generic_string());
        // Comes last, when the list holds every file added above.
        write(packageDir() / "update_config.txt", packageList);
    }
    // Lines after the update server's are the longer roads' own settings.
    void launchConfig(const std::string& extraLines = "") {
        std::string address = server->baseUrl();
        // Drops the last character of the base address, which therefore must not be empty.
        address.pop_back();
        write(temp / "files/TestConfig.txt", peers::RoadPeers::launchConfig(address, extraLines));
    }
    void serveUpdate() { peers::RoadPeers::writeUpdate(temp / "srv", temp / "pkg", files); }
    // Lookups that find nothing count as not yet, so this can be polled from the first frame on.
    bool loginUp() const {
        auto* panel = engine::GameObject::find("UIRoot/Panel/StartPanel");
        return engine::SceneManager::activeSceneName() == "GameLogin" && panel &&
               panel->getComponent<StartPanel>() && engine::GameObject::find("DontDestroyObject");
    }
    // The slash makes the whole file name count: f1.txt matches a path ending in /f1.txt but not
    // one ending in /af1.txt. Repeated requests are counted each time.
    int requestsEndingWith(const std::string& name) const {
        int n = 0;
        for (const auto& request : server->requests()) n += request.path.ends_with("/" + name);
        return n;
    }
    // A missing file gives a text of its own, so a comparison fails readably and an empty file can
    // be told from none.
    std::string local(const std::string& name) const {
        return engine::FileSystem::readAllText(localDir() / name).value_or("<none>");
    }
    // Compares with the md5 of the served text, so an entry left from other contents does not
    // count. The name must be a key of files, or at throws once an entry is found.
    bool recorded(const std::string& name) const {
        auto it = FileVersionManager::allFilesDic.find(name);
        return it != FileVersionManager::allFilesDic.end() &&
               it->second.md5 == md5Of(engine::asBytes(files.at(name)));
    }
    // Only starts the chain; the test has to run the frames itself.
    void boot() { ASSERT_TRUE(engine::SceneManager::loadScene("Start")); }

    // Initialised with the fixture object, so it is ready when SetUp hands it to serveUpdate.
    const std::map<std::string, std::string> files = {{"f1.txt", "first changed file"},
                                                      {"f2.txt", "second changed file"}};
    std::string packageList;
    std::unique_ptr<testsupport::TestHttpServer> server;
};

}  // namespace roadtest
