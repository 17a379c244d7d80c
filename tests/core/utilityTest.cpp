/*
 * Runs the helpers for file digests, scene tree lookups and rectangle resizing. The digest cases
 * write bytes into a temporary folder and pass the file's path, the tree cases build small named
 * hierarchies, and the resize case works out its expected offsets from values read before the
 * call.
 */
#include "core/utility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "support/SceneTreeTest.h"
#include "support/TempFolder.h"

namespace {

class utilityTest : public ::testing::Test {
  protected:
    // Echo is a global switch, so TearDown has to turn it on again for the tests that follow.
    void SetUp() override { engine::Log::setEcho(false); }
    void TearDown() override { engine::Log::setEcho(true); }
    // Each call replaces the contents of the same file. The stream is a temporary that closes at
    // the end of its statement, so the bytes are written out before the path is returned, and
    // binary mode keeps them unchanged.
    std::string write(const std::string& bytes) {
        std::filesystem::path file = dir / "f.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    testsupport::TempFolder dir;
};

// Digests are 32 hex digits in upper case, and an empty file has one too. The last two inputs, 62
// and 80 bytes long, need a second 64-byte block.
TEST_F(utilityTest, Md5SumOfTheReferenceVectors) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [bytes, digest] : vectors) EXPECT_EQ(utility::Md5Sum(write(bytes)), digest);
}

TEST_F(utilityTest, Md5SumOfAFileLargerThanOneReadAndOfBinaryBytes) {
    std::string big(200 * 1024, 'a');
    // Offset 70000 lies beyond the first 64 KiB. If hashing stopped there, the two digests would
    // be equal and the last check would fail.
    big[70000] = '\0';
    std::string digest = utility::Md5Sum(write(big));
    EXPECT_EQ(digest.size(), 32u);
    big[70000] = 'a';
    EXPECT_NE(utility::Md5Sum(write(big)), digest);
}

TEST_F(utilityTest, Md5SumOfAMissingFileThrows) {
    EXPECT_THROW(utility::Md5Sum((dir / "missing").string()), std::runtime_error);
    // A folder is a case of its own: some systems let it be opened and fail only at the first
    // read.
    EXPECT_THROW(utility::Md5Sum(dir.path().string()), std::runtime_error);
}

using utilitySceneTest = SceneTreeTest;

TEST_F(utilitySceneTest, HierarchyText) {
    EXPECT_EQ(utility::GetHierarchy(makePath("Root/A/B")), "Root\\A\\B");
    EXPECT_EQ(utility::GetHierarchy(make("Alone")), "Alone");
    EXPECT_EQ(utility::GetHierarchy(nullptr), "");
}

// The root is itself named "x", to show that the search starts below it. A breadth-first search
// would find "c/x" before the deeper "a/b/x".
TEST_F(utilitySceneTest, ChildSearchIsDepthFirstAndSkipsTheParent) {
    engine::GameObject* root = make("x");
    engine::GameObject* deep = makePath("a/b/x", root);
    makePath("c/x", root);
    EXPECT_EQ(utility::FindAllChildByName(root->transform(), "x"), deep->transform());
    EXPECT_EQ(utility::FindAllChildByName(root->transform(), "c"), root->transform()->find("c"));
    EXPECT_EQ(utility::FindAllChildByName(root->transform(), "none"), nullptr);
}

TEST_F(utilitySceneTest, LayerReachesEveryDescendant) {
    engine::GameObject* root = make("root");
    engine::GameObject* leaf = makePath("a/b/c", root);
    engine::GameObject* side = makePath("d", root);
    utility::SetLayer(root, 5);
    for (engine::GameObject* o : {root, leaf, side, leaf->transform()->parent()->gameObject()}) {
        EXPECT_EQ(o->layer(), 5) << o->name();
    }
}

TEST_F(utilitySceneTest, RectangleResizesAroundItsPivotWhateverItsAnchors) {
    using engine::Vector2;
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, newSize;
    };
    const Case cases[] = {
        {"centred, grows", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {160, 80}},
        {"pivot lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {160, 80}},
        {"pivot upper right, shrinks", {0, 1}, {0, 1}, {1, 1}, {100, 50}, {40, 20}},
        {"stretched", {0, 0}, {1, 1}, {0.25f, 0.75f}, {-20, -20}, {500, 100}},
    };
    engine::GameObject* panel = make("Panel");
    // The stretched case takes its size from this parent: 400 by 200 less 20 each way is 380 by
    // 180.
    engine::RectTransform::of(panel)->setSizeDelta({400, 200});
    for (const auto& c : cases) {
        engine::GameObject* object = make(c.name, panel);
        auto* rect = engine::RectTransform::of(object);
        rect->setAnchorMin(c.anchorMin);
        rect->setAnchorMax(c.anchorMax);
        rect->setPivot(c.pivot);
        rect->setSizeDelta(c.sizeDelta);
        rect->setAnchoredPosition({30, -10});
        Vector2 offsetMin = rect->offsetMin(), offsetMax = rect->offsetMax();
        engine::Rect before = rect->rect();
        engine::Vector3 pivotAt = object->transform()->position();
        // The change in size is shared out by the pivot. In the stretched case d is (120, -80)
        // with pivot (0.25, 0.75), so the lower offset moves by (-30, 60) and the upper one by
        // (90, -20).
        Vector2 d = c.newSize - Vector2{before.width, before.height};

        utility::SetRectTransformSize(rect, c.newSize);

        engine::Rect after = rect->rect();
        EXPECT_EQ((Vector2{after.width, after.height}), c.newSize) << c.name;
        EXPECT_EQ(rect->offsetMin(), (offsetMin - Vector2{d.x * c.pivot.x, d.y * c.pivot.y}))
            << c.name;
        EXPECT_EQ(rect->offsetMax(),
                  (offsetMax + Vector2{d.x * (1 - c.pivot.x), d.y * (1 - c.pivot.y)}))
            << c.name;
        // Compared with a tolerance, because the position is recomputed from anchors and offsets
        // in floating point.
        EXPECT_TRUE(engine::Vector3::approximately(object->transform()->position(), pivotAt))
            << c.name;
    }
    // A null rectangle must be ignored.
    utility::SetRectTransformSize(nullptr, {1, 1});
}

}  // namespace
