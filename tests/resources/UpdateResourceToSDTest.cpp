/*
 * Runs the update scene up to its hand-over and checks how the package's file list is used:
 * registered as built-in files, or copied file by file into local storage. UnpackTest covers the
 * first way and the version and list loading before it, with their retries and error boxes.
 * CopyTest switches copying on and checks sizes, md5s and slices cut out of a larger blob. The
 * outcome is read from the local files, FileVersionManager's dictionaries, the log and the request
 * counts.
 */
#include "resources/UpdateResourceToSD.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine/codec/Md5.h"
#include "engine/ui/Text.h"
#include "resources/FileVersionManager.h"
#include "resources/UpdateSceneFixture.h"

namespace {

using updatescene::UpdateSceneTest;
using Util = QOR_AutoUpdateUtil;

// Two of these rows are registered: "ui/a.ab", whose "?lv2" ending is cut off, and
// "configs/c.bin", whose backslash is turned and whose carriage return is dropped. The slice list
// "maps/m1.mapData", the row with two fields and the blank row are passed over.
const char* kPackageList =
    "ui/a.ab?lv2,m1,10\n"
    "maps/m1.mapData,m,10\n"
    "configs\\c.bin,m2,20\r\n"
    "short,line\n"
    "\n";

// 100 bytes 1, 2, ... 100: a slice shows where it was cut from.
engine::Bytes blob() {
    engine::Bytes bytes(100);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

std::string md5Of(engine::ByteView bytes) {
    return engine::Md5::hex(bytes);
}

// The md5 of the blob's bytes from `begin` on, `size` of them.
std::string sliceMd5(std::size_t begin, std::size_t size) {
    // The view does not own its bytes, so the blob has to stay in a named variable until the md5
    // is made. begin + size must not exceed 100.
    const auto whole = blob();
    return md5Of(engine::ByteView(whole.data() + begin, size));
}

class UnpackTest : public UpdateSceneTest {
  protected:
    std::filesystem::path packageFile(const std::string& name) const { return packageDir() / name; }
    // A package at resource version 456 whose program version (1000) is the server's, so the
    // installer step passes on.
    void package(std::string_view list = kPackageList) {
        // The fourth number is the resource version, 456 here against 500 on the server. 1.0.9 and
        // 1.0.10 both give program version 1000, as the third number does not count, and the
        // second line changes neither.
        versions("1.0.9.456\nabc.7", "1.0.10.500\nabc.7");
        text(packageFile("update_config.txt"), list);
    }
    bool runToHandOver() {
        return runUntil([this] { return handedOver(); });
    }
};

TEST_F(UnpackTest, WholePackageRegistersTheListAndSetsTheBaseline) {
    // "resversion" is the config parameter expected after the run; an empty text means that it was
    // not set.
    struct Case {
        const char* localVersion;  // nullptr: no local "version.bytes"
        const char* versionAfter;
        const char* resversion;
    };
    const Case cases[] = {
        {nullptr, "456", "456"},
        {"0.0.0.0", "456", "456"},
        {"100", "456", "456"},
        // The package's own version text, copied on a first run: already the baseline.
        {"1.0.9.456\nabc.7", "1.0.9.456\nabc.7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localVersion ? c.localVersion : "none");
        resetUpdater();
        FileVersionManager::reset();
        std::filesystem::remove_all(temp / "files");
        // The reset above can clear the server address, so it is set again before the scene
        // starts.
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        package();
        if (c.localVersion) text(localDir() / "version.bytes", c.localVersion);
        startScene();
        ASSERT_TRUE(runToHandOver());

        EXPECT_EQ(read(localDir() / "version.bytes"), c.versionAfter);
        EXPECT_EQ(GameConfigParams::getParam("resversion"), c.resversion);
        EXPECT_EQ(GameConfigParams::getParam("packversion"), "1.0.9");
        EXPECT_EQ(Util::versionResourceServer, 500);
        EXPECT_EQ(Util::versionProgramServer, 1000);
        // The installer's name comes from the server's first three numbers, joined by underscores.
        EXPECT_EQ(Util::APK_NAME, "Tervane_1_0_10.apk");
        EXPECT_EQ(Util::inlayResourceVersion, 456);
        EXPECT_EQ(LoadManager::getInstance().MAX_LOAD_REQUEST, 2);

        const auto& inlay = FileVersionManager::allFilesInlayDic;
        EXPECT_EQ(inlay.size(), 2u);
        ASSERT_TRUE(inlay.contains("ui/a.ab"));
        EXPECT_EQ(inlay.at("ui/a.ab").md5, "m1");
        EXPECT_EQ(inlay.at("ui/a.ab").size, 10);
        // The list has no version column, so an entry gets the package's resource version.
        EXPECT_EQ(inlay.at("ui/a.ab").version, 456);
        EXPECT_TRUE(inlay.contains("configs/c.bin"));
        // Nothing is copied, and the applied package version stays "0".
        EXPECT_TRUE(FileVersionManager::allFilesDic.empty());
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / "ui/a.ab"));
        EXPECT_EQ(read(localDir() / "unPackageVersion.txt"), "0");
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        // Destroyed at once, so that the next pass does not find two update scenes.
        engine::Object::destroyImmediate(engine::GameObject::find("AutoUpdate"));
    }
}

TEST_F(UnpackTest, ServerVersionIsTriedSixTimesThenTheBoxRetries) {
    package();
    server.setBehaviour("/ch1/MMOResources/Android/version.bytes",
                        testsupport::TestHttpServer::Behaviour::fail(500));
    startScene();
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    // One first request and five repeats make a round, and then the box appears.
    EXPECT_EQ(serverRequestsFor("version.bytes"), 6);
    EXPECT_TRUE(dialogShows(105024));
    EXPECT_EQ(dialog()->btnLabel1, QOR_Language::getValue(105011));
    // No further round starts until the button is pressed.
    EXPECT_TRUE(staysFalse([this] { return serverRequestsFor("version.bytes") > 6; }));

    // Each press gives six more attempts.
    pressDialogButton();
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    EXPECT_EQ(serverRequestsFor("version.bytes"), 12);
    EXPECT_FALSE(handedOver());

    // With the fault lifted, the same button carries the chain through to its end, so a failed
    // round leaves nothing that blocks it.
    server.setBehaviour("/ch1/MMOResources/Android/version.bytes", {});
    pressDialogButton();
    EXPECT_TRUE(runToHandOver());
    EXPECT_EQ(Util::versionResourceServer, 500);
}

TEST_F(UnpackTest, UnreadableVersionsStopTheChainBehindTheBox) {
    struct Case {
        const char* package;  // nullptr: no built-in "version"
        const char* server;
        const char* error;
    };
    // The first two cases lack a readable resource version in the package: no file at all, and "x"
    // as the fourth number. In the third, "456" alone gives a resource version but no program
    // version.
    const Case cases[] = {
        {nullptr, "1.0.10.500", "未加载到包内资源版本或本地资源版本"},
        {"1.0.9.x", "1.0.10.500", "未加载到包内资源版本或本地资源版本"},
        // No program version on the server: the installer step cannot decide.
        {"1.0.9.456", "456", "程序版本号未读取:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        resetUpdater();
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        std::filesystem::remove_all(temp / "files");
        // The file of the previous case must go, because a case without a package version writes
        // none over it.
        std::filesystem::remove(temp / "pkg/version");
        text(packageFile("update_config.txt"), kPackageList);
        text(serverDir() / "version.bytes", c.server);
        if (c.package) text(temp / "pkg/version", c.package);
        // The first two cases expect the same message exactly once, so earlier lines would spoil
        // the count.
        log.errors.clear();
        log.lines.clear();
        startScene();
        ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
        EXPECT_TRUE(dialogShows(105024));
        EXPECT_EQ(countLogged(c.error), 1);
        EXPECT_TRUE(staysFalse([this] { return handedOver(); }));
        // An open box would end the next pass's wait before its own error had come up.
        closeDialog();
        engine::Object::destroyImmediate(engine::GameObject::find("AutoUpdate"));
    }
}

TEST_F(UnpackTest, AMissingPackageListIsRetriedABoundedNumberOfTimes) {
    // Writes the versions but, unlike package(), no file list, so loading the list is the step
    // that fails.
    versions("1.0.9.456", "1.0.10.500");
    startScene();
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    EXPECT_EQ(countLogged("包内文件列表加载失败:"), UpdateResourceToSD::kPackageListAttempts);
    EXPECT_TRUE(dialogShows(105024));
    // After the last attempt the updater waits for the button and does not go on trying by itself.
    EXPECT_TRUE(staysFalse([this] {
        return countLogged("包内文件列表加载失败:") > UpdateResourceToSD::kPackageListAttempts;
    }));

    text(packageFile("update_config.txt"), kPackageList);
    pressDialogButton();
    EXPECT_TRUE(runToHandOver());
    EXPECT_TRUE(FileVersionManager::allFilesInlayDic.contains("ui/a.ab"));
}

TEST_F(UnpackTest, AnEmptyPackageListIsAnErrorAndTheChainGoesOn) {
    package("\r\n");
    startScene();
    ASSERT_TRUE(runToHandOver());
    EXPECT_EQ(countLogged("包内文件列表加载失败"), 1);
    EXPECT_EQ(read(localDir() / "version.bytes"), "<none>");
}

class CopyTest : public UnpackTest {
  protected:
    void SetUp() override {
        UnpackTest::SetUp();
        // Turns copying on. It follows the base SetUp, which prepares the updater's static state.
        Util::isIngoreZipResource = false;
        write(packageFile("ui/a.ab"), bytesOf("bundle-a"));
        write(packageFile("maps/m.map"), blob());
        auto* labels = engine::GameObject::create("labels");
        status = labels->addComponent<engine::Text>();
    }
    void startCopy() {
        startScene();
        // The unpack step exists once the scene has started, so its label can be attached no
        // earlier.
        unpack->proLabel = status;
    }
    // A missing file gives empty bytes, so a comparison fails with a plain mismatch.
    engine::Bytes localBytes(const std::string& name) const {
        return engine::FileSystem::readAllBytes(localDir() / name).value_or(engine::Bytes{});
    }
    engine::Text* status = nullptr;
};

TEST_F(CopyTest, FilesAndSlicesInsideTheBlobAreCopiedAndRecorded) {
    const std::string a = md5Of(bytesOf("bundle-a"));
    package("ui/a.ab," + a + ",8\nui/wrong.ab," + a + ",7\nmaps/m.map,mb,100\nmissing.ab,m3,5\n");
    // The list gives this file 7 bytes and the md5 of "bundle-a". It has 8 bytes and other
    // content, so its copy must be refused.
    write(packageFile("ui/wrong.ab"), bytesOf("bundle-b"));
    // A row holds name, md5, size, start and length. s2 ends exactly at the blob's end, 80 + 20 =
    // 100, while "past" would reach 110. The two largest 64-bit numbers in "huge" overflow when
    // added, so a check on the plain sum could let them through. The last row lacks its length and
    // is ignored.
    text(packageFile("maps/m.mapData"),
         "maps/s1.jpg," + sliceMd5(0, 10) +
             ",10,0,10\n"
             "maps\\s2.jpg," +
             sliceMd5(80, 20) +
             ",20,80,20\r\n"
             "maps/badmd5.jpg,k9,10,0,10\n"
             "maps/badsize.jpg," +
             sliceMd5(0, 10) +
             ",11,0,10\n"
             "maps/past.jpg,k3,20,90,20\n"
             "maps/neg.jpg,k4,5,-1,5\n"
             "maps/negsize.jpg,k5,5,3,-2\n"
             "maps/huge.jpg,k8,5,9223372036854775807,9223372036854775807\n"
             "../escape.jpg,k6,5,0,5\n"
             "maps/short.jpg,k7,5,0\n");
    startCopy();
    ASSERT_TRUE(runToHandOver());

    EXPECT_EQ(localBytes("ui/a.ab"), bytesOf("bundle-a"));
    auto whole = blob();
    EXPECT_EQ(localBytes("maps/s1.jpg"), engine::Bytes(whole.begin(), whole.begin() + 10));
    EXPECT_EQ(localBytes("maps/s2.jpg"), engine::Bytes(whole.begin() + 80, whole.end()));
    for (const char* absent :
         {"maps/past.jpg", "maps/neg.jpg", "maps/negsize.jpg", "maps/huge.jpg", "maps/short.jpg",
          "maps/m.map", "missing.ab", "maps/badmd5.jpg", "maps/badsize.jpg", "ui/wrong.ab"}) {
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / absent)) << absent;
    }
    // From the local folder "../" leads to its parent, so this is where the file would have
    // landed.
    EXPECT_FALSE(engine::FileSystem::exists(temp / "files/MMOResources/escape.jpg"));
    // These are past, neg, negsize and huge.
    EXPECT_EQ(countLogged("切片超出范围"), 4);
    // A copy that does not match its size and md5 entry is a failed copy.
    EXPECT_EQ(countLogged("拷贝文件校验失败"), 4) << "the escaping slice fails it too";

