/*
 * Checks how a monster record answers from its config row, from values set on it and from
 * fallbacks when the row or a field is missing. The fixture loads three monster rows, one full,
 * one with only a jid and one with text in number fields, and a single NPC row. Each test sets a
 * cid, which selects the row, and reads the getters.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"

namespace {

class MonsterDataTest : public RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        loadTables({{"monster_cfg", R"({
            "3001": {"name": "Wolf King", "jid": "6100", "model_src": "wolf_body",
                     "dead_sound": "wolf_die", "effect": "fire", "head_src": "h3001",
                     "material": "fur", "monster_type": 5, "F0": 1, "scale": "1.5",
                     "width": 80, "effect_path": "effects/a", "effect_name": "a",
                     "effect_pivot": "top", "hurt": 1, "life_num": 3, "lvl": 40,
                     "repelled": 0, "noAutoAttack": 1, "panel_offset_x": -4,
                     "panel_offset_y": 12, "words": "grr"},
            "3002": {"jid": "6200"},
            "3003": {"scale": "big", "width": "wide", "lvl": "x"}})"},
                    {"npc_cfg", R"({"9001": {"name": "Elder", "jid": "npc_elder"}})"}});
    }
};

TEST_F(MonsterDataTest, StartsAsAMonster) {
    MonsterData data;
    EXPECT_EQ(data.kind, AnKind::MONSTER);
    EXPECT_EQ(data.category(), "monster");
}

TEST_F(MonsterDataTest, AnswersFromItsRow) {
    MonsterData data;
    data.cid("3001");
    data.scale({2, 2, 1});
    EXPECT_EQ(data.cid(), "3001");
    EXPECT_EQ(data.deadSound(), "wolf_die");
    EXPECT_EQ(data.effect(), "fire");
    EXPECT_EQ(data.headSrc(), "h3001");
    EXPECT_EQ(data.material(), "fur");
    EXPECT_EQ(data.modelSrc(), "wolf_body");
    EXPECT_EQ(data.srcCid(), "6100");
    EXPECT_EQ(data.monster_type(), 5);
    EXPECT_EQ(data.isboss(), 1);
    EXPECT_EQ(data.nickname(), "Wolf King");
    const engine::Vector3 scale = data.scale();
    // The row's scale multiplies the record's own: 2 × 1.5 = 3 for x and 1 × 1.5 = 1.5 for z. The
    // volume is the width divided by 100, so 80 gives 0.8.
    EXPECT_FLOAT_EQ(scale.x, 3);
    EXPECT_FLOAT_EQ(scale.z, 1.5f);
    EXPECT_FLOAT_EQ(data.volume(), 0.8f);
    EXPECT_EQ(data.effectPath(), "effects/a");
    EXPECT_EQ(data.effectName(), "a");
    EXPECT_EQ(data.effectPivot(), "top");
    // The flag works in reverse: a hurt of 1 in the row gives false, and a row without the field
    // gives true.
    EXPECT_FALSE(data.hurt());
    EXPECT_EQ(data.life_num(), 3);
    EXPECT_EQ(data.lvl(), 40);
    EXPECT_TRUE(data.repelled());
    EXPECT_EQ(data.noAutoAttack(), 1);
    EXPECT_EQ(data.panel_offset_x(), -4);
    EXPECT_EQ(data.panel_offset_y(), 12);
    EXPECT_EQ(data.words(), "grr");
}

TEST_F(MonsterDataTest, OwnValuesWinOverTheRow) {
    MonsterData data;
    data.cid("3001");
    data.lvl(12);
    data.nickname("Named");
    EXPECT_EQ(data.lvl(), 12);
    EXPECT_EQ(data.nickname(), "Named");
    // A level of 0 counts as not set, so the row's 40 shows again.
    data.lvl(0);
    EXPECT_EQ(data.lvl(), 40);
}

TEST_F(MonsterDataTest, TheRowNameIsKeptOnceRead) {
    MonsterData data;
    data.cid("3001");
    EXPECT_EQ(data.nickname(), "Wolf King");
    // Row 3002 has no name, yet the name stays: the first read stored it in the record, and a new
    // cid does not clear it.
    data.cid("3002");
    EXPECT_EQ(data.nickname(), "Wolf King");
}

TEST_F(MonsterDataTest, NpcRowsServeWhenNoMonsterMatches) {
    MonsterData data;
    data.cid("9001");
    EXPECT_EQ(data.nickname(), "Elder");
    // The row has no model_src, so the jid serves as the model.
    EXPECT_EQ(data.modelSrc(), "npc_elder");
}

TEST_F(MonsterDataTest, MissingRowOrFieldsTakeTheFallbacks) {
    for (const char* id : {"404", "3002"}) {
        MonsterData data;
        data.cid(id);
        data.scale({2, 3, 4});
        // Without a row the cid itself becomes the model name; with a row that lacks model_src it
        // is the jid, here "6200".
        const std::string expectedModel = std::string(id) == "404" ? "404" : "6200";
        EXPECT_EQ(data.srcCid(), expectedModel) << id;
        EXPECT_EQ(data.modelSrc(), expectedModel) << id;
        EXPECT_EQ(data.nickname(), std::nullopt) << id;
        EXPECT_EQ(data.deadSound(), std::nullopt) << id;
        EXPECT_EQ(data.monster_type(), 0) << id;
        EXPECT_TRUE(data.hurt()) << id;
        EXPECT_TRUE(data.repelled()) << id;
        EXPECT_EQ(data.lvl(), 0) << id;
        EXPECT_FLOAT_EQ(data.volume(), 0) << id;
        // A missing scale counts as a factor of 1, so the record's own 3 comes through unchanged.
        EXPECT_FLOAT_EQ(data.scale().y, 3) << id;
    }
    // Without a cid there is nothing to fall back on, so the model source has no value.
    MonsterData none;
    EXPECT_EQ(none.srcCid(), std::nullopt);
    EXPECT_EQ(none.config(), nullptr);
}

TEST_F(MonsterDataTest, ValuesThatAreNotNumbersReadAsAbsent) {
    MonsterData data;
    data.cid("3003");
    data.scale({2, 2, 2});
    // "big" is no number, so the factor is 1 and the scale stays 2. The width and the level have
    // no such neutral factor and read as 0.
    EXPECT_FLOAT_EQ(data.scale().x, 2);
    EXPECT_FLOAT_EQ(data.volume(), 0);
    EXPECT_EQ(data.lvl(), 0);
}

}  // namespace
