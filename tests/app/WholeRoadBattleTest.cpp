#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/WholeRoadFixture.h"
#include "combat/HookControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "entities/PlayerData.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/world_objects/NpcPlayer.h"
#include "resources/QOR_PoolManager.h"
#include "ui/NumberSprite.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"

namespace {

constexpr std::int64_t kFirst = 9001;
constexpr std::int64_t kSecond = 9002;
constexpr std::int32_t kCareerSkill = 400012001;
constexpr std::int32_t kBasicAttack = 400011001;

// The fight on the whole road: the scripts learn the skills the server grants and switch the
// automatic battle on; the server checks every move and skill packet and answers with strikes,
// deaths and removals.
class WholeRoadBattleTest : public roadtest::WholeRoadFixture {
  protected:
    void TearDown() override {
        WholeRoadFixture::TearDown();
        HookControl::reset();
        QOR_SkillDataCenter::reset();
        QOR_BaseSkillVO::reset();
        PlayerData::reset();
        LogicCenter::reset();
    }

    bool inScene() {
        boot();
        return logIn() && runUntil([] { return running() && monstersThere(); }, 40);
    }
    static bool careerUsed() {
        const QOR_SkillListVO* entry = QOR_SkillDataCenter::instance().getSkillData(kCareerSkill);
        return entry && entry->lastUseTime > 0;
    }
    static bool gone(std::int64_t id) { return !ThingUtil::instance().getThingById(id); }
    static std::int32_t clientHp(std::int64_t id) {
        const auto record = LogicCenter::Instance().getActorData(id);
        return record ? record->hp() : -1;
    }
    std::string refusals() const {
        std::string all;
        for (const std::string& why : road.battle().refusals()) all += why + "\n";
        return all;
    }
};

TEST_F(WholeRoadBattleTest, TheAutomaticBattleWalksUpToEachMonsterAndKillsIt) {
    ASSERT_TRUE(inScene());
    // The server's grant reached the scripts, which learned both skills and started the battle.
    ASSERT_TRUE(runUntil([] { return GlobalVar::hooking; }));
    EXPECT_TRUE(QOR_SkillDataCenter::instance().isSkilllearn(kCareerSkill));
    EXPECT_TRUE(QOR_SkillDataCenter::instance().isSkilllearn(kBasicAttack));
    EXPECT_EQ(HookControl::Instance().skillCdOrder, std::vector<std::int32_t>{kCareerSkill});

    // The clock stands still from the first attack on, so the server's strike is the only news.
    ASSERT_TRUE(runUntil([] { return careerUsed(); }));
    ASSERT_TRUE(runUntil([] { return clientHp(kFirst) == 250; }, 20, 0)) << refusals();
    EXPECT_EQ(road.battle().hp(kFirst), 250);
    EXPECT_EQ(clientHp(kSecond), 500);

    ASSERT_TRUE(runUntil([] { return gone(kFirst) && gone(kSecond); }, 60)) << refusals();
    EXPECT_EQ(road.battle().hp(kFirst), 0);
    EXPECT_EQ(road.battle().hp(kSecond), 0);
    EXPECT_EQ(road.battle().refusals(), std::vector<std::string>{});
    // The hero walked: the monsters stood beyond the skills' reach.
    EXPECT_GE(road.battle().movesAccepted(), 4);

    // The career skill opens the fight; the first monster falls before the second is touched.
    std::vector<peers::RoadBattle::Attack> hits;
    for (const auto& attack : road.battle().attacks())
        if (attack.hit) hits.push_back(attack);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].skill, kCareerSkill);
    EXPECT_EQ(hits[1].skill, kBasicAttack);
    EXPECT_EQ(hits[0].target, kFirst);
    EXPECT_EQ(hits[1].target, kFirst);
    EXPECT_EQ(hits[2].target, kSecond);
    EXPECT_EQ(hits[3].target, kSecond);

    // Nothing is left to fight: the hero stands by the second monster's place.
    const engine::Vector2 at = RolePlayer::hero()->currentPoint();
    EXPECT_LT(std::hypot(at.x - 20, at.y - 14), 2.0f);
    EXPECT_TRUE(GlobalVar::hooking);

    // The strikes' numbers, once shown, wait in their pool for the next ones, on the layer the
    // text camera draws.
    ASSERT_TRUE(
        runUntil([] { return QOR_PoolManager::getFromPool<NumberSprite>("default") != nullptr; }));
    const NumberSprite* row = QOR_PoolManager::getFromPool<NumberSprite>("default");
    EXPECT_EQ(1 << row->gameObject()->layer(), GameWorld::kChildCameraMask);
}

TEST_F(WholeRoadBattleTest, AfterAReconnectionTheBattleGoesOnWithWhatTheMonstersHaveLeft) {
    ASSERT_TRUE(inScene());
    ASSERT_TRUE(runUntil([] { return careerUsed(); }));
    // With the clock standing, the first strike lands and the connection drops before the hero
    // can attack again.
    ASSERT_TRUE(runUntil([] { return clientHp(kFirst) == 250; }, 20, 0)) << refusals();
    const std::weak_ptr<Thing> before = ThingUtil::instance().getThingById(kFirst);
    road.gateway().dropClient();
    ASSERT_TRUE(runUntil([] { return !GlobalVar::hooking; }, 20, 0));

    // The server describes the wounded monster again; the scripts start the battle again.
    ASSERT_TRUE(runUntil([] { return !gone(kFirst); }, 30));
    EXPECT_TRUE(before.expired());
    EXPECT_EQ(road.logins(), 2);
    EXPECT_EQ(clientHp(kFirst), 250);
    ASSERT_TRUE(runUntil([] { return gone(kFirst) && gone(kSecond); }, 60)) << refusals();
    EXPECT_EQ(road.gateway().connections(), 2);
    EXPECT_EQ(road.battle().hp(kFirst), 0);
    EXPECT_EQ(road.battle().hp(kSecond), 0);
    EXPECT_EQ(road.battle().refusals(), std::vector<std::string>{});
    EXPECT_TRUE(GlobalVar::hooking);
}

TEST_F(WholeRoadBattleTest, TheServersNpcStandsInTheSceneAndIsNoTarget) {
    ASSERT_TRUE(inScene());
    ASSERT_TRUE(runUntil([] { return ThingUtil::instance().getThingById(9101) != nullptr; }));
    const auto npc = std::dynamic_pointer_cast<NpcPlayer>(ThingUtil::instance().getThingById(9101));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->data()->kind, AnKind::NPC);
    EXPECT_EQ(npc->data()->nickname(), "Village Elder");
    EXPECT_EQ(npc->currentPoint(), (engine::Vector2{12, 10}));
    ASSERT_TRUE(runUntil([] { return gone(kFirst) && gone(kSecond); }, 60)) << refusals();
    EXPECT_TRUE(ThingUtil::instance().getThingById(9101));
    for (const auto& attack : road.battle().attacks()) EXPECT_NE(attack.target, 9101);
}

}  // namespace
