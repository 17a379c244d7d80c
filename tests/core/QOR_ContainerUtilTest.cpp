/*
 * Builds small scene trees and checks the lookups on them: cached search by name or path, search
 * for a bone below a transform, and building a path from an object's ancestors. Only getConainer
 * keeps state between calls, a static cache that the fixture clears around each test so that no
 * entry outlives the scene it came from.
 */
#include "core/QOR_ContainerUtil.h"

#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "support/SceneTreeTest.h"

namespace {

class QOR_ContainerUtilTest : public SceneTreeTest {
  protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        QOR_ContainerUtil::clearAll();
    }
    void TearDown() override {
        // Cleared before the base class takes down the scene whose objects the cache refers to.
        QOR_ContainerUtil::clearAll();
        SceneTreeTest::TearDown();
    }
};

TEST_F(QOR_ContainerUtilTest, CachesUntilTheObjectIsDestroyed) {
    engine::GameObject* thing = makePath("World/Thing");
    EXPECT_EQ(QOR_ContainerUtil::getConainer("Thing"), thing);
    thing->setName("Renamed");  // a second search would miss it now
    EXPECT_EQ(QOR_ContainerUtil::getConainer("Thing"), thing);

    engine::Object::destroyImmediate(thing);
    engine::GameObject* replacement = make("Thing");
    // The destroyed object's entry is not returned; the name is searched again and finds the
    // replacement.
    EXPECT_EQ(QOR_ContainerUtil::getConainer("Thing"), replacement);

    QOR_ContainerUtil::clearAll();
    replacement->setName("Gone");
    // With the cache cleared, the search goes by current names and finds no "Thing".
    EXPECT_EQ(QOR_ContainerUtil::getConainer("Thing"), nullptr);
}

TEST_F(QOR_ContainerUtilTest, MissesAreSearchedAgainAndPathsAndActivityCount) {
    EXPECT_EQ(QOR_ContainerUtil::getConainer("UIRoot"), nullptr);
    engine::GameObject* ui = make("UIRoot");
    EXPECT_EQ(QOR_ContainerUtil::getConainer("UIRoot"), ui);

    engine::GameObject* panel = makePath("UIRoot/Layer/Panel");
    EXPECT_EQ(QOR_ContainerUtil::getConainer("UIRoot/Layer/Panel"), panel);

    engine::GameObject* hidden = make("Hidden");
    hidden->setActive(false);
    // Inactive objects are not found.
    EXPECT_EQ(QOR_ContainerUtil::getConainer("Hidden"), nullptr);
}

TEST_F(QOR_ContainerUtilTest, BonesAreFoundDepthFirst) {
    engine::GameObject* model = make("model");
    makePath("Deep/a/b/c/d", model);
    engine::GameObject* bone = makePath("Body/Spine/Bip001 R Finger1", model);
    EXPECT_EQ(QOR_ContainerUtil::findBoneTransform(model->transform(), "Bip001 R Finger1"),
              bone->transform());

    // This match lies one level deeper than the one under Leg, so a search level by level would
    // return the other.
    engine::GameObject* first = makePath("Arm/Hand/mount_point001", model);
    makePath("Leg/mount_point001", model);
    // Body holds no mount point; Arm comes before Leg.
    EXPECT_EQ(QOR_ContainerUtil::findBoneTransform(model->transform(), "mount_point001"),
              first->transform());
    // A path may match below any descendant: Spine is a child of Body, not of the model.
    EXPECT_EQ(QOR_ContainerUtil::findBoneTransform(model->transform(), "Spine/Bip001 R Finger1"),
              bone->transform());
    EXPECT_EQ(QOR_ContainerUtil::findBoneTransform(model->transform(), "R_wuqi"), nullptr);
    EXPECT_EQ(QOR_ContainerUtil::findBoneTransform(nullptr, "R_wuqi"), nullptr);
}

TEST_F(QOR_ContainerUtilTest, PathNamesStopBeforeTheNamedAncestor) {
    engine::GameObject* leaf = makePath("Root/Stop/A/B/C");
    EXPECT_EQ(QOR_ContainerUtil::genName(leaf, "Stop"), "A/B/C");
    EXPECT_EQ(QOR_ContainerUtil::genName(leaf, "none"), "Root/Stop/A/B/C");
    // The leaf's own name does not stop the walk; comparison begins with its parent. Hence "C"
    // yields the full path and "B" just "C".
    EXPECT_EQ(QOR_ContainerUtil::genName(leaf, "C"), "Root/Stop/A/B/C");
    EXPECT_EQ(QOR_ContainerUtil::genName(leaf, "B"), "C");
}

}  // namespace
