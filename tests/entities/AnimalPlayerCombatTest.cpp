/*
 * Checks how AnimalPlayer carries out attacks, takes hits, dies and shows buffs, by looking at
 * what it leaves behind: recorded animations and flashes, the effect manager's collect list, the
 * queue of floating texts, and active tweens. The fixture fills small skill, buff and effect
 * tables, and its helpers build the hero, attacks and buffs. Who counts as the hero comes from
 * GlobalVar and PlayerData, which decides much of what is shown, so hero() has to run before a
 * step that depends on it. Several tests reuse one attacker over many cases and clear the
 * collected lists in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LivingFixture.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/effects/QOR_BuffData.h"
#include "combat/effects/QOR_BuffEffect.h"
#include "combat/effects/QOR_EffectManager.h"
#include "entities/records/PetData.h"
#include "ui/QOR_TextTweenDelay.h"

namespace {

using entities::LivingTest;
using entities::NotingAnimal;
using A = QOR_ActionConst;

// These ids are the row keys of the skill table in SetUp, so a change here has to be made there
// too.
constexpr std::int32_t kSlash = 1001;
constexpr std::int32_t kRage = 1003;
constexpr std::int32_t kGuard = 1201;
constexpr std::int32_t kJump = 400000001;
constexpr std::int64_t kHero = 1;

// The hero (id 1) has a magic item 70, a pet 80 and a sword companion 81.
class AnimalPlayerCombatTest : public LivingTest {
  protected:
    void SetUp() override {
        LivingTest::SetUp();
        // Clears the combat singletons before the tables are filled, so a test starts with empty
        // effect and text queues whatever ran before it.
        resetCombat();
        QOR_ConfigManager& tables = QOR_ConfigManager::getInstance();
        // Row 1001 fills every effect column, so each kind of effect can be seen from one attack.
        // Row 1003 has just an action effect and row 1201 just an injury effect. Row 400000001
        // keeps two numbers in actionEffect where the others keep an effect id.
        tables.putTable("skill_cfg", engine::Json::parse(R"({
            "1001": {"skill_type": 1, "actions": "2,2", "actionEffect": "fx_act",
                "targetEffect": ["fx_target"], "everyEffect": ["fx_every"],
                "everyHurtEffect": ["fx_hurt"], "injuryEffect": ["fx_injury"],
                "word_atlas": "words", "word_name": "slash",
                "shake_time": "0.2", "shake_gapPos": "0.1", "shake_delay": "0"},
            "1003": {"skill_type": 2, "actions": "2", "actionEffect": "fx_rage"},
            "1201": {"skill_type": 201, "actions": "2", "injuryEffect": ["fx_guard"]},
            "400000001": {"skill_type": 1, "actions": "31,32,33", "actionEffect": "2000,1000"}})"));
        // Buffs 1 and 7 name the same effect and differ just in effectShowEveryOne, so a
        // difference in what is shown comes from that flag.
        tables.putTable("buff_cfg", engine::Json::parse(R"({
            "1": {"Effect": "fx_shield", "effectShowEveryOne": 1},
            "2": {"Effect": ""},
            "7": {"Effect": "fx_shield", "effectShowEveryOne": 0}})"));
        tables.putTable("effect_cfg", engine::Json::parse(R"({"fx_shield": {"path": "fx_hit"}})"));
    }
    void TearDown() override {
        resetCombat();
        LivingTest::TearDown();
    }
    // Both managers outlive a test, so effects or texts left in them would be counted by the next
    // one.
    static void resetCombat() {
        QOR_EffectManager::reset();
        QOR_TextTweenDelay::dispose();
    }

    // Registers the record as the hero's before spawning it, so the new entity already meets a
    // matching GlobalVar::roleId and PlayerData. The ids 70, 80 and 81 are what later ties an
    // attacker to the hero.
    std::shared_ptr<NotingAnimal> hero() {
        auto record = std::make_shared<RoleData>();
        record->roleId = kHero;
        record->kind = AnKind::PLAYER;
        record->faqi_id = 70;
        record->pet_id = 80;
        record->wuxia_id = 81;
        GlobalVar::roleId = kHero;
        PlayerData::getInstance().data(record);
        return spawn(record);
    }
    // Leaves vo->target unset, so a test that needs a single target sets it itself. The target
    // point is (4, 0), which the tests use to tell the point from the target.
    static std::shared_ptr<QOR_AttackVO> attack(std::int32_t skill, std::int64_t attacker,
                                                std::vector<std::int64_t> targets = {}) {
        auto vo = std::make_shared<QOR_AttackVO>();
        vo->attacker = attacker;
        vo->skillData = std::make_shared<QOR_SkillListVO>();
        vo->skillData->skillID(skill);
        vo->skillData->attack_step = 1;
        vo->targets = std::move(targets);
        vo->targetPoint = {4, 0};
        return vo;
    }
    // The effects asked for in this step as "id:source>target".
    static std::vector<std::string> collected() {
        std::vector<std::string> effects;
        // An owner that is unset or already gone becomes an empty string, which is why an effect
        // without a target reads "fx_act:2>".
        auto idOf = [](const std::weak_ptr<EffectOwner>& owner) {
            const auto live = owner.lock();
            return live ? std::to_string(live->ownerData()->roleId) : std::string();
        };
        for (const auto& effect : QOR_EffectManager::getInstance().collectList) {
            effects.push_back(effect.eid + ":" + idOf(effect.self) + ">" + idOf(effect.target));
        }
        return effects;
    }
    static std::shared_ptr<QOR_BuffData> buff(std::int32_t id, std::int64_t caster) {
        auto data = std::make_shared<QOR_BuffData>();
        data->initData(id, 10);
        data->attackor = caster;
        return data;
    }
};

TEST_F(AnimalPlayerCombatTest, AnAttackStopsTheWalkFacesTheTargetAndPlaysOnce) {
    struct Case {
        std::int32_t kind;
        bool resetAct;
    };
    // The target stands at (0, 4), the attack's point is (4, 0) and the walk below heads for (0,
    // -5). These are three different directions, so a heading of 90 can come from the target
    // alone.
    auto target = spawn(monster(9, 0, 4));
    std::int64_t id = 2;
    for (const Case& c : {Case{AnKind::MONSTER, false}, Case{AnKind::PET, true}}) {
        auto record = monster(id++);
        record->kind = c.kind;
        auto thing = spawn(record);
        // The walk has to be under way before the attack, or the checks that it stopped would
        // prove nothing.
        thing->walking({{0, -5}});
        auto vo = attack(kSlash, thing->data()->roleId);
        vo->target = 9;
        thing->attack(vo);
        EXPECT_FALSE(walks(*thing)) << c.kind;
        EXPECT_TRUE(thing->walkPath.empty()) << c.kind;
        EXPECT_EQ(thing->direction(), 90) << "towards the target, not the point";
        EXPECT_EQ(thing->anData()->attacking, vo) << c.kind;
        ASSERT_FALSE(thing->plays.empty()) << c.kind;
        const NotingAnimal::Play play = thing->plays.back();
        EXPECT_EQ(play.action, 2) << c.kind;
        EXPECT_TRUE(play.isForce) << c.kind;
        EXPECT_EQ(play.playTime, 1) << c.kind;
        EXPECT_EQ(play.resetAct, c.resetAct) << c.kind;
    }
}

TEST_F(AnimalPlayerCombatTest, JumpSkillAttacksCycleTheJumpAnimations) {
    auto thing = spawn(monster(2));
    std::vector<std::int32_t> actions;
    // Four attacks over three animations show the wrap-around: the cycle begins at the last entry,
    // 33, then goes 31, 32 and back to 33.
    for (int i = 0; i < 4; ++i) {
        thing->attack(attack(kJump, 2));
        EXPECT_TRUE(jumps(*thing));
        EXPECT_FLOAT_EQ(thing->_jumpV, 10);
        EXPECT_FLOAT_EQ(thing->_jumpAcc, 20);
        actions.push_back(thing->curAction());
    }
    EXPECT_EQ(actions, (std::vector<std::int32_t>{33, 31, 32, 33}));
    EXPECT_EQ(thing->anData()->attacking, nullptr) << "a jump has no attack animation";
}

TEST_F(AnimalPlayerCombatTest, AttackEffectsComeInOrderAndChainThroughTheTargets) {
    auto attacker = spawn(monster(2));
    spawn(monster(3, 1, 0));
    spawn(monster(4, 2, 0));
    spawn(monster(6, 3, 0));
    // 5 is gone: it gets no effect, and the link from it to 6 has no source.
    attacker->attack(attack(kSlash, 2, {3, 4, 5, 6}));
    // Effects are grouped by kind: action, target, every, hurt. The every effects link neighbours,
    // beginning with the attacker, giving 2>3 and 3>4. Each hurt effect runs from a target to the
    // attacker and needs no neighbour, so 6 still gets one although its link is missing.
    EXPECT_EQ(collected(),
              (std::vector<std::string>{"fx_act:2>", "fx_target:2>", "fx_every:2>3", "fx_every:3>4",
                                        "fx_hurt:3>2", "fx_hurt:4>2", "fx_hurt:6>2"}));
    const auto& list = QOR_EffectManager::getInstance().collectList;
    // Index 0 is the action effect, placed at the x of the attack's point. Index 3 is the link
    // 3>4, placed at entity 4, which stands at x 2.
    EXPECT_EQ(list[0].posX, 4) << "the action effect plays at the attack's point";
    EXPECT_EQ(list[3].posX, 2) << "an every effect at its target";
}

TEST_F(AnimalPlayerCombatTest, EffectsAreLeftOutWhenTheyAreNotShown) {
    struct Case {
        const char* name;
        std::int32_t skill;
        std::int64_t hero;
        bool fullWindow;
        bool monstersHidden;
        std::size_t effects;
    };
    // The four effects of the shown case are action, target, one every link and one hurt effect
    // for the single target 3. The rage skill has one effect, and it appears when the hero id is
    // set to 2, the attacker itself.
    const Case cases[] = {
        {"shown", kSlash, kHero, false, false, 4},
        {"full window", kSlash, kHero, true, false, 0},
        {"monsters hidden", kSlash, kHero, false, true, 0},
        {"another's rage skill", kRage, kHero, false, false, 0},
        {"the hero's rage skill", kRage, 2, false, false, 1},
    };
    auto attacker = spawn(monster(2));
    spawn(monster(3, 1, 0));
    for (const Case& c : cases) {
        // The same attacker strikes in every case, so effects from the case before have to go
        // first.
        QOR_EffectManager::getInstance().collectList.clear();
        GlobalVar::roleId = c.hero;
        GlobalVar::isFullWindow = c.fullWindow;
        PlayerData::getInstance().setSettingState(3, c.monstersHidden);
        attacker->attack(attack(c.skill, 2, {3}));
        EXPECT_EQ(collected().size(), c.effects) << c.name;
    }
}

TEST_F(AnimalPlayerCombatTest, OnlyTheHerosAttacksShakeTheCamera) {
    // Both attacks use the skill whose row has shake values, so who attacks is the one difference
    // between no tween and one.
    QOR_ShakeUtil::camera = engine::GameObject::create("camera");
    auto other = spawn(monster(2));
    other->attack(attack(kSlash, 2));
    EXPECT_EQ(engine::Tweens::activeCount(), 0u);
    auto self = hero();
    self->attack(attack(kSlash, kHero));
    EXPECT_EQ(engine::Tweens::activeCount(), 1u);
}

TEST_F(AnimalPlayerCombatTest, ASelfStrikeSkillStrikesThePlayerOrThePetsMaster) {
    auto self = hero();
    self->attack(attack(kGuard, kHero));
    // The source is the one struck and the target is the attacker. Here the hero is both.
    EXPECT_EQ(collected(), std::vector<std::string>{"fx_guard:1>1"});
    EXPECT_EQ(self->curAction(), 2) << "no hurt animation";

    QOR_EffectManager::getInstance().collectList.clear();
    auto record = std::make_shared<PetData>();
    record->roleId = 80;
    // The pet finds whom to strike through its master id, so the hero spawned above has to be
    // present. The effect then runs from master 1 to pet 80.
    record->master_id(kHero);
    auto pet = spawn(record);
    pet->attack(attack(kGuard, 80));
    EXPECT_EQ(collected(), std::vector<std::string>{"fx_guard:1>80"});

    QOR_EffectManager::getInstance().collectList.clear();
    spawn(monster(2))->attack(attack(kGuard, 2));
    EXPECT_TRUE(collected().empty()) << "monsters have no own side";
}

TEST_F(AnimalPlayerCombatTest, StruckEntitiesFlinchOnlyFromStandingAndCorpsesNotAtAll) {
    struct Case {
        const char* name;
        std::int32_t action;
        bool dead;
        bool flinches;
        std::size_t effects;
    };
    const Case cases[] = {
        {"standing", A::STAND, false, true, 1},
        {"walking", A::WALK, false, false, 1},
        {"dead", A::STAND, true, false, 0},
    };
    auto attacker = spawn(monster(2));
    // OnHurted() takes the injury effect from the attacker's current attack, so the attacker has
    // to strike once before the victims are hurt. The idle attacker further down shows the other
    // side: no attack, no effect.
    attacker->attack(attack(kSlash, 2));
    std::int64_t id = 10;
    for (const Case& c : cases) {
        QOR_EffectManager::getInstance().collectList.clear();
        auto record = monster(id);
        auto victim = spawn(record);
        // Puts the victim in the pose under test. Hp is taken away after that, and plays is
        // cleared last, so plays[0] is the first animation OnHurted() itself caused.
        victim->forceUpdate(c.action, false, -1, 0, false);
        if (c.dead) record->hp(0);
        victim->plays.clear();
        victim->OnHurted(attacker.get());
        EXPECT_EQ(!victim->plays.empty() && victim->plays[0].action == A::INJURY, c.flinches)
            << c.name;
        EXPECT_EQ(collected().size(), c.effects) << c.name;
        if (c.effects) {
            EXPECT_EQ(collected()[0], "fx_injury:" + std::to_string(id) + ">2") << c.name;
        }
        ++id;
    }
    auto idle = spawn(monster(30));
    QOR_EffectManager::getInstance().collectList.clear();
    spawn(monster(31))->OnHurted(idle.get());
    EXPECT_TRUE(collected().empty()) << "an attacker without an attack";

    // A hidden attacker still shows its strike on the hero.
    PlayerData::getInstance().setSettingState(3, true);
    spawn(monster(32))->OnHurted(attacker.get());
    EXPECT_TRUE(collected().empty()) << "hidden attacker, another victim";
    // The hero is created just here, so the victims before it are plainly not the hero. The
    // attacker and the hidden setting stay the same, and the victim alone makes the effect appear.
    hero()->OnHurted(attacker.get());
    EXPECT_EQ(collected(), std::vector<std::string>{"fx_injury:1>2"});
}

TEST_F(AnimalPlayerCombatTest, SkillNameArtShowsOnlyForStrikesThatConcernTheHero) {
    auto self = hero();
    auto monsterA = spawn(monster(2));
    auto victim = spawn(monster(3));
    monsterA->attack(attack(kSlash, 2));
    victim->OnHurted(monsterA.get());
    // Attacker and victim are both strangers to the hero, so the skill's words stay out of the
    // queue. The same skill from the hero against the same victim queues them below, with showId
    // naming the victim.
    EXPECT_TRUE(QOR_TextTweenDelay::getInstance().delayList.empty());

    self->attack(attack(kSlash, kHero));
    victim->OnHurted(self.get());
    const auto& queued = QOR_TextTweenDelay::getInstance().delayList;
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].ttype, 2);
    EXPECT_EQ(queued[0].wa, "words");
    EXPECT_EQ(queued[0].wn, "slash");
    EXPECT_EQ(queued[0].showId, 3);
}

TEST_F(AnimalPlayerCombatTest, FlyTextSourcesAndTheirFlashColours) {
    struct Case {
        std::int64_t victim;
        std::int64_t attacker;
        std::int32_t source;
        bool flashes;
        engine::Color32 colour;
    };
    // The source is 1 for the hero, 2 for the magic item, 3 for the pet or the sword companion, 0
    // when the hero is the victim, and -1 when the hero has no part. Sources 1 to 3 flash red,
    // green and blue; 0 shows a text without a flash, and -1 shows neither.
    const Case cases[] = {
        {2, 50, -1, false, {}},
        {2, kHero, 1, true, {255, 0, 0, 255}},
        {2, 70, 2, true, {0, 255, 0, 255}},
        {2, 80, 3, true, {0, 0, 255, 255}},
        {2, 81, 3, true, {0, 0, 255, 255}},
        {kHero, 2, 0, false, {}},
    };
    auto self = hero();
    // The magic item, pet and companion are spawned as plain monsters, so their source can be told
    // just from the ids in the hero's record.
    for (const std::int64_t id : {2, 50, 70, 80, 81}) spawn(monster(id));
    for (const Case& c : cases) {
        auto victim =
            std::dynamic_pointer_cast<NotingAnimal>(ThingUtil::instance().getThingById(c.victim));
        ASSERT_NE(victim, nullptr);
        victim->flashes.clear();
        QOR_TextTweenDelay::getInstance().delayList.clear();
        // The one-argument form answers with the source, and the longer form shows the text. Both
        // run for each case, so finding one text and one flash means the first call added none.
        EXPECT_EQ(victim->showFlyText(c.attacker), c.source) << c.victim << " by " << c.attacker;
        victim->showFlyText(1, -120, c.attacker, -1);
        const auto& queued = QOR_TextTweenDelay::getInstance().delayList;
        ASSERT_EQ(queued.size(), c.source == -1 ? 0u : 1u) << c.victim << " by " << c.attacker;
        if (c.source != -1) {
            EXPECT_EQ(queued[0].attSource, c.source);
            EXPECT_EQ(queued[0].num, -120);
        }
        ASSERT_EQ(victim->flashes.size(), c.flashes ? 1u : 0u) << c.victim << " by " << c.attacker;
        if (!c.flashes) continue;
        const engine::Color32 colour = victim->flashes[0].color;
        EXPECT_EQ(colour.r, c.colour.r) << c.attacker;
        EXPECT_EQ(colour.g, c.colour.g) << c.attacker;
        EXPECT_EQ(colour.b, c.colour.b) << c.attacker;
        EXPECT_FLOAT_EQ(victim->flashes[0].duration, 0.3f) << c.attacker;
    }
}

TEST_F(AnimalPlayerCombatTest, MonstersSlideAwayFromTheirKillerOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        std::int32_t hp;
        std::int64_t killer;
        bool dies;
        bool slides;
    };
    const Case cases[] = {
        {"killed", 0, 50, true, true},
        {"killer on the same point", 0, 51, true, false},
        {"killer gone", 0, 99, true, false},
        {"still alive", 1, 50, false, false},
    };
    // The dying monsters stand at the origin. Killer 50 at (-1, 0) pushes them along positive x,
    // killer 51 shares their point and gives no direction, and 99 is never spawned.
    spawn(monster(50, -1, 0));
    spawn(monster(51, 0, 0));
    std::int64_t id = 2;
    for (const Case& c : cases) {
        auto record = monster(id++);
        auto thing = spawn(record);
        loadBodies();
        ASSERT_NE(thing->boxCollider.get(), nullptr) << c.name;
        // Selection and a walk are started while the thing is still alive, so the checks after
        // checkDead() can see both end. In the case that survives, both must go on.
        thing->selected(true);
        thing->walking({{0, 5}});
        record->hp(c.hp);
        thing->plays.clear();
        thing->checkDead(c.killer, 0);
        EXPECT_EQ(thing->boxCollider->enabled(), !c.dies) << c.name;
        EXPECT_EQ(thing->isSelected(), !c.dies) << c.name;
        EXPECT_EQ(walks(*thing), !c.dies) << c.name;
        EXPECT_EQ(rushes(*thing), c.slides) << c.name;
        EXPECT_EQ(!thing->plays.empty() && thing->plays[0].action == A::DEATH, c.dies) << c.name;
        if (!c.slides) continue;
        // The slide's length is accepted between 2.4 and 3, and its y stays 0 because killer and
        // victim are level.
        EXPECT_GE(thing->rushTarget.x, 2.4f) << c.name;
        EXPECT_LE(thing->rushTarget.x, 3.0f) << c.name;
        EXPECT_FLOAT_EQ(thing->rushTarget.y, 0) << c.name;
        // One long frame finishes the slide. Its end must not start another animation over the
        // death pose.
        frame(10);
        EXPECT_FALSE(rushes(*thing)) << c.name;
        EXPECT_EQ(thing->curAction(), A::DEATH) << "the death pose stays";
        EXPECT_FALSE(thing->canBeSelected());

        // Revival has to undo what death switched off: the collider works again, and the thing
        // stands at the given point instead of where it slid to.
        thing->revivid(5, 5);
        EXPECT_EQ(thing->currentPoint(), (engine::Vector2{5, 5}));
        EXPECT_TRUE(thing->boxCollider->enabled());
    }
}

TEST_F(AnimalPlayerCombatTest, BuffEffectsOnePerIdAndShownToEveryoneOnlyWhenMarked) {
    struct Case {
        const char* name;
        std::int32_t buffId;
        std::int64_t on;
        std::int64_t caster;
        bool shown;
    };
    // The hero casts the buff in the last row, which would show buff 7, so it stays hidden because
    // of its own table row and not because of who is involved.
    const Case cases[] = {
        {"another's buff from another", 7, 2, 50, false},
        {"cast by the hero", 7, 2, kHero, true},
        {"on the hero", 7, kHero, 50, true},
        {"shown to everyone", 1, 2, 50, true},
        {"without an effect", 2, 2, kHero, false},
    };
    hero();
    spawn(monster(2));
    for (const Case& c : cases) {
        auto thing =
            std::dynamic_pointer_cast<AnimalPlayer>(ThingUtil::instance().getThingById(c.on));
        thing->playOneBuff(buff(c.buffId, c.caster));
        EXPECT_EQ(thing->buffList.size(), c.shown ? 1u : 0u) << c.name;
        // A repeated buff must not stack a second effect, so a single removal by id is enough to
        // empty the list.
        thing->playOneBuff(buff(c.buffId, c.caster));
        EXPECT_EQ(thing->buffList.size(), c.shown ? 1u : 0u) << c.name << ", twice";
        thing->removeOneBuff(c.buffId);
        EXPECT_TRUE(thing->buffList.empty()) << c.name;
    }
}

TEST_F(AnimalPlayerCombatTest, ABodyLoadingLateShowsTheDeathPoseAndTheRecordsBuffs) {
    hero();
    auto record = monster(2);
    // Of the three buffs one is shown: 7 is neither for everyone nor tied to the hero, and the
    // second 1 repeats an id.
    record->buffDataList = {buff(1, 50), buff(7, 50), buff(1, 50)};
    auto thing = spawn(record);
    // The thing dies before its body arrives, so the loaded body has to take pose and buffs from
    // the record.
    record->hp(0);
    loadBodies();
    ASSERT_NE(thing->avatar(), nullptr);
    EXPECT_EQ(thing->buffList.size(), 1u);
    EXPECT_EQ(thing->curAction(), A::DEATH);
    thing->dispose();
    EXPECT_TRUE(thing->buffList.empty());
}

TEST_F(AnimalPlayerCombatTest, ShowingTheHpBarFillsItFromTheRecord) {
    auto record = monster(2);
    record->maxHp(200);
    record->hp(50);
    auto thing = spawn(record);
    ASSERT_NE(thing->hpNow.get(), nullptr);
    // The record was filled before the spawn, so switching the bar on has to compute the fill
    // itself: 50 / 200 = 0.25.
    thing->setHpBarState(true);
    EXPECT_TRUE(thing->hpObj->activeSelf());
    EXPECT_FLOAT_EQ(thing->hpNow->fillAmount(), 0.25f);
}

}  // namespace
