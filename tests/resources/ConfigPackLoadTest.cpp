/*
 * Runs the configuration store against the real asset loader, from the request for a file up to
 * parsed tables. Most tests put files into the package, start a load through the store or the
 * loader, and pump with runUntil until a store flag or the dialog shows the outcome. Two counters
 * fed by MsgUtil events tell how often the store announced completion or failure. The store, the
 * messages and the dialog are global, so the fixture resets them around each test. The last test
 * calls the name, gzip and zip helpers directly.
 */
#include <gtest/gtest.h>

#include "core/MsgUtil.h"
#include "data/LanUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
#include "engine/codec/Zlib.h"
#include "engine/storage/ZipWriter.h"
#include "support/TestPackWriter.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"

namespace {

// The configuration store asks the real asset loader for its pack; the player answers the
// real dialog.
class ConfigPackLoadTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        MsgUtil::reset();
        QOR_ConfigManager::reset();
        // The failure path opens this dialog, so its template has to be in place before a test
        // lets a load fail.
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, kTipDialogTemplate);
        count("configComplete", &completions);
        count("configLoadFailed", &failures);
    }
    void TearDown() override {
        // The dialog and the global state go first, while the engine set up by the base fixture is
        // still there.
        TipDialog::destory();
        QOR_ConfigManager::reset();
        MsgUtil::reset();
        UiPackageTest::TearDown();
    }
    void count(const char* event, int* counter) {
        // The key is built from the counter and the event name, so the two listeners have
        // different identities.
        MsgUtil::addEventListener(
            event, MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(counter, event),
                                                  [counter](const std::any&) { ++*counter; }));
    }
    // Frames with only the loader pumped, as the main scene does before it runs: no frame timer.
    bool runUntil(const std::function<bool()>& done) {
        // The deadline turns a load that never finishes into a failed assertion instead of a
        // hanging test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Checked before pumping, so a condition that already holds costs no frame.
            if (done()) return true;
            auto& loader = LoadManager::getInstance();
            loader.waitForInFlight(10);
            loader.OnFrame();
            frame();
            std::this_thread::yield();
        }
        // One last look, because the final round may have met the condition just as the time ran
        // out.
        return done();
    }
    static TipDialog* openDialog() {
        auto* object = engine::GameObject::find("UIRoot/TipDialog");
        return object ? object->getComponent<TipDialog>() : nullptr;
    }

    // The listeners hold pointers to these counters, so MsgUtil::reset in TearDown has to run
    // before the fixture is destroyed.
    int completions = 0;
    int failures = 0;
};

TEST_F(ConfigPackLoadTest, ThePackComesThroughTheLoaderAndTheStoreBecomesReadyOnce) {
    // The pack must be in the package before init() asks for it; otherwise the failure dialog of
    // the next test appears.
    inPackage("configs/config.bin",
              TestPackWriter().add("item_cfg", R"({"1": {"name": "sword"}})").pack());
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    store.init();
    ASSERT_TRUE(runUntil([&] { return store.inited; }));
    EXPECT_EQ(completions, 1);
    auto items = store.getJsonTable("item_cfg");
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)["1"]["name"], "sword");
}