    std::vector<std::string> recorded;
    for (const auto& [name, vo] : FileVersionManager::allFilesDic) recorded.push_back(name);
    // The dictionary's order is not relied on, so the names are sorted before the comparison.
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, (std::vector<std::string>{"maps/s1.jpg", "maps/s2.jpg", "ui/a.ab"}));
    EXPECT_EQ(FileVersionManager::allFilesDic.at("maps/s2.jpg").beginPos, 80);
    // A slice is recorded with version 0, unlike a whole file, which gets the package's 456.
    EXPECT_EQ(FileVersionManager::allFilesDic.at("maps/s2.jpg").version, 0);
    EXPECT_EQ(FileVersionManager::allFilesDic.at("ui/a.ab").version, 456);

    EXPECT_EQ(status->text(),
              QOR_Language::getValue(105028) + unpack->mapArr.back().serverUrl + "[-]");
    // Marks the package as applied, which keeps the next start from copying it again.
    EXPECT_EQ(read(localDir() / "unPackageVersion.txt"), "456");
    EXPECT_EQ(read(localDir() / "version.bytes"), "456");
    auto list = read(localDir() / "update.txt");
    // A row of the saved list is name, md5, size and version, each followed by a comma.
    EXPECT_NE(list.find("ui/a.ab," + a + ",8,456,\n"), std::string::npos) << list;
    EXPECT_NE(list.find("maps/s1.jpg," + sliceMd5(0, 10) + ",10,0,\n"), std::string::npos) << list;
    EXPECT_EQ(progressText(), QOR_Language::getValue(105026));
    EXPECT_EQ(unpack->barValue, 1.0f);
}

