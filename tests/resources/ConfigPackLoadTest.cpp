#include <gtest/gtest.h>

#include "core/MsgUtil.h"
#include "data/QOR_ConfigManager.h"
#include "resources/LoaderFixture.h"
#include "support/TestPackWriter.h"

namespace {

using loader::LoaderTest;

// The configuration store asks the real asset loader for its pack.
class ConfigPackLoadTest : public LoaderTest {
  protected:
    void SetUp() override {
        LoaderTest::SetUp();
        MsgUtil::reset();
        QOR_ConfigManager::reset();
        MsgUtil::addEventListener(
            "configComplete",
            MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "complete"),
                                           [this](const std::any&) { ++completions; }));
    }
    void TearDown() override {
        QOR_ConfigManager::reset();
        MsgUtil::reset();
        LoaderTest::TearDown();
    }
    int completions = 0;
};

TEST_F(ConfigPackLoadTest, ThePackComesThroughTheLoaderAndTheStoreBecomesReadyOnce) {
    inPackage("configs/config.bin",
              TestPackWriter().add("item_cfg", R"({"1": {"name": "sword"}})").pack());
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    store.init();
    pumpAll();
    EXPECT_TRUE(store.inited);
    EXPECT_EQ(completions, 1);
    auto items = store.getJsonTable("item_cfg");
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)["1"]["name"], "sword");
}

TEST_F(ConfigPackLoadTest, AMissingPackIsAFailureTheStoreReportsInsteadOfWaiting) {
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    store.init();
    pumpAll();
    EXPECT_FALSE(store.inited);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(loader().loading.empty());
}

}  // namespace
