/*
 * Checks the base record and the kind numbers: the hex id, the model and category resolved through
 * the monster and npc tables, and the coloured title. Several getters keep their first result, so
 * the order of reads and writes inside a case is part of what it tests.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"

namespace {

class ThingDataTest : public RecordFixture {};

TEST(AnKindTest, FormsAndSplitsKinds) {
    EXPECT_EQ(AnKind::getId(1, 4), AnKind::MOUNTS);
    EXPECT_EQ(AnKind::getId(9, 1), AnKind::EXIT);
    struct Case {
        int kind;
        int type;
    };
    // The numbers fit a type stored above the low eight bits: 2305 is 9 * 256 + 1 and gives 9, 264
    // is 256 + 8 and gives 1, and 7 gives 0.
    for (const Case& c : {Case{2305, 9}, Case{264, 1}, Case{7, 0}, Case{AnKind::NONE, -1},
                          Case{AnKind::FOLLOWER, 39}, Case{AnKind::EFFECT, 8}}) {
        EXPECT_EQ(AnKind::getType(c.kind), c.type) << c.kind;
    }
}

TEST_F(ThingDataTest, CharIdIsSixteenHexDigitsKeptFromTheFirstRead) {
    ThingData data;
    // 26 is 1A in hex, padded to sixteen digits. The first read fixes the text, so a later change
    // of roleId does not show. A negative id appears as its 64-bit two's complement.
    data.roleId = 26;
    EXPECT_EQ(data.CharId(), "000000000000001A");
    data.roleId = 27;
    EXPECT_EQ(data.CharId(), "000000000000001A");

    ThingData client;
    client.roleId = -1;
    EXPECT_EQ(client.CharId(), "FFFFFFFFFFFFFFFF");
    ThingData big;
    big.roleId = 0x7FEDCBA987654321;
    EXPECT_EQ(big.CharId(), "7FEDCBA987654321");
}

TEST_F(ThingDataTest, SourceModelAndCategoryComeFromTheMonsterThenTheNpcRow) {
    loadTables({{"monster_cfg", R"({"100": {"jid": "6001"}, "101": {"name": "no jid"},
                                     "102": {"jid": "1500"}})"},
                {"npc_cfg", R"({"200": {"jid": "7002"}, "100": {"jid": "npc wins?"}})"}});
    struct Case {
        const char* cid;
        const char* srcCid;
        const char* category;
    };
    // Id 100 stands in both tables and the monster row wins. A row without a model, or no row,
    // gives the id itself. The category follows the resolved model: 100 becomes 6001 and counts as
    // "mounts", while 102 becomes 1500 and stays "monster".
    for (const Case& c : {Case{"100", "6001", "mounts"}, Case{"200", "7002", "mounts"},
                          Case{"102", "1500", "monster"}, Case{"101", "101", "monster"},
                          Case{"999", "999", "monster"}, Case{"6", "6", "mounts"}}) {
        ThingData data;
        data.cid(c.cid);
        EXPECT_EQ(data.srcCid(), c.srcCid) << c.cid;
        EXPECT_EQ(data.modelSrc(), c.srcCid) << c.cid;
        EXPECT_EQ(data.category(), c.category) << c.cid;
    }
}

TEST_F(ThingDataTest, ComputedModelsAreKeptUntilCleared) {
    loadTables({{"monster_cfg", R"({"12": {"jid": "j12"}, "13": {"jid": "j13"}})"}});
    ThingData data;
    // A read without an id is not kept, since id 12 still resolves afterwards. Reading modelSrc
    // then settles srcCid as well, which is why "j12" survives the change to 13.
    EXPECT_EQ(data.srcCid(), std::nullopt);
    EXPECT_EQ(data.category(), "monster");
    data.cid("12");
    EXPECT_EQ(data.modelSrc(), "j12");
    data.cid("13");
    EXPECT_EQ(data.srcCid(), "j12");
    data.srcCid(std::nullopt);
    data.modelSrc(std::nullopt);
    EXPECT_EQ(data.modelSrc(), "j13");
    data.category("sceneeffect");
    EXPECT_EQ(data.category(), "sceneeffect");
}

TEST_F(ThingDataTest, MonsterTitleShowsTheTranslatedLevelFormat) {
    ThingData wolf;
    wolf.kind = AnKind::MONSTER;
    wolf.nickname("Wolf");
    wolf.lvl(12);
    EXPECT_EQ(wolf.titleTxt(), "<color=#FFFFFF>Wolf[12级]</color>");

    // The dictionary is keyed by the source text, and a new entry shows in the very next title, so
    // the title is built at each read.
    TextMgr::m_uiDic["{0}[{1}级]"] = "{0} (Lv {1})";
    EXPECT_EQ(wolf.titleTxt(), "<color=#FFFFFF>Wolf (Lv 12)</color>");
    // A translation that is not a valid pattern still shows the name.
    TextMgr::m_uiDic["{0}[{1}级]"] = "{0} [{9}";
    EXPECT_EQ(wolf.titleTxt(), "<color=#FFFFFF>Wolf</color>");

    ThingData npc;
    npc.kind = AnKind::NPC;
    npc.nickname("Elder");
    EXPECT_EQ(npc.titleTxt(), "<color=#FFFFFF>Elder</color>");
    EXPECT_EQ(ThingData().titleTxt(), "<color=#FFFFFF></color>");
}

}  // namespace
