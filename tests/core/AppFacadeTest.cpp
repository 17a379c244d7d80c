/*
 * Checks what AppFacade does with named notifications. walkingHero sets up a hero who is hooking
 * and has a pending action; a test then sends a notification and looks at the hooking flag, the
 * action and the stop time. START_UP and PLAYER_END_COLLECT must leave the hero as he was, while
 * PLAYER_STOP acts according to the type and value of its body.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "combat/HookControl.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "engine/facade/View.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_WaitArriveAction.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"

namespace {

class AppFacadeTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    // Runs before and after each test, because all of this state is shared by the whole process
    // and a leftover hero or hooking flag would change the next starting point.
    static void resetAll() {
        AppFacade::reset();
        HookControl::reset();
        GlobalVar::reset();
        ThingUtil::reset();
        PlayerData::reset();
        RolePlayer::setHero(nullptr);
        // The hero's objects go with the scene, before the engine's own statics.
        engine::MainLoop::reset();
    }
    // A hooking, registered hero with a pending arrive action.
    static RolePlayer& walkingHero() {
        // PlayerData and the entity receive the same record, and its id equals GlobalVar::roleId,
        // so lookups by either route lead to one player.
        auto record = std::make_shared<RoleData>();
        record->roleId = 77;
        record->kind = AnKind::PLAYER;
        GlobalVar::roleId = 77;
        PlayerData::getInstance().data(record);
        auto hero = std::make_shared<RolePlayer>();
        hero->data(record);
        ThingUtil::instance().add(hero);
        RolePlayer::setHero(hero);
        // The tests only look at whether this pointer survives, so the action needs no content.
        hero->_actionVo = std::make_shared<QOR_WaitArriveAction>(nullptr);
        GlobalVar::hooking = true;
        return *hero;
    }
};

TEST_F(AppFacadeTest, TheTableMapsStartUpAndThePlayerNotificationsOnly) {
    auto& facade = AppFacade::getInstance();
    for (const char* name : {"START_UP", "PLAYER_MOVE", "PLAYER_STOP", "PLAYER_END_COLLECT",
                             "ADD_ONE_BUFF", "PLAYER_ATTACK"})
        EXPECT_TRUE(facade.hasCommand(name)) << name;
    for (const char* name : {"GUIDE_ENTER_MAP", "PLAYER_JOY_RUN", "WIN_SHOW_HIDE"})
        EXPECT_FALSE(facade.hasCommand(name)) << name;

    // START_UP runs the start-up macro, which prepares nothing: the hero walks on, the model
    // holds no proxy, and the notification goes out once per send with no body.
    RolePlayer& hero = walkingHero();
    int sent = 0;
    // The observer writes to a local counter, so START_UP must not be sent once this test has
    // returned.
    facade.view().addObserver("START_UP", engine::NotificationObserver::withKey(
                                              engine::DelegateKey::named(&sent, "start"),
                                              [&sent](const engine::Notification& n) {
                                                  EXPECT_FALSE(n.body().has_value());
                                                  ++sent;
                                              }));
    facade.startup();
    // A repeated start-up must not register anything twice: two sends give a count of 2, not 3 or
    // more.
    facade.startup();
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(&AppFacade::getInstance(), &facade);
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_TRUE((hero._actionVo != nullptr));
    EXPECT_EQ(facade.model().retrieveProxy("START_UP"), nullptr);
    EXPECT_TRUE(facade.hasCommand("START_UP"));
}

TEST_F(AppFacadeTest, PlayerStopKeepsTheActionOnlyForANonZeroBody) {
    struct Case {
        const char* name;
        std::any body;
        bool keepsWalk;
        bool locks;
    };
    engine::Time::useManualClock();
    // A lock is recognised by a stopMoveTime above 0, so the clock is moved off zero first.
    engine::Time::advanceManualClock(5);
    // A body that is not an integer stops the hero and leaves action and move lock alone.
    for (const Case& c :
         {Case{"no body", {}, false, true}, Case{"body 1", std::int32_t{1}, true, true},
          Case{"body 0", std::int32_t{0}, false, true},
          Case{"text body", std::string("1"), true, false}}) {
        // Each case gets a new hero with hooking on, since the case before has switched it off.
        RolePlayer& hero = walkingHero();
        AppFacade::getInstance().sendNotification("PLAYER_STOP", c.body);
        EXPECT_FALSE(GlobalVar::hooking) << c.name;
        EXPECT_EQ((hero._actionVo != nullptr), c.keepsWalk) << c.name;
        EXPECT_EQ(hero.stopMoveTime > 0, c.locks) << c.name;
    }
    // The clock is shared as well; later tests would otherwise stay on manual time.
    engine::Time::reset();
    engine::Time::useRealClock();
}

TEST_F(AppFacadeTest, OtherPlayerNotificationsChangeNothing) {
    RolePlayer& hero = walkingHero();
    AppFacade::getInstance().sendNotification("PLAYER_END_COLLECT", std::int32_t{3});
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_TRUE((hero._actionVo != nullptr));
}

}  // namespace
