/*
 * Checks single slices: which pictures they request, what they show once a picture arrives, and
 * how the moving background look is set up and faded. Some tests let MapDraw build the slices and
 * look into the loader's lists before pumping it; others build a QOR_MapItem directly and must
 * dispose it themselves. In both cases the map is loaded first. A slice's loadState goes from 1,
 * picture requested, to 2, nothing more to wait for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "world/MapDrawFixture.h"
#include "world/MapMoveBg.h"
#include "world/QOR_MapItem.h"

namespace {

// Looks first among the waiting requests, then among the running ones. Null therefore means that
// the picture was not requested or that its request has already left both lists.
LoadManager::RequestPtr pendingRequest(const std::string& name) {
    auto& loader = LoadManager::getInstance();
    for (const auto* list : {&loader.waitForLoading, &loader.loading}) {
        for (const auto& request : *list) {
            if (request->url() == name) return request;
        }
    }
    return nullptr;
}

}  // namespace

// The deleted entry is a column and a row, so {1, 0} is the slice whose picture would be named
// 0_1. It counts as finished at once, has no path and sends no request.
TEST_F(MapDrawTest, ADeletedSliceKeepsTheMiniMapAndAShownSliceLoadsOnce) {
    resetMaps();
    writeMap({.id = 1001, .columns = 8, .rows = 6, .deleted = {{1, 0}}});
    load(1001);
    viewColumns(0, 1, 0, 0);
    QOR_MapItem* deleted = draw->slice(1, 0);
    QOR_MapItem* shown = draw->slice(0, 0);
    EXPECT_EQ(deleted->loadState, 2);
    EXPECT_TRUE(deleted->resPath.empty());
    EXPECT_EQ(pendingRequest("maps/s1001/s1001_0_1.webp"), nullptr);
    EXPECT_EQ(shown->loadState, 1);
    const auto first = pendingRequest("maps/s1001/s1001_0_0.webp");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->priority, 2);

    shown->setActive(false);
    shown->setActive(true);
    // Hiding and showing the slice again must find the first request still open. The same pointer
    // rules out a second request, and the single requester rules out a second registration on the
    // first.
    EXPECT_EQ(pendingRequest("maps/s1001/s1001_0_0.webp"), first);
    EXPECT_EQ(first->requesters().size(), 1u);
}

// A side of 256 is accepted and 128 is not. Both slices end in state 2, so the small picture
// counts as loaded, but its slice gets the blank texture instead.
TEST_F(MapDrawTest, SlicePicturesSmallerThan256ShowTheBlankTexture) {
    slicePicture(1001, 0, 0, 256);
    slicePicture(1001, 1, 0, 128);
    load(1001);
    viewColumns(0, 1, 0, 0);
    pumpLoader();
    QOR_MapItem* big = draw->slice(0, 0);
    QOR_MapItem* small = draw->slice(1, 0);
    EXPECT_EQ(big->loadState, 2);
    EXPECT_EQ(small->loadState, 2);
    EXPECT_EQ(big->material()->mainTexture()->width(), 256);
    // The slice was showing a cut from the mini map; its own picture needs the offset and scale of
    // a whole picture instead.
    EXPECT_EQ(big->material()->mainTextureOffset(), QOR_MapItem::mainOffset);
    EXPECT_EQ(big->material()->mainTextureScale(), QOR_MapItem::mainScale);
    EXPECT_EQ(big->material()->getColor("main_Offset").b, 1);
    EXPECT_EQ(small->material()->mainTexture(), QOR_MapItem::m_nullTexture());
}

// All slices are built at once to get enough keep times to compare. They must be whole numbers
// from 2 to 9 and must not all be equal.
TEST_F(MapDrawTest, SlicePicturesKeepTwoToNineSeconds) {
    writeMap({.id = 1001, .columns = 12, .rows = 10, .deleted = {}});
    load(1001);
    MapDraw::LoadAll = true;
    viewColumns(0, 0, 0, 0);
    float shortest = 100;
    float longest = 0;
    int waiting = 0;
    for (int column = 0; column < 12; ++column) {
        for (int row = 0; row < 10; ++row) {
            const std::string name =
                "maps/s1001/s1001_" + std::to_string(row) + "_" + std::to_string(column) + ".webp";
            // The one started first has failed already: the map folder holds no pictures.
            auto request = pendingRequest(name);
            if (!request) continue;
            ++waiting;
            const float keep = request->keepTime();
            EXPECT_EQ(keep, static_cast<float>(static_cast<int>(keep))) << name;
            shortest = std::min(shortest, keep);
            longest = std::max(longest, keep);
        }
    }
    // Of the 120 slices at least 100 must still be pending, or the loop would have skipped too
    // many for the bounds to say much.
    EXPECT_GE(waiting, 100);
    EXPECT_GE(shortest, 2);
    EXPECT_LE(longest, 9);
    EXPECT_LT(shortest, longest);
}

// The object is destroyed while its picture is still on the way. When the picture arrives, the
// item must notice this, log it and hold no resource, yet still end in state 2.
TEST_F(MapDrawTest, APictureForADestroyedQuadIsGivenBack) {
    slicePicture(1001, 0, 0, 256);
    load(1001);
    viewColumns(0, 0, 0, 0);
    QOR_MapItem* item = draw->slice(0, 0);
    engine::Object::destroyImmediate(item->go());
    pumpLoader();
    EXPECT_TRUE(logged("地图已销毁:"));
    EXPECT_EQ(item->itemRes, nullptr);
    EXPECT_EQ(item->loadState, 2);
}

// Four pictures are refused with a log entry, and the item keeps its plain look without a fade
// component. The same item then accepts two, so the refusal leaves it usable.
TEST_F(MapDrawTest, MovingBackgroundsNeedOneToThreePictures) {
    load(1001);
    QOR_MapItem item;
    item.buildMapSlice(1001, 2, 1, QOR_MapItem::m_nullTexture(), nullptr, 0.1f, 0.2f);
    const std::vector<QOR_MapItem::TexturePtr> four(4, QOR_MapItem::m_nullTexture());
    item.buildMovingBgSlice(four, 0.5f, 0.5f, 1, 2, 2, 10);
    EXPECT_TRUE(logged("移动背景图数量大于3或等于0"));
    EXPECT_EQ(item.material()->shaderName(), QOR_MapItem::kPlainLook);
    EXPECT_EQ(item.go()->getComponent<MapMoveBg>(), nullptr);

    const std::vector<QOR_MapItem::TexturePtr> two(2, QOR_MapItem::m_nullTexture());
    item.buildMovingBgSlice(two, 0.5f, 0.25f, 1, 2, 2, 10);
    engine::Material* material = item.material();
    EXPECT_EQ(material->shaderName(), QOR_MapItem::kMovingLook);
    // For column 2 and row 1 with scales 0.5 and 0.25 the offset is 2 * 0.5 = 1 across and 1 - (1
    // + 1) * 0.25 = 0.5 up.
    EXPECT_EQ(material->getTextureOffset("_Bg2"), (engine::Vector2{1, 0.5f}));
    EXPECT_EQ(material->getTextureScale("_Bg1"), (engine::Vector2{0.5f, 0.25f}));
    EXPECT_EQ(material->getFloat("_SpeedY"), 2);
    auto* fade = item.go()->getComponent<MapMoveBg>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->bgCount, 2);
    EXPECT_EQ(fade->duration, 10);
    // The item was built here and not by MapDraw, so the test has to dispose it.
    item.dispose();
}

TEST_F(MapDrawTest, MovingBackgroundsFadeEachPictureInOverTheLerpTime) {
    load(1001);
    QOR_MapItem item;
    item.buildMapSlice(1001, 0, 0, QOR_MapItem::m_nullTexture(), nullptr, 0.1f, 0.1f);
    const std::vector<QOR_MapItem::TexturePtr> three(3, QOR_MapItem::m_nullTexture());
    item.buildMovingBgSlice(three, 0.5f, 0.5f, 0, 0, 2, 10);
    item.setActive(true);
    engine::Material* material = item.material();
    // Runs frames of 0.05 s up to a moment since startup. The small tolerance stops a rounding
    // error from adding one more frame. Time only moves forward, so the samples must be in rising
    // order.
    auto at = [&](double second) {
        while (engine::Time::realtimeSinceStartup() < second - 1e-6) frame(0.05);
    };
    struct Sample {
        double second;
        float lerp1;
        float lerp2;
    };
    // Picture 1 is due from 10 s, picture 2 from 20 s, picture 0 again from 30 s.
    const std::vector<Sample> samples = {
        {11.0, 0.5f, 0}, {12.5, 1.025f, 0}, {21.0, 1, 0.5f}, {31.0, 0, 0.5f}, {32.5, 0, -0.025f},
    };
    // A picture is due every 10 s and fades over 2 s, so one second after its start the value is
    // half way, 0.5. One frame changes it by 0.05 / 2 = 0.025, which is how far a finished fade
    // may pass its end; the tolerance of 0.03 is just above that step.
    for (const Sample& sample : samples) {
        at(sample.second);
        EXPECT_NEAR(material->getFloat("_Lerp1"), sample.lerp1, 0.03) << sample.second;
        EXPECT_NEAR(material->getFloat("_Lerp2"), sample.lerp2, 0.03) << sample.second;
    }
    item.dispose();
}
