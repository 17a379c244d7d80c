/*
 * Checks the plain values behind resource loading: when two bound callbacks are equal, which
 * loader class a file kind belongs to, and what the static containers of the manager hold after a
 * reset. The first two tests work on values alone and need no fixture. The last one changes static
 * members of LoadManager, which outlive a single test, so it resets them before its closing
 * checks.
 */
#include "resources/LoadManager.h"

#include <gtest/gtest.h>

#include "resources/LoadFileType.h"
#include "resources/LoadRequest.h"

namespace {

struct Requester {
    void onLoaded(LoadRequest&, const std::any&) {}
    void onOther(LoadRequest&, const std::any&) {}
};

// Both halves count in the comparison: a and b differ only in the object, onLoaded and onOther
// only in the function.
TEST(LoadRequestTest, ACallbackIsItsFunctionOnItsObject) {
    Requester a;
    Requester b;
    using Completion = LoadRequest::DownCompleteDelegate;
    EXPECT_EQ(Completion::bind(&a, &Requester::onLoaded),
              Completion::bind(&a, &Requester::onLoaded));
    EXPECT_NE(Completion::bind(&a, &Requester::onLoaded),
              Completion::bind(&b, &Requester::onLoaded));
    EXPECT_NE(Completion::bind(&a, &Requester::onLoaded),
              Completion::bind(&a, &Requester::onOther));
}

TEST(LoadFileTypeTest, KindsShareTheirLoaderClass) {
    const std::pair<int, int> cases[] = {{0, 1},  {1, 2},  {2, 0},  {3, 0}, {4, 0},
                                         {5, 1},  {6, 3},  {7, 2},  {8, 0}, {9, 1},
                                         {10, 4}, {11, 0}, {12, 0}, {-1, 0}};
    // Kinds are raw numbers, so 12 and -1 can be passed too; both must give class 0.
    for (auto [kind, loaderClass] : cases) {
        EXPECT_EQ(loaderClassOf(static_cast<LoadFileType>(kind)), loaderClass) << kind;
    }
}

TEST(LoadManagerTest, TheNeverReleasedResourcesAreFixedAtStart) {
    const NameSet expected = {"effects/uieffect/ui_kuan_zise",
                              "effects/uieffect/ui_kuan_huangse",
                              "effects/uieffect/ui_kuan_hongse",
                              "effects/texture/effect00993",
                              "effects/texture/b-dg-009",
                              "effects/material/effect00057",
                              "effects/texture/effect00995",
                              "effects/materials/star4color",
                              "effects/uieffect/ui_main_icon",
                              "audio/gongji_1",
                              "audio/gongji_2",
                              "audio/gongji_3",
                              "audio/gongji_4",
                              "audio/gongji_5",
                              "effects/texture/glow_185",
                              "uiimage/common/juese_bg"};
    EXPECT_EQ(LoadManager::m_sharedRes, expected);
    // Disturbs all three containers first, so the reset has to restore the erased name as well as
    // empty the other two.
    LoadManager::m_sharedRes.erase("audio/gongji_1");
    LoadManager::m_isDep.insert("effects/a");
    LoadManager::m_DownloadingErrors.emplace("maps/s1/a.jpg", std::nullopt);
    LoadManager::reset();
    EXPECT_EQ(LoadManager::m_sharedRes, expected);
    EXPECT_TRUE(LoadManager::m_isDep.empty());
    EXPECT_TRUE(LoadManager::m_DownloadingErrors.empty());
}

}  // namespace
