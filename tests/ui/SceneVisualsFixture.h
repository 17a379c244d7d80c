/*
 * Builds sprite atlases in memory and registers the pools that scene visuals draw from. SetUp
 * clears leftovers, packs three bundles into MyUISettings::atalasNewDic and then lets GameWorld
 * create its pools; TearDown clears again before the engine fixture closes. Small helpers turn
 * sprites into names and logged problems into counts, so that tests can compare plain values.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "data/MyUISettings.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/render/SpriteRenderer.h"
#include "resources/QOR_PoolManager.h"
#include "resources/StringCache.h"
#include "support/EngineTestFixture.h"
#include "ui/NumberSprite.h"
#include "ui/QOR_TweenUtil.h"
#include "world/GameWorld.h"

// The shared atlases as the start-up preload leaves them: a combat-number atlas with the digit,
// sign and mark sprites of the floating texts, a common and an icon atlas that share "coin",
// and the two pools the world controller registers.
class SceneVisualsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::setMaximumDeltaTime(1000);
        // This has to come before the atlases and pools are set up, since it resets both the
        // settings that hold the atlases and the pool manager.
        resetAll();
        // Six signs and marks plus ten digits for each of six prefixes make 66 names. Tests
        // compare composed rows by these names, so a row can use no sprite left out here.
        std::vector<std::string> fight{"sh_-", "sh_sb", "smhf_+", "znsh_xj", "bjsh_bj", "tiaoshan"};
        for (const char* prefix : {"sh_", "smhf_", "znsh_", "dfsh_", "wxsh_", "jy_"})
            for (int d = 0; d < 10; ++d) fight.push_back(prefix + std::to_string(d));
        MyUISettings::atalasNewDic["fightnumber"] = atlas("fightnumber", fight);
        MyUISettings::atalasNewDic["common"] = atlas("common", {"coin", "frame"}, "frame");
        MyUISettings::atalasNewDic["icon"] = atlas("icon", {"coin", "sword"});
        GameWorld::initPools();
    }
    void TearDown() override {
        resetAll();
        EngineTest::TearDown();
    }
    static void resetAll() {
        QOR_TweenUtil::dispose();
        QOR_FrameTimerManager::clear();
        QOR_PoolManager::reset();
        MyUISettings::reset();
        StringCache::reset();
    }

    // An atlas bundle of 1x1 sprites; `bordered` has a border of 1 on each side.
    static std::shared_ptr<engine::Bundle> atlas(const std::string& name,
                                                 const std::vector<std::string>& sprites,
                                                 const std::string& bordered = {}) {
        // Every entry covers the whole 4x4 texture, so sprites are told apart by name and not by
        // their picture.
        auto list = engine::Json::array();
        for (const auto& sprite : sprites) {
            engine::Json entry{{"name", sprite}, {"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}};
            if (sprite == bordered) entry["border"] = engine::Json::array({1, 1, 1, 1});
            list.push_back(entry);
        }
        engine::BundleSource source;
        source.name = "atlasnew/" + name;
        source.assets.push_back(
            {name, engine::AssetKind::SpriteAtlas, engine::Texture(4, 4).encodeToPng(), list});
        return engine::Bundle::openMemory(*engine::BundlePacker::pack(source));
    }
    // A null renderer and one without a sprite both give "(none)", so a comparison fails with
    // readable text instead of following a null pointer.
    static std::string spriteName(const engine::SpriteRenderer* sprite) {
        return sprite && sprite->sprite() ? sprite->sprite()->name : "(none)";
    }
    // Counts matching lines, not matches: a line holding the text twice adds 1.
    int logged(const std::string& part) const {
        int count = 0;
        for (const auto& line : problems) count += line.find(part) != std::string::npos;
        return count;
    }
};
