#include <gtest/gtest.h>

#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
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
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, kTipDialogTemplate);
        count("configComplete", &completions);
        count("configLoadFailed", &failures);
    }
    void TearDown() override {
        TipDialog::destory();
        QOR_ConfigManager::reset();
        MsgUtil::reset();
        UiPackageTest::TearDown();
    }
    void count(const char* event, int* counter) {
        MsgUtil::addEventListener(
            event, MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(counter, event),
                                                  [counter](const std::any&) { ++*counter; }));
    }
    // Frames with the loader and the frame timers pumped, as the running client does.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            auto& loader = LoadManager::getInstance();
            loader.waitForInFlight(10);
            loader.OnFrame();
            QOR_FrameTimerManager::frameHandle();
            frame();
            std::this_thread::yield();
        }
        return done();
    }
    static TipDialog* openDialog() {
        auto* object = engine::GameObject::find("UIRoot/TipDialog");
        return object ? object->getComponent<TipDialog>() : nullptr;
    }

    int completions = 0;
    int failures = 0;
};

TEST_F(ConfigPackLoadTest, ThePackComesThroughTheLoaderAndTheStoreBecomesReadyOnce) {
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
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(store.getJsonTable("item_cfg"));
}

}  // namespace
