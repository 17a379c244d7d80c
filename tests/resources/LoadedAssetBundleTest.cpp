/*
 * Checks the two modes of a record that holds a loaded bundle. A plain record keeps the bundle
 * until it is unloaded, while one built with true takes the assets out and unloads the bundle at
 * once. In both modes unload leaves loaded assets alive and unloadAll destroys them.
 */
#include "resources/LoadedAssetBundle.h"

#include <gtest/gtest.h>

#include "resources/ResultFixtures.h"
#include "support/LogCapture.h"

namespace {

using engine::AssetKind;

TEST(LoadedAssetBundleTest, APlainRecordHoldsTheBundleUntilUnloaded) {
    LogCapture log;
    auto bundle = results::modelBundle();
    LoadedAssetBundle record;
    record.abName = "models/hero";
    EXPECT_FALSE(record.m_loaded);
    record.setAssetBundle(bundle);
    EXPECT_TRUE(record.m_loaded);
    EXPECT_EQ(record.m_AssetBundle, bundle);
    EXPECT_TRUE(record.m_assets.empty());

    // Loaded before the unload, so that there is an asset that must outlive its bundle.
    auto skin = bundle->load("skin", AssetKind::Texture);
    record.unload();
    EXPECT_FALSE(record.m_loaded);
    EXPECT_EQ(record.m_AssetBundle, nullptr);
    EXPECT_TRUE(bundle->isUnloaded());
    EXPECT_FALSE(skin->isDestroyed());

    // A record can be filled again after an unload.
    auto other = results::modelBundle();
    record.setAssetBundle(other);
    auto notes = other->load("notes");
    record.unloadAll();
    EXPECT_TRUE(notes->isDestroyed());
    EXPECT_FALSE(record.m_loaded);
}

TEST(LoadedAssetBundleTest, ASharedRecordTakesEveryAssetAndLetsTheBundleGo) {
    LogCapture log;
    auto bundle = results::modelBundle();
    LoadedAssetBundle record(true);
    record.setAssetBundle(bundle);
    EXPECT_TRUE(record.m_loaded);
    EXPECT_EQ(record.m_AssetBundle, nullptr);
    EXPECT_TRUE(bundle->isUnloaded());
    ASSERT_EQ(record.m_assets.size(), 4u);
    EXPECT_EQ(record.m_assets[2]->name(), "skin");

    // The bundle is already gone, so unload only clears the flag and leaves the four assets in the
    // list.
    record.unload();
    EXPECT_FALSE(record.m_loaded);
    ASSERT_EQ(record.m_assets.size(), 4u);
    EXPECT_FALSE(record.m_assets[0]->isDestroyed());

    // This copy keeps the assets reachable after unloadAll has emptied the list. The null bundle
    // passed next must neither log an error nor keep them from being destroyed.
    auto taken = record.m_assets;
    record.setAssetBundle(nullptr);
    record.unloadAll();
    EXPECT_TRUE(record.m_assets.empty());
    for (const auto& asset : taken) EXPECT_TRUE(asset->isDestroyed()) << asset->name();
    EXPECT_TRUE(log.errors.empty());
}

}  // namespace