TEST_F(CopyTest, ABlobWithoutItsSliceListIsSkippedAndTheCopyGoesOn) {
    package("maps/m.map,mb,100\nui/a.ab," + md5Of(bytesOf("bundle-a")) + ",8\n");
    // The blob stands first in the list, so a chain that stopped at it would never reach ui/a.ab.
    startCopy();
    ASSERT_TRUE(runToHandOver());
    EXPECT_EQ(countLogged("切片列表加载失败"), 1);
    EXPECT_EQ(localBytes("ui/a.ab"), bytesOf("bundle-a"));
    EXPECT_EQ(FileVersionManager::allFilesDic.size(), 1u);
}

TEST_F(CopyTest, APackageAlreadyAppliedIsNotCopiedAgain) {
    package();
    // Equal to the package's own 456, which is enough to skip the copy.
    text(localDir() / "unPackageVersion.txt", "456");
    startCopy();
    ASSERT_TRUE(runToHandOver());
    EXPECT_EQ(countLogged("本地资源版本比包内大，继续"), 1);
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "ui/a.ab"));
    EXPECT_TRUE(FileVersionManager::allFilesInlayDic.size() == 1u);
}

TEST_F(CopyTest, TheSecondCopyRoadQueuesEveryItemAndChecksEachCopy) {
    package();
    // Lets the normal start pass without copying, so the files checked below can come from the
    // second road alone.
    text(localDir() / "unPackageVersion.txt", "456");
    startCopy();
    ASSERT_TRUE(runToHandOver());
    // The hand-over has already happened once, so the wait below looks for a higher count.
    const int handOvers = next->compared;

    inPackage("ui/b.ab", bytesOf("bundle-b"));
    inPackage("ui/bad.ab", bytesOf("not what the list says"));
    auto item = [](const std::string& file, const std::string& md5, std::int32_t size) {
        UpdateResourceToSD::QueueItem queued;
        queued.vo.file = file;
        queued.vo.md5 = md5;
        queued.vo.size = size;
        queued.vo.version = 456;
        return queued;
    };
    // One good file, one whose size and md5 do not match, and one that is not in the package.
    unpack->mapArr = {item("ui/b.ab", md5Of(bytesOf("bundle-b")), 8), item("ui/bad.ab", "m", 3),
                      item("ui/gone.ab", "m", 1)};
    // The length must match the queue and the index start at 0, since the end is found by counting
    // items up to it.
    unpack->fileLoadLength = 3;
    unpack->currentLoadIndex = 0;
    unpack->BeginLoadFileMultithreading();
    EXPECT_EQ(LoadManager::getInstance().MAX_LOAD_REQUEST, 2);
    ASSERT_TRUE(runUntil([&] { return next->compared > handOvers; }));
    // Failed items count too; otherwise one bad file would keep the hand-over from coming.
    EXPECT_EQ(unpack->currentLoadIndex, 3);
    EXPECT_EQ(localBytes("ui/b.ab"), bytesOf("bundle-b"));
    EXPECT_TRUE(FileVersionManager::allFilesDic.contains("ui/b.ab"));
    EXPECT_FALSE(FileVersionManager::allFilesDic.contains("ui/bad.ab"));
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "ui/bad.ab"));
    EXPECT_EQ(countLogged("拷贝文件校验失败:ui/bad.ab"), 1);
}

}  // namespace