TEST_F(ConfigPackLoadTest, AMissingPackIsAFailureTheStoreReportsInsteadOfWaiting) {
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    store.init();
    ASSERT_TRUE(runUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(openDialog()->dialogTip, QOR_Language::getValue(10001));
    EXPECT_EQ(openDialog()->btnLabel1, QOR_Language::getValue(10002));
    EXPECT_FALSE(store.inited);
    EXPECT_EQ(completions, 0);

    // The button asks for the pack again; this time it is there.
    inPackage("configs/config.bin", TestPackWriter().add("item_cfg", "{}").pack());
    clickTipDialogConfirm();
    ASSERT_TRUE(runUntil([&] { return store.inited; }));
    EXPECT_EQ(completions, 1);
    // Still 1 from the first attempt: the successful retry reports no further failure.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(store.getJsonTable("item_cfg"));
}

engine::Bytes gzipped(std::string_view text) {
    // Dereferences the result unchecked, so the compression has to succeed.
    return *engine::Zlib::gzip(engine::asBytes(text));
}

TEST_F(ConfigPackLoadTest, ThePerTableRoadLoadsTheListedTablesOnceTheLanguageKeysAreIn) {
    // The trailing comma adds no empty name: the text gives a_cfg and b_cfg, and fileCount becomes
    // 2.
    inPackage("configs/list.data", gzipped("a_cfg,b_cfg,"));
    inPackage("configs/lan.data", gzipped("100=x\n"));
    inPackage("configs/a_cfg.data", bytesOf(R"({"1": 2})"));
    inPackage("configs/b_cfg.data", bytesOf("[3]"));
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    // Tables named here are parsed when they arrive, while others stay as bytes until someone asks
    // for them. The list is static, so the test empties it again at its end.
    QOR_ConfigManager::uncompressList = {"a_cfg"};
    auto& loader = LoadManager::getInstance();
    using Done = LoadRequest::DownCompleteDelegate;
    loader.LoadMpt(UrlManager::GetConfigPath("list.data"),
                   Done::bind(&store, &QOR_ConfigManager::loadConfigComplete), {}, {}, {}, 2,
                   false);
    ASSERT_TRUE(runUntil([&] { return store.fileCount == 2; }));
    EXPECT_EQ(store._load_mpt_arr, (std::vector<std::string>{"a_cfg", "b_cfg"}));
    // runUntil does not pump the store, so its steps are made by hand. Here the table list is
    // known but the language keys are not, and nothing may start.
    store.OnFrame();
    EXPECT_TRUE(store._loading_mpt_arr.empty()) << "waits for the language keys";

    loader.LoadMpt(UrlManager::GetConfigPath("lan.data"),
                   Done::bind(&store, &QOR_ConfigManager::loadLanConfigComplete), {}, {}, {}, 2,
                   false);
    ASSERT_TRUE(runUntil([&] { return store.isLangComplete; }));
    EXPECT_EQ(LanUtil::getValue("100"), "x");
    // With the keys in, the same call now moves both listed tables into loading.
    store.OnFrame();
    EXPECT_EQ(store._loading_mpt_arr.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return store.inited; }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(store.loadCount, 2);
    EXPECT_TRUE(std::holds_alternative<QOR_ConfigManager::Tree>(store.objDic["a_cfg"]))
        << "parsed on arrival";
    EXPECT_EQ(store.maxFileName, "a_cfg");
    EXPECT_TRUE(std::holds_alternative<engine::Bytes>(store.objDic["b_cfg"]));
    // b_cfg was still raw bytes on the line above; getJsonTable parses "[3]" on demand, and its
    // element 0 is 3.
    EXPECT_EQ((*store.getJsonTable("b_cfg"))[0], 3);
    QOR_ConfigManager::uncompressList.clear();
    LanUtil::reset();
}

TEST_F(ConfigPackLoadTest, TheErrorTableIsParsedOnArrival) {
    inPackage("configs/error_cfg.abc", bytesOf(R"({"e": 1})"));
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    LoadManager::getInstance().LoadMpt(UrlManager::GetConfigPath("error_cfg.abc"),
                                       LoadRequest::DownCompleteDelegate::bind(
                                           &store, &QOR_ConfigManager::loadErrorConfigComplete),
                                       {}, {}, {}, 2, false);
    ASSERT_TRUE(runUntil([&] { return store.objDic.contains("error_cfg"); }));
    EXPECT_TRUE(std::holds_alternative<QOR_ConfigManager::Tree>(store.objDic["error_cfg"]));
    // The error table is loaded apart from the table list, and its arrival does not make the store
    // ready.
    EXPECT_FALSE(store.inited);
}

TEST(ConfigStoreHelpersTest, NamesGzipAndZip) {
    // The folder part and the extension are both cut off; a name with neither comes back
    // unchanged.
    EXPECT_EQ(QOR_ConfigManager::getFileName("http://h/configs/item_cfg.data"), "item_cfg");
    EXPECT_EQ(QOR_ConfigManager::getFileName("configs/error.abc"), "error");
    EXPECT_EQ(QOR_ConfigManager::getFileName("plain"), "plain");
    EXPECT_EQ(QOR_ConfigManager::unGZip(gzipped("a,b")), "a,b");
    EXPECT_THROW(QOR_ConfigManager::unGZip(engine::asBytes("not gzip")), std::runtime_error);
    // Zlib and gzip wrap the same deflate data in different headers, so this stream is valid but
    // of the wrong kind.
    EXPECT_THROW(QOR_ConfigManager::unGZipByte(*engine::Zlib::deflate(engine::asBytes("zlib"))),
                 std::runtime_error)
        << "a zlib stream is no gzip stream";

    engine::ZipWriter zip;
    zip.addFile("first.txt", "one");
    zip.addFile("dir/second.txt", "two");
    // A directory after the last file shows that folders are passed over: the result is "two", the
    // content of the last real file.
    zip.addDirectory("empty/");
    const auto archive = zip.finish();
    ASSERT_TRUE(archive);
    EXPECT_EQ(QOR_ConfigManager::unZipByte(*archive), engine::Bytes({'t', 'w', 'o'}));
    engine::ZipWriter folders;
    folders.addDirectory("only/");
    EXPECT_EQ(QOR_ConfigManager::unZipByte(*folders.finish()), std::nullopt);
    // Unlike the gzip helpers, which throw, unZipByte answers unreadable input with nullopt.
    EXPECT_EQ(QOR_ConfigManager::unZipByte(engine::asBytes("no zip")), std::nullopt);
}

}  // namespace
