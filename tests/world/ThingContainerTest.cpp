/*
 * Tests what a scene is populated with: exits, NPCs, collect points and effects built from spawn
 * tables. SetUp() writes the tables for scene 10, a test then calls sceneChanged() or a single
 * builder, and the results are read back from the entity registry by kind and record type. Dungeon
 * and edit mode are switched through GlobalVar before the build.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "world/MapSceneFixture.h"
#include "world/QOR_ExitData.h"

// Scene 10 with two exits, two rows of one NPC, a collect point with three spawns and sounds;
// what it builds is read back from the entity registry.
class ThingContainerTest : public MapSceneTest {
  protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        PlayerData::getInstance().data()->scene_id = 10;
        table("scenes_cfg", R"({"10": {"music": "bgm_10", "scence_sound": ["wind", 42]},
                                "11": {"name": "Harbour", "type": 1},
                                "12": {"name": "Hills"}})");
        // For scene 10 the protoid decides what a row becomes: 11 and 99 give exits to the scenes
        // of those numbers, 100001 gives an NPC and 100000 gives nothing. The row of scene 20 is
        // skipped but still counts in the numbering of the exits.
        table("npc_spawn_cfg", R"([
            {"sceneid": 10, "protoid": 11, "px": 1.5, "py": 2, "targetX": 7, "targetY": 8},
            {"sceneid": 20, "protoid": 10, "px": 1, "py": 1},
            {"sceneid": 10, "protoid": 100001, "px": 3, "py": 4, "dir": 90},
            {"sceneid": 10, "protoid": 100000, "px": 9, "py": 9},
            {"sceneid": 10, "protoid": 100001, "px": 5, "py": 6, "dir": 45},
            {"sceneid": 10, "protoid": 99, "px": 0, "py": 0}])");
        // Monster 4001, with monster_type 5, is a collect point. 4002 has another type, so its
        // spawn must not show up among them.
        table("monster_cfg", R"({"4001": {"id": 4001, "monster_type": 5, "jid": 7001},
                                 "4002": {"id": 4002, "monster_type": 2, "jid": 7002}})");
        table("monster_spawn_cfg", R"([
            {"sceneid": 10, "protoid": 4001, "px": 1, "py": 1, "dir": 0},
            {"sceneid": 10, "protoid": 4001, "px": 2, "py": 2, "dir": 0},
            {"sceneid": 10, "protoid": 4001, "px": 3, "py": 3, "dir": 180},
            {"sceneid": 10, "protoid": 4002, "px": 4, "py": 4, "dir": 0}])");
    }

    // The registered records of one kind and type, by id.
    template <typename Record>
    static std::map<std::int64_t, std::shared_ptr<Record>> registered(std::int32_t kind) {
        // Ordered by id, which makes the results independent of how the registry orders its
        // things.
        std::map<std::int64_t, std::shared_ptr<Record>> found;
        for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
            auto record = std::dynamic_pointer_cast<Record>(thing->data());
            // The record type alone is not enough, since NPCs and collect points share
            // MonsterData; the kind tells them apart.
            if (record && record->kind == kind) found[id] = std::move(record);
        }
        return found;
    }
    // Drops the ids but keeps their order, so index 0 is the lowest id. Records are moved out of
    // the temporary map only, and the registry keeps its own pointers.
    template <typename Record>
    static std::vector<std::shared_ptr<Record>> inOrder(std::int32_t kind) {
        std::vector<std::shared_ptr<Record>> list;
        for (auto& [id, record] : registered<Record>(kind)) list.push_back(std::move(record));
        return list;
    }
    static std::vector<std::shared_ptr<QOR_ExitData>> exits() {
        return inOrder<QOR_ExitData>(AnKind::EXIT);
    }
    static std::map<std::int64_t, std::shared_ptr<MonsterData>> npcs() {
        return registered<MonsterData>(AnKind::NPC);
    }
    static std::vector<std::shared_ptr<MonsterData>> collects() {
        return inOrder<MonsterData>(AnKind::COLLECT);
    }

    ThingContainer container;
};

TEST_F(ThingContainerTest, AWorldSceneGetsItsExitsNpcsAndCollectPoints) {
    container.sceneChanged();
    ASSERT_EQ(exits().size(), 2u);
    // An exit's id is 5000000 plus the index of its row in the table: row 0 gives 5000000 and row
    // 5 gives 5000005.
    EXPECT_EQ(exits()[0]->roleId, 5000000);
    EXPECT_EQ(exits()[0]->sceneId, 11);
    EXPECT_EQ(exits()[0]->kind, AnKind::EXIT);
    EXPECT_EQ(exits()[0]->category(), "sceneeffect");
    EXPECT_EQ(exits()[0]->srcCid(), "chuansong");
    EXPECT_FALSE(exits()[0]->showShadow);
    EXPECT_FLOAT_EQ(exits()[0]->px, 1.5f);
    EXPECT_FLOAT_EQ(exits()[0]->targetY, 8);
    EXPECT_EQ(exits()[0]->nickname(), "Harbour");
    // Row 5 of the whole table, whatever scene the rows before it belong to.
    EXPECT_EQ(exits()[1]->roleId, 5000005);
    // Scene 99 has no row in scenes_cfg, so there is no name to show.
    EXPECT_EQ(exits()[1]->nickname(), std::nullopt);
    EXPECT_TRUE(exits()[1]->IsLevelCanGotoScene());

    // Two rows of one prototype are one NPC, the later one; 100000 is nothing.
    ASSERT_EQ(npcs().size(), 1u);
    // The NPC's id is its protoid, so the second row lands on the same id as the first. The dir of
    // 45 shows that the later row won over the 90 of the earlier.
    const auto npc = npcs().at(100001);
    EXPECT_EQ(npc->kind, AnKind::NPC);
    EXPECT_EQ(npc->cid(), "100001");
    EXPECT_EQ(npc->hp(), 1);
    EXPECT_EQ(npc->maxHp(), 1);
    EXPECT_EQ(npc->dir, 45);
    EXPECT_EQ(npc->scene_id, 10);

    ASSERT_EQ(collects().size(), 3u);
    // The third spawn of 4001 gets 4001 * 1000 + 2 = 4001002, so spawns of one prototype do not
    // collide.
    EXPECT_EQ(collects()[2]->roleId, 4001 * 1000 + 2);
    EXPECT_EQ(collects()[2]->kind, AnKind::COLLECT);
    EXPECT_EQ(collects()[2]->cid(), "4001");
    EXPECT_EQ(collects()[2]->srcCid(), "7001");
    EXPECT_EQ(collects()[2]->dir, 180);
}

TEST_F(ThingContainerTest, ADungeonGetsOnlyItsSounds) {
    // The tables are the same as for the world scene; this value alone keeps the entities from
    // being built.
    GlobalVar::duplicateId = 3;
    container.sceneChanged();
    EXPECT_TRUE(exits().empty());
    EXPECT_TRUE(npcs().empty());
    EXPECT_TRUE(collects().empty());
}

TEST_F(ThingContainerTest, TheMapEditorPopulatesInsteadInEditMode) {
    table("npc_cfg", R"({"100001": {"id": 100001, "jid": "4001", "name": "smith"}})");
    GlobalVar::MapEditMode = true;
    // The spawn is added for the scene the map editor works with, not for scene 10 of the tables.
    NPCSpawnData::AddNPCSpawn(static_cast<std::uint32_t>(MapEditManager::heroScene()), 100001, 3,
                              3, 90, "smith");
    container.sceneChanged();
    EXPECT_NE(ThingUtil::instance().getThingById(100001), nullptr) << "the editor's marker";
    // Scene 10 has an NPC with id 100001 too, so it is the missing exits that show the normal
    // build was skipped.
    EXPECT_TRUE(exits().empty());
}

TEST_F(ThingContainerTest, MissingOrMalformedTablesBuildNothing) {
    table("npc_spawn_cfg", R"({"not": "a list"})");
    table("monster_spawn_cfg", "[]");
    // The builders are called one by one, so each has to cope with its bad or empty table itself.
    container.genrateExit();
    container.genrateNpc();
    container.genrateCollect();
    EXPECT_TRUE(exits().empty());
    EXPECT_TRUE(npcs().empty());
    EXPECT_TRUE(collects().empty());
}

TEST_F(ThingContainerTest, AWorldBossExitAsksForTheActivityLevel) {
    // room_id 11 is the scene the first exit leads to, which turns that exit into a world boss
    // exit.
    table("world_boss_act_cfg", R"({"1": {"room_id": 11, "boss_lv": 30}})");
    container.genrateExit();
    ASSERT_FALSE(exits().empty());
    EXPECT_TRUE(exits()[0]->IsForGotoAWBossScene());
    // The level is read when asked, not when the exit is built. The bound is inclusive: 29 is
    // refused and 30 passes.
    PlayerData::getInstance().data()->lvl(29);
    EXPECT_FALSE(exits()[0]->IsLevelCanGotoScene());
    PlayerData::getInstance().data()->lvl(30);
    EXPECT_TRUE(exits()[0]->IsLevelCanGotoScene());
}

TEST_F(ThingContainerTest, DisposeRemovesEveryEntityButTheHero) {
    container.sceneChanged();
    auto hero = std::make_shared<RolePlayer>();
    hero->data(PlayerData::getInstance().data());
    // Set before add(), as the hero is looked up by this id after the dispose.
    hero->data()->roleId = 1;
    ThingUtil::instance().add(hero);
    ASSERT_FALSE(exits().empty());
    container.dispose();
    EXPECT_TRUE(exits().empty());
    EXPECT_TRUE(npcs().empty());
    EXPECT_TRUE(collects().empty());
    EXPECT_EQ(ThingUtil::instance().getThingById(1), hero);
}

TEST_F(ThingContainerTest, SceneEffectsOfTypeZeroAreHandedOn) {
    // The first row gives px as text and no dir, the second has a type that is left out, and the
    // third gives neither scale nor rotation.
    table("scene_effect", R"({"10": [
        {"type": 0, "src": "fire", "px": "1.5", "py": 2, "pz": 3, "scale": 2, "isModel": 1,
         "rotation": "10,20,30"},
        {"type": 1, "src": "rain", "px": 0, "py": 0},
        {"type": 0, "src": "smoke", "px": 4, "py": 5, "dir": 90}]})");
    container.genrateEffect();
    const auto effects = inOrder<ScData>(AnKind::EFFECT);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->roleId, 100);
    EXPECT_EQ(effects[0]->kind, AnKind::EFFECT);
    EXPECT_FLOAT_EQ(effects[0]->px, 1.5f);
    EXPECT_EQ(effects[0]->pz, 3);
    // A single scale number applies to all three axes.
    EXPECT_EQ(effects[0]->scale(), (engine::Vector3{2, 2, 2}));
    EXPECT_TRUE(effects[0]->isModel);
    EXPECT_EQ(effects[0]->rotation, (engine::Vector3{10, 20, 30}));
    // The row has no dir, so the default of 180 applies.
    EXPECT_EQ(effects[0]->dir, 180);
    // Ids are 100 plus the row index, and the skipped row 1 still counts: row 2 gives 102.
    EXPECT_EQ(effects[1]->roleId, 102);
    EXPECT_EQ(effects[1]->dir, 90);
}
