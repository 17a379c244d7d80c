/*
 * Checks how the automatic battle chooses what to attack, approach or collect. isTargetSuit judges
 * a single record by its kind, the dungeon and, for players, the PK mode. findNearestThing
 * searches the registered things by kind, distance and optional cid, and findTarget first tries to
 * keep the current selection before it looks for a new one. The rules read shared state in
 * PlayerData, GlobalVar and ThingUtil, so a test that changes the dungeon or the collecting id
 * puts it back before going on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "HeroFixture.h"
#include "data/QOR_ConfigManager.h"
#include "entities/records/ActorSceneObjType.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"

namespace {

using engine::Vector2;

// These ids must match the keys "5" and "6" of the table put in by SetUp, whose dup_type makes the
// rules treat them as arena and guild war.
constexpr std::int32_t kArenaDungeon = 5;
constexpr std::int32_t kGuildWarDungeon = 6;

class HookTargetTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        QOR_ConfigManager::getInstance().putTable(
            "dup_cfg", {{"5", {{"dup_type", 10}}}, {"6", {{"dup_type", 15}}}});
        // The distances in the tests are measured from this point: a thing at (0.5, 14.5) is 14
        // away.
        h = &hero(0.5f, 0.5f);
    }
    // Registers a thing and returns its record, which the tests go on changing. The targets are
    // judged by the record as it is at the time of the check.
    template <typename Record>
    std::shared_ptr<Record> add(std::int64_t id, std::int32_t kind, Vector2 at) {
        auto record = std::make_shared<Record>();
        record->roleId = id;
        record->kind = kind;
        record->px = at.x;
        record->py = at.y;
        record->hp(10);
        // Decided at compile time, so each record type is passed just to the function that accepts
        // it; an ordinary if would have to compile both calls.
        if constexpr (std::is_same_v<Record, UsData>) {
            ThingUtil::instance().addUser(record);
        } else {
            ThingUtil::instance().addAnimal(record);
        }
        return record;
    }
    std::shared_ptr<UsData> rival(std::int64_t id) {
        return add<UsData>(id, AnKind::PLAYER, {2, 2});
    }
    static HookControl& hook() { return HookControl::Instance(); }
    static RoleData& me() { return *PlayerData::getInstance().data(); }

    RolePlayer* h = nullptr;
};

TEST_F(HookTargetTest, ThePkModeDecidesWhichPlayersSuit) {
    me().camp_id(1);
    me().guildId = 3;
    me().teamId = 5;
    // Each rival differs from the hero in one thing only.
    auto like = [&](std::int64_t id) {
        auto record = rival(id);
        record->camp_id(1);
        record->guildId = 3;
        record->teamId = 5;
        return record;
    };
    auto campRival = like(10);
    campRival->camp_id(2);
    auto guildRival = like(11);
    guildRival->guildId = 7;
    auto teamRival = like(12);
    teamRival->teamId = 8;
    auto villain = like(13);
    villain->pk_num = 4;
    // The monster shows which modes leave monsters open to attack: 0 to 4 do, 5 and -1 do not.
    auto monster = add<MonsterData>(14, AnKind::MONSTER, {2, 2});
    struct Case {
        std::int32_t pkState;
        std::vector<bool> suits;  // camp rival, guild rival, team rival, villain, monster
    };
    // Modes 1, 2 and 3 compare camp, guild and team, and mode 4 goes by pk_num. In mode 1 the
    // guild rival does not suit, because it shares the hero's camp 1; only camp 2 does.
    const Case cases[] = {
        {0, {false, false, false, false, true}},   {1, {true, false, false, false, true}},
        {2, {false, true, false, false, true}},    {3, {false, false, true, false, true}},
        {4, {false, false, false, true, true}},    {5, {false, false, false, false, false}},
        {-1, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pkState);
        me().pk_state = c.pkState;
        // Must keep the order of the suits column.
        const std::vector<AnData*> targets{campRival.get(), guildRival.get(), teamRival.get(),
                                           villain.get(), monster.get()};
        std::vector<bool> suits;
        for (AnData* target : targets) suits.push_back(hook().IsTargetSuitByPKState(*target));
        EXPECT_EQ(suits, c.suits);
    }
    // Through the full test, a player in a safe area never suits; a monster ignores the mode.
    me().pk_state = 1;
    EXPECT_TRUE(hook().isTargetSuit(*campRival, false, false));
    campRival->safeArea = true;
    EXPECT_FALSE(hook().isTargetSuit(*campRival, false, false));
    // Mode 5 made the monster unsuitable in the table above, yet it suits here, since the full
    // test does not ask the mode about monsters.
    me().pk_state = 5;
    EXPECT_TRUE(hook().isTargetSuit(*monster, false, false));
    EXPECT_FALSE(hook().isTargetSuit(*monster, false, true)) << "a beneficial skill";
}

TEST_F(HookTargetTest, DungeonsDropsAndCollectPointsHaveTheirOwnRules) {
    auto monster = add<MonsterData>(20, AnKind::MONSTER, {2, 2});
    auto player = rival(21);
    me().pk_state = 1;
    // Mode 1 and another camp make the player a valid target, so the guild war check differs from
    // the monster's by kind alone.
    player->camp_id(2);
    GlobalVar::duplicateId = kGuildWarDungeon;
    EXPECT_FALSE(hook().isTargetSuit(*monster, false, false)) << "no monsters in a guild war";
    EXPECT_TRUE(hook().isTargetSuit(*player, false, false));
    GlobalVar::duplicateId = kArenaDungeon;
    // Passes true for a beneficial skill, which rules a monster out elsewhere; in the arena it
    // does not matter.
    EXPECT_TRUE(hook().isTargetSuit(*monster, false, true)) << "the arena: anyone but the hero";
    EXPECT_FALSE(hook().isTargetSuit(*PlayerData::getInstance().data(), false, false));
    // Back to no dungeon, so that drops and collect points are judged by the ordinary rules.
    GlobalVar::duplicateId = 0;

    auto drop = add<SceneObjData>(30, AnKind::SCENE_OBJ, {1, 1});
    drop->subType = ActorSceneObjType::eDrop;
    auto point = add<SceneObjData>(31, AnKind::SCENE_OBJ, {1, 1});
    point->subType = ActorSceneObjType::eCollect;
    EXPECT_TRUE(hook().isTargetSuit(*drop, false, true));
    EXPECT_TRUE(hook().isTargetSuit(*point, false, false));
    GlobalVar::m_CollectingId = 31;
    EXPECT_FALSE(hook().isTargetSuit(*point, false, false)) << "collected now";
    // Ends the collecting first, so that the bar on id 31 is the one reason left for the refusal.
    GlobalVar::m_CollectingId = -1;
    ThingUtil::instance().AddNotCollectObj(31);
    EXPECT_FALSE(hook().CheckCollectObjsInHook(31)) << "barred by the scripts";
}

TEST_F(HookTargetTest, TheSelectionStaysWithinFifteenUnitsElseTheNearestIsSelected) {
    add<MonsterData>(40, AnKind::MONSTER, {0.5f, 14.5f});  // 14 away
    add<MonsterData>(41, AnKind::MONSTER, {0.5f, 16.5f});  // 16 away
    add<MonsterData>(42, AnKind::MONSTER, {6.5f, 0.5f});   // 6 away
    add<MonsterData>(43, AnKind::MONSTER, {0.5f, 4.5f});   // 4 away
    add<MonsterData>(44, AnKind::NPC, {0.5f, 1.5f});
    const std::vector<std::int32_t> kinds{AnKind::MONSTER, AnKind::PLAYER, AnKind::NPC};
    PlayerData& player = PlayerData::getInstance();

    player.setSelectedId(40);
    // The distance of 5 limits the search for a new target, not the selection: 40 stays although
    // it is 14 away and 43 is nearer.
    EXPECT_EQ(hook().findTarget(kinds, true, 5, std::nullopt, true, true), 40);
    player.setSelectedId(41);
    // At 16 units the selection is given up. Of the others, 42 is 6 away and outside the search
    // distance, 43 is 4 away. The NPC is nearer still and its kind is listed, but it is passed
    // over with true as the fifth argument.
    EXPECT_EQ(hook().findTarget(kinds, true, 5, std::nullopt, true, true), 43);
    EXPECT_EQ(player.selectedId(), 43) << "the new target is selected";
    player.setSelectedId(44);
    EXPECT_EQ(hook().findTarget({AnKind::NPC}, true, 5, std::nullopt, false, true), 44)
        << "an NPC selection never stays, the nearest NPC is found again";
    player.setSelectedId(0);
    // The nearest monster is 4 away and the limit is 3: the result is 0 and nothing gets selected.
    EXPECT_EQ(hook().findTarget({AnKind::MONSTER}, true, 3, std::nullopt, true, true), 0);
    EXPECT_EQ(player.selectedId(), 0);
}

TEST_F(HookTargetTest, ACollectablePointGoesBeforeANearerMonster) {
    // Built by hand because it is registered through addCollectThing, not addAnimal. It lies 12
    // units from the hero, the monster only 3.
    auto point = std::make_shared<SceneObjData>();
    point->roleId = 50;
    point->kind = AnKind::SCENE_OBJ;
    point->subType = ActorSceneObjType::eCollect;
    point->px = 0.5f;
    point->py = 12.5f;
    ThingUtil::instance().addCollectThing(point);
    auto monster = add<MonsterData>(51, AnKind::MONSTER, {0.5f, 3.5f});
    monster->cid(std::string("900"));
    const std::vector<std::int32_t> kinds{AnKind::MONSTER, AnKind::SCENE_OBJ};
    // Turns a null result into 0, so that "nothing found" can be compared like an id.
    auto id = [](ThingPlayer* thing) { return thing ? thing->data()->roleId : 0; };

    GlobalVar::isMaxInSnatching = true;
    EXPECT_EQ(id(hook().findNearestThing(kinds, true, 15, std::nullopt, true, true)), 51)
        << "nothing to collect while the snatch is full";
    GlobalVar::isMaxInSnatching = false;
    EXPECT_EQ(id(hook().findNearestThing(kinds, true, 15, std::nullopt, true, true)), 50);
    // The priority holds only if the caller lists the kind: without SCENE_OBJ the point is left
    // out.
    EXPECT_EQ(id(hook().findNearestThing({AnKind::MONSTER}, true, 15, std::nullopt, true, true)),
              51);
    EXPECT_EQ(id(hook().findNearestThing(kinds, true, 10, std::nullopt, true, true)), 51)
        << "the point lies beyond the distance";
    // The fourth argument is a cid the monster has to match; "900" does, "901" finds nothing.
    EXPECT_EQ(id(hook().findNearestThing({AnKind::MONSTER}, true, 15, "901", true, true)), 0);
    EXPECT_EQ(id(hook().findNearestThing({AnKind::MONSTER}, true, 15, "900", true, true)), 51);

    // In the arena with only the hero and one rival, the rival at any distance.
    ThingUtil::instance().removeThing(50);
    ThingUtil::instance().removeThing(51);
    // Drops the registered things, the hero among them, so the hero has to be created again before
    // the rival is added.
    ThingUtil::reset();
    RolePlayer& again = hero(0.5f, 0.5f);
    (void)again;
    add<UsData>(52, AnKind::PLAYER, {0.5f, 60});
    GlobalVar::duplicateId = kArenaDungeon;
    // The rival is 59.5 units away and a player, while the call asks for monsters within 1 unit:
    // with two in the arena neither limit applies.
    EXPECT_EQ(id(hook().findNearestThing({AnKind::MONSTER}, true, 1, std::nullopt, true, true)),
              52);
    GlobalVar::duplicateId = 0;
}

}  // namespace
