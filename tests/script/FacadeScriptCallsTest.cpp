/*
 * Calls the facade through Lua source text, so each test covers the script binding as well as the
 * operation behind it. SetUp puts a script host on the "Main" object and hands it to LuaManager,
 * which script() uses to run one chunk at a time. The tests prepare entities or packages natively,
 * run a chunk, and then read the outcome from the native objects rather than from Lua results.
 */
#include <gtest/gtest.h>

#include <string>

#include "FacadeFixture.h"
#include "combat/battle/FightControl.h"
#include "core/LuaManager.h"
#include "core/LuaScriptMgr.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "ui/ConnectingView.h"

namespace {

using facade::FacadeTest;

// The facade as the sample scripts reach it: `UIInterface.instance` in the script host of the
// main scene.
class FacadeScriptCallsTest : public FacadeTest {
  protected:
    void SetUp() override {
        FacadeTest::SetUp();
        // The result of find is dereferenced unchecked, so an object named "Main" has to exist
        // once the base SetUp has returned.
        auto* scripts = engine::GameObject::find("Main")->addComponent<LuaScriptMgr>();
        LuaManager::instance().lua = scripts;
    }
    void TearDown() override {
        // The overlay and the manager's link to the script host are dropped before the base
        // fixture is torn down, so neither is carried into the next test.
        ConnectingView::destory();
        LuaManager::reset();
        FacadeTest::TearDown();
    }
    static void script(const std::string& code) {
        // The prefix and the code form a single chunk, so `ui` is visible to the code but, being a
        // local, is gone by the next call.
        LuaManager::instance().lua->lua()->engine().doString("local ui = UIInterface.instance; " +
                                                             code);
    }
};

TEST_F(FacadeScriptCallsTest, ClearHeroNextSkillForgetsTheSkillQueuedBehindTheAttack) {
    auto made = hero();
    FightControl& fight = *made->fightControl;
    // The attack is stamped with the current time so that it is still running when the second
    // skill arrives; that is why 400011002 ends up queued.
    fight.setAttackTime(static_cast<float>(engine::Time::realtimeSinceStartup()), 400011001, 0);
    ASSERT_TRUE(fight.isFighting());
    fight.useSkill(400011002, 0, false, false);
    ASSERT_EQ(fight.nextSkill(), 400011002);

    script("ui:ClearHeroNextSkill()");
    EXPECT_EQ(fight.nextSkill(), 0);
    EXPECT_TRUE(fight.isFighting()) << "the running attack goes on";

    ThingUtil::reset();
    script("ui:ClearHeroNextSkill()");  // without a hero: nothing
}

TEST_F(FacadeScriptCallsTest, SetPlayerForceUpdateForcesTheActionOfTheNamedEntity) {
    auto living = ThingUtil::instance().addAnimal(monster(6, 2, 3));
    script("ui:SetPlayerForceUpdate(6, 7, true, 2, 0, false)");
    EXPECT_EQ(living->curAction(), 7);

    script("ui:SetPlayerForceUpdate(99, 9, true, 1, 0, false)");  // no such entity
    EXPECT_EQ(living->curAction(), 7);

    // A dead entity takes only the death action.
    std::dynamic_pointer_cast<AnData>(living->data())->hp(0);
    script("ui:SetPlayerForceUpdate(6, 8, true, 1, 0, false)");
    EXPECT_EQ(living->curAction(), 7);
    script("ui:SetPlayerForceUpdate(6, 4, true, -1, 4, false)");
    EXPECT_EQ(living->curAction(), 4);
}

TEST_F(FacadeScriptCallsTest, TheConnectingOverlayShowsItsTipAndHides) {
    // The package is registered before the first show call because the view is loaded from it. The
    // child has to be called "Tips" and carry a Text, as that is where the tip is looked up below.
    inPackage(ConnectingView::kBundle,
              loader::packed(ConnectingView::kBundle,
                             {{ConnectingView::kAsset,
                               engine::AssetKind::Prefab,
                               results::textBytes(R"({"name": "connectingview", "components": [
                           {"class": "RectTransform"}], "children": [{"name": "Tips",
                           "components": [{"class": "RectTransform"}, {"class": "Text"}]}]})"),
                               {}}}));
    script("ui:ShowConnectingView('同步服务端数据....', 0)");
    pumpAll();
    engine::MainLoop::runFrame();
    ASSERT_TRUE(ConnectingView::IsOpen());
    engine::GameObject* view = engine::GameObject::find("ConnectingView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->transform()->find("Tips")->gameObject()->getComponent<engine::Text>()->text(),
              "同步服务端数据....");
    script("ui:HideConnectingView()");
    EXPECT_FALSE(ConnectingView::IsOpen());

    // With a time the overlay goes by itself.
    script("ui:ShowConnectingView('登录中...', 1)");
    pumpAll();
    ASSERT_TRUE(ConnectingView::IsOpen());
    // Three steps of 0.6 add up to 1.8, past the time of 1 given above. Each step is followed by a
    // frame so the view gets a chance to act on it.
    for (int i = 0; i < 3; ++i) {
        advance(0.6);
        engine::MainLoop::runFrame();
    }
    EXPECT_FALSE(ConnectingView::IsOpen());
}

}  // namespace
