/*
 * Drives whole entities through their life with manual time: a record is added through ThingUtil,
 * the body and its extras load asynchronously, and the case then acts on the entity and looks at
 * the scene objects it owns. Loading goes in rounds, because some effects are requested when the
 * body arrives, so the order of loadBodies, pumpAll and tick matters. Much of what is checked is
 * ownership: heads, shadows, rings, decals and effects must follow their entity and be returned or
 * destroyed when it leaves. Pools, tables and dungeon state are shared, so some cases reset them.
 */
#include "entities/core/ThingPlayer.h"

#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "combat/effects/QOR_AnimationResidueData.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_SkillEffect.h"
#include "core/QOR_Direction2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/PetData.h"
#include "entities/records/SceneObjData.h"
#include "entities/world_objects/CollectItemThing.h"
#include "entities/world_objects/DropItemThing.h"
#include "ui/QOR_TextTweenDelay.h"

namespace {

using entities::EntityTest;

class ThingPlayerTest : public EntityTest {
  protected:
    // An empty string stands for both no ring and a ring without a sprite, so cases that expect no
    // ring can compare names like the others.
    static std::string ringOf(ThingPlayer& thing) {
        engine::SpriteRenderer* ring = thing.select_shadow.get();
        return ring && ring->sprite() ? ring->sprite()->name : "";
    }
    // A destroyed or never created object counts as hidden, so callers need no null check of their
    // own.
    static bool shown(const engine::Ref<engine::GameObject>& object) {
        return object && object->activeSelf();
    }
    std::shared_ptr<AnimalPlayer> withKind(std::int64_t id, std::int32_t kind) {
        auto record = monster(id);
        // The kind has to be in the record before it is added, since parts of the entity are
        // chosen from the record while it is being built.
        record->kind = kind;
        return ThingUtil::instance().addAnimal(record);
    }
    void bossDungeon(std::int32_t dupType) {
        // The dungeon id stays 5 and its row changes, so a case can go through several dungeon
        // types by calling this again.
        QOR_ConfigManager::getInstance().putTable("dup_cfg", {{"5", {{"dup_type", dupType}}}});
        GlobalVar::duplicateId = 5;
    }
};

TEST_F(ThingPlayerTest, TheHeadContainerFollowsTheBodyAndKeepsFacingTheCamera) {
    auto record = player(3);
    record->nickname("Ann");
    auto thing = ThingUtil::instance().addUser(record);
    ASSERT_NE(thing->headContainer.get(), nullptr);
    engine::Transform* head = thing->headContainer->transform();
    EXPECT_EQ(thing->headContainer->name(), "HC");
    EXPECT_EQ(head->parent(), thing->gRoot()->transform());
    EXPECT_EQ(head->localPosition(), (engine::Vector3{0, 2, 0}));
    EXPECT_TRUE(thing->titleText->gameObject()->activeSelf());
    EXPECT_EQ(thing->titleText->text(), record->titleTxt());

    // Until the body is there the head hangs on the root at height 2. Once it has loaded, the head
    // moves to the body's name bone with a small offset of 0.2.
    loadBodies();
    EXPECT_EQ(head->parent(), thing->avatar()->transform()->find("root/name"));
    EXPECT_EQ(head->localPosition(), (engine::Vector3{0, 0.2f, 0}));
    EXPECT_LT(engine::Quaternion::angle(head->rotation(), QOR_Direction2D::TITLE_RATATION), 0.5f);
    thing->curRot = 0;
    // The head is now a child of the turning body and would turn with it. After the tick its world
    // rotation must be back at the title rotation, within half a degree.
    thing->direction(90);
    advance(0.1);
    tick();
    EXPECT_LT(engine::Quaternion::angle(head->rotation(), QOR_Direction2D::TITLE_RATATION), 0.5f);

    // A body reload keeps the container (the cached bundle answers at once, so it is back
    // under the new body); disposal destroys it.
    thing->loadBody();
    ASSERT_EQ(thing->headContainer.get(), head->gameObject());
    EXPECT_EQ(head->parent(), thing->avatar()->transform()->find("root/name"));
    thing->dispose();
    EXPECT_EQ(thing->headContainer.get(), nullptr);
    EXPECT_EQ(thing->hpNow.get(), nullptr);
}

TEST_F(ThingPlayerTest, LittleMonstersHideTheirHeadAndGetTheEnemyBar) {
    auto wolf = ThingUtil::instance().addAnimal(monster(4));
    EXPECT_TRUE(wolf->islittlemonster);
    EXPECT_FALSE(wolf->headContainer->activeSelf());
    EXPECT_FALSE(wolf->titleText->gameObject()->activeSelf());
    EXPECT_EQ(wolf->hpNow->sprite()->name, "zd_xgxt_01");
    EXPECT_EQ(wolf->hpReduce->sprite()->name, "zd_xgxt_02");
    // Showing the bar has to switch on the whole container, because the bar sits inside the head
    // that little monsters keep hidden.
    wolf->setHpBarState(true);
    EXPECT_TRUE(wolf->headContainer->activeSelf());

    // A monster of the hero's camp keeps the template's sprites.
    makeHero(100)->data()->camp_id(2);
    // Both camps are set before the guard is added. Its head is built at that point, and the
    // choice between enemy sprites and the template's own is made from the camps.
    auto friendly = monster(5);
    friendly->camp_id(2);
    auto guard = ThingUtil::instance().addAnimal(friendly);
    EXPECT_FALSE(guard->hpNow->sprite());
    // Collect points and scene objects have no head.
    auto collect = std::make_shared<SceneObjData>();
    collect->roleId = 6;
    collect->kind = AnKind::SCENE_OBJ;
    EXPECT_EQ(ThingUtil::instance().addCollectThing(collect)->headContainer.get(), nullptr);
}

TEST_F(ThingPlayerTest, AMissingTemplateLeavesTheEntityWithoutAHead) {
    // The package loads but holds two text assets and no prefab, so the failure arises when the
    // template is taken from it and not in the download.
    inPackage(ThingPlayer::kHeadContainerUrl,
              loader::packed(ThingPlayer::kHeadContainerUrl,
                             {{"notes", engine::AssetKind::Text, results::textBytes("n"), {}},
                              {"more", engine::AssetKind::Text, results::textBytes("m"), {}}}));
    auto thing = ThingUtil::instance().addUser(player(3));
    EXPECT_EQ(logged("HeadContainer加载失败"), 1);
    EXPECT_EQ(thing->headContainer.get(), nullptr);
    // Each of these calls works on parts of the head and must get by without one. The pop text is
    // remembered instead of shown.
    thing->sethp(1, 2);
    thing->updateLife(1, 2);
    thing->setHpBarState(true);
    thing->settitletext(true);
    thing->SetBossHateImg(true);
    thing->PopText("later", 1);
    EXPECT_EQ(thing->poptextchache, "later");
}

TEST_F(ThingPlayerTest, APopTextAskedForEarlyShowsWithItsFullDuration) {
    ThingPlayer thing;
    // The entity has no record yet and so no head to show text on. One text is remembered at a
    // time, so "second" replaces "first".
    thing.PopText("first", 1);
    thing.PopText("second", 2);
    // These five seconds are longer than the text's two. It still appears afterwards, so the
    // duration counts from the moment it is shown and not from the request.
    advance(5);
    thing.data(player(3));
    ASSERT_NE(thing.lblPop.get(), nullptr);
    EXPECT_EQ(thing.lblPop->text(), "second");
    EXPECT_TRUE(shown(thing.goPop));
    advance(1.9);
    tick(2);
    EXPECT_TRUE(shown(thing.goPop));
    // Past the boundary by more than the clock's rounding.
    advance(0.15);
    tick();
    EXPECT_FALSE(shown(thing.goPop));
    EXPECT_TRUE(thing.poptextchache.empty());
    // This entity was made directly and not through ThingUtil, so the case has to dispose of it
    // itself.
    thing.dispose();
}

TEST_F(ThingPlayerTest, TheHpBarRollsItsLaggingFillAndAnEmptyMaximumShowsNothing) {
    auto thing = ThingUtil::instance().addUser(player(3));
    // updateLife sets both fills at once, here to 50 / 100 = 0.5. sethp moves the front fill to 10
    // / 100 = 0.1 at once and leaves the lagging one at 0.5 to roll down.
    thing->updateLife(50, 100);
    EXPECT_FLOAT_EQ(thing->hpNow->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(thing->hpReduce->fillAmount(), 0.5f);
    thing->sethp(10, 100);
    EXPECT_FLOAT_EQ(thing->hpNow->fillAmount(), 0.1f);
    EXPECT_FLOAT_EQ(thing->hpReduce->fillAmount(), 0.5f);
    // The roll advances with the main loop's frames, so moving the clock is not enough. Two frames
    // of 0.4 seconds bring the lagging fill to its target.
    for (int i = 0; i < 2; ++i) {
        engine::Time::advanceManualClock(0.4);
        engine::MainLoop::runFrame();
    }
    EXPECT_NEAR(thing->hpReduce->fillAmount(), 0.1f, 1e-4);
    // A maximum of zero or below must not reach the division; the fill becomes 0 although the
    // current value is 5.
    thing->sethp(5, 0);
    EXPECT_FLOAT_EQ(thing->hpNow->fillAmount(), 0);
    thing->updateLife(5, -3);
    EXPECT_FLOAT_EQ(thing->hpReduce->fillAmount(), 0);
}

TEST_F(ThingPlayerTest, TheBossHateIconShowsOnlyInBossDungeons) {
    auto thing = ThingUtil::instance().addUser(player(3));
    ASSERT_NE(thing->BossHateImg.get(), nullptr);
    thing->SetBossHateImg(true);
    EXPECT_FALSE(thing->BossHateImg->gameObject()->activeSelf());
    for (std::int32_t type : {13, 24, 32, 33, 38, 41, 48}) {
        bossDungeon(type);
        thing->SetBossHateImg(true);
        EXPECT_TRUE(thing->BossHateImg->gameObject()->activeSelf()) << type;
        EXPECT_EQ(thing->BossHateImg->sprite()->name, "tb_dlgs");
        // Hiding the icon after each type makes the next type show it by itself. If it stayed
        // active, a type that did nothing would still pass.
        thing->SetBossHateImg(false);
    }
    bossDungeon(12);
    thing->SetBossHateImg(true);
    EXPECT_FALSE(thing->BossHateImg->gameObject()->activeSelf());

    // A player who already holds a boss's hate shows it when its head is built.
    bossDungeon(13);
    // The holder is registered before player 9 exists, so the icon can come from nowhere but the
    // lookup made while the head is built.
    ThingUtil::instance().SetBossHateId(77, 9);
    auto holder = ThingUtil::instance().addUser(player(9));
    EXPECT_TRUE(holder->BossHateImg->gameObject()->activeSelf());
}

TEST_F(ThingPlayerTest, TheShadowShrinksWithHeightAndGoesBackToItsPool) {
    auto thing = ThingUtil::instance().addAnimal(monster(1));
    loadBodies();
    engine::SpriteRenderer* shadow = thing->shadow.get();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->sprite()->name, "common_shadow");
    EXPECT_EQ(shadow->gameObject()->transform()->parent(), thing->gRoot()->transform());
    // The scale falls by 0.0012 for each unit of height and stops at 0.4: height 10 gives 1 -
    // 0.012 = 0.988, 250 gives 0.7, 500 reaches 0.4, and 800 stays there.
    const std::pair<float, float> cases[] = {
        {0, 1}, {10, 0.988f}, {250, 0.7f}, {500, 0.4f}, {800, 0.4f}};
    for (const auto& [height, scale] : cases) {
        thing->setHeightPos(height);
        EXPECT_NEAR(shadow->gameObject()->transform()->localScale().x, scale, 1e-4) << height;
    }
    // Removal hides the shadow and returns it. The next monster gets the very same renderer, which
    // shows that it was pooled and not destroyed.
    ThingUtil::instance().removeThing(1);
    EXPECT_FALSE(shadow->gameObject()->activeSelf());
    auto next = ThingUtil::instance().addAnimal(monster(2));
    EXPECT_EQ(next->shadow.get(), shadow);

    // No shadow for a record that shows none.
    auto bare = monster(3);
    bare->showShadow = false;
    EXPECT_EQ(ThingUtil::instance().addAnimal(bare)->shadow.get(), nullptr);
}

TEST_F(ThingPlayerTest, TheRingFollowsTheKind) {
    auto petRecord = std::make_shared<PetData>();
    petRecord->roleId = 30;
    petRecord->kind = AnKind::PET;
    auto pet = ThingUtil::instance().addAnimal(petRecord);
    auto npc = withKind(10, AnKind::NPC);
    auto wolf = withKind(11, AnKind::MONSTER);
    auto rival = ThingUtil::instance().addUser(player(12));
    auto campRecord = player(15);
    campRecord->camp_id(4);
    PlayerData::getInstance().data()->camp_id(4);
    auto comrade = ThingUtil::instance().addUser(campRecord);
    auto safeRecord = player(13);
    auto peaceful = ThingUtil::instance().addUser(safeRecord);
    // The flag is set after the entity was added. The ring depends on the record as it stands at
    // the moment of selection, as it does on the pk_state set below.
    safeRecord->safeArea = true;
    auto sceneObject = std::make_shared<SceneObjData>();
    sceneObject->roleId = 14;
    sceneObject->kind = AnKind::SCENE_OBJ;
    auto drop = ThingUtil::instance().addDropThing(sceneObject);
    // The hero fights players of other camps.
    PlayerData::getInstance().data()->pk_state = 1;

    struct Case {
        const char* name;
        std::shared_ptr<ThingPlayer> thing;
        const char* ring;
        bool bar;
    };
    const Case cases[] = {{"npc", npc, "common_npc_select", false},
                          {"monster", wolf, "common_monster_select", true},
                          {"attackable player", rival, "common_monster_select", true},
                          {"player in a safe area", peaceful, "common_npc_select", true},
                          {"player of the hero's camp", comrade, "common_npc_select", true},
                          {"pet", pet, "", true}};
    for (const Case& c : cases) {
        // The bar starts in the opposite of the expected state, so a selection that left it alone
        // would fail in each of these cases.
        c.thing->hpObj->setActive(!c.bar);
        c.thing->selected(true);
        EXPECT_EQ(ringOf(*c.thing), c.ring) << c.name;
        EXPECT_EQ(c.thing->hpObj->activeSelf(), c.bar) << c.name;
    }
    // A drop takes the selected flag like the others but gets no ring for it.
    drop->selected(true);
    EXPECT_TRUE(drop->isSelected());
    EXPECT_EQ(drop->select_shadow.get(), nullptr);
    // In peace mode the same player gets the friendly ring.
    rival->selected(false);
    PlayerData::getInstance().data()->pk_state = 0;
    rival->selected(true);
    EXPECT_EQ(ringOf(*rival), "common_npc_select");

    // The same value again makes no second ring; deselecting returns it and keeps the bar.
    engine::SpriteRenderer* ring = wolf->select_shadow.get();
    wolf->selected(true);
    EXPECT_EQ(wolf->select_shadow.get(), ring);
    wolf->selected(false);
    EXPECT_EQ(wolf->select_shadow.get(), nullptr);
    EXPECT_FALSE(ring->gameObject()->activeSelf());
    EXPECT_TRUE(wolf->hpObj->activeSelf());
    // Reading the flag hides the bar.
    EXPECT_TRUE(npc->selected());
    EXPECT_FALSE(npc->hpObj->activeSelf());
}

TEST_F(ThingPlayerTest, ABodyReloadDropsTheRingButKeepsTheFlag) {
    auto wolf = withKind(11, AnKind::MONSTER);
    loadBodies();
    wolf->selected(true);
    ASSERT_NE(wolf->select_shadow.get(), nullptr);
    // The ring goes with the old body while the flag stays, so isSelected does not tell whether a
    // ring is on show.
    wolf->loadBody();
    EXPECT_EQ(wolf->select_shadow.get(), nullptr);
    EXPECT_TRUE(wolf->isSelected());
}

TEST_F(ThingPlayerTest, PlayCountsEndOnTheLastPlayAfterTheGuard) {
    auto thing = ThingUtil::instance().addAnimal(monster(1));
    loadBodies();
    animate(*thing);
    // Asks for action 2 to play twice and for action 5 to follow it.
    thing->forceUpdate(2, false, 2, 5, false);
    EXPECT_EQ(thing->animationControl()->GetPlayerAction(), 2);
    // This exit comes right after the start and is ignored by the guard. After half a second the
    // next exit uses up the first of the two plays, so action 2 continues, and the one after it
    // ends the last play and brings action 5.
    thing->OnExitAnimation();
    advance(0.5);
    thing->OnExitAnimation();
    EXPECT_EQ(thing->curAction(), 2);
    thing->OnExitAnimation();
    EXPECT_EQ(thing->curAction(), 5);
    advance(1);
    // Action 5 came as the follow-up and has no count to run out, so repeated exits leave it in
    // place.
    for (int i = 0; i < 5; ++i) thing->OnExitAnimation();
    EXPECT_EQ(thing->curAction(), 5);

    // The dead play nothing but their death.
    std::static_pointer_cast<AnData>(thing->data())->hp(0);
    thing->forceUpdate(1, false, -1, 0, false);
    EXPECT_EQ(thing->curAction(), 5);
    thing->forceUpdate(4, false, -1, 0, false);
    EXPECT_EQ(thing->curAction(), 4);
}

TEST_F(ThingPlayerTest, CombatTextsShowOverTheEntityAndFlyFromItsAttacker) {
    auto target = ThingUtil::instance().addAnimal(monster(1, 2, 3));
    auto attacker = ThingUtil::instance().addAnimal(monster(2, 7, 8));
    ThingPlayer recordless;
    auto& queue = QOR_TextTweenDelay::getInstance();
    target->addFightText(2, -40, 1, attacker.get());
    target->addSkillFlyTxt("slash", "sh_sb", attacker.get());
    // Without an attacker, or with one that has no record, there is no position to fly from. Both
    // calls are dropped, which keeps the queue at two entries.
    target->addFightText(2, -40, 1, nullptr);
    target->addSkillFlyTxt("slash", "sh_sb", &recordless);
    ASSERT_EQ(queue.delayList.size(), 2u);
    for (const QOR_TextTweenData& text : queue.delayList) {
        EXPECT_EQ(text.showId, 1);
        EXPECT_EQ(text.attackerId, 2);
        // The positions are those of the two records, (2, 3) for the target and (7, 8) for its
        // attacker. Both kinds of text fill in the same shared fields and differ in ttype, 1 for a
        // number and 2 for a skill name.
        EXPECT_EQ(text.showPos, (engine::Vector2{2, 3}));
        EXPECT_EQ(text.attackPos, (engine::Vector2{7, 8}));
    }
    const QOR_TextTweenData& number = queue.delayList[0];
    EXPECT_EQ((std::vector{number.ttype, number.type, number.num, number.attSource}),
              (std::vector{1, 2, -40, 1}));
    const QOR_TextTweenData& name = queue.delayList[1];
    EXPECT_EQ(name.ttype, 2);
    EXPECT_EQ(name.wa + "|" + name.wn, "slash|sh_sb");
    // The queue is a singleton and would otherwise carry these texts into later tests.
    QOR_TextTweenDelay::dispose();
}

TEST_F(ThingPlayerTest, TheAfterImageSnapshotTakesTheBodysPoseAndTheRecordsModel) {
    auto thing = ThingUtil::instance().addUser(player(3, 1, 1));
    // There is no pose to copy before the body has loaded, so the answer is null and callers have
    // to check for it.
    EXPECT_EQ(thing->getResidueData(), nullptr);
    loadBodies();
    engine::Animator* animator = animate(*thing);
    // The animation time, scale and direction are all moved away from their starting values, so a
    // snapshot that kept defaults could not pass.
    animator->advance(0.3f);
    engine::Transform* body = thing->avatar()->transform();
    body->setLocalScale({2, 2, 2});
    thing->direction(90);
    advance(1);
    tick();
    const auto snapshot = thing->getResidueData();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->modelSrc, "m1");
    EXPECT_EQ(snapshot->srcCid, "m1");
    EXPECT_EQ(snapshot->category, "monster");
    EXPECT_EQ(snapshot->hashName, animator->currentStateInfo().fullPathHash);
    EXPECT_FLOAT_EQ(snapshot->normalizedTime, animator->currentStateInfo().normalizedTime);
    EXPECT_FLOAT_EQ(snapshot->time, static_cast<float>(engine::Time::realtimeSinceStartup()));
    // Position and rotation are compared in world space, since the snapshot has to keep its place
    // without the entity's root. The scale is the body's local one.
    EXPECT_EQ(snapshot->lPos, body->position());
    EXPECT_TRUE(engine::Quaternion::approximately(snapshot->lRot, body->rotation()));
    EXPECT_EQ(snapshot->lSca, (engine::Vector3{2, 2, 2}));
}

TEST_F(ThingPlayerTest, AttachedEffectsGoBackToTheirPoolOnceWhenTheEntityGoes) {
    auto thing = std::make_shared<ThingPlayer>();
    thing->data(monster(1));
    auto effect = std::make_shared<QOR_SkillEffect>("hit");
    thing->addEffect(effect);
    // The second add of the same effect must be ignored. Two entries would return it to the pool
    // twice, and two later users could then be handed the same object.
    thing->addEffect(effect);
    ASSERT_EQ(thing->effectList.size(), 1u);
    thing->dispose();
    EXPECT_TRUE(thing->effectList.empty());
    const auto& pool = QOR_EffectManager::getInstance().skillEffectPool["hit"];
    EXPECT_EQ(std::vector(pool.begin(), pool.end()), std::vector{effect});
    QOR_EffectManager::reset();
}

TEST_F(ThingPlayerTest, TheDeadStayThreeSecondsBeforeLeaving) {
    auto dead = monster(1);
    ThingUtil::instance().addAnimal(dead)->data();
    ThingUtil::instance().addAnimal(monster(2));
    dead->hp(0);
    // The living monster is gone after the first ticks. The dead one has to wait out its three
    // seconds: it is still there at 2.9 and leaves at 3.05.
    ThingUtil::instance().getThingById(1)->disappear();
    ThingUtil::instance().getThingById(2)->disappear();
    tick(3);
    EXPECT_EQ(ThingUtil::instance().getThingById(2), nullptr);
    EXPECT_NE(ThingUtil::instance().getThingById(1), nullptr);
    advance(2.9);
    tick(3);
    EXPECT_NE(ThingUtil::instance().getThingById(1), nullptr);
    // Past the boundary by more than the clock's rounding.
    advance(0.15);
    tick(3);
    EXPECT_EQ(ThingUtil::instance().getThingById(1), nullptr);
}

TEST_F(ThingPlayerTest, TheRootTakesTheBodysColliderOrTheDefault) {
    auto thing = ThingUtil::instance().addAnimal(monster(1));
    loadBodies();
    auto* own = thing->avatar()
                    ->transform()
                    ->find("skin")
                    ->gameObject()
                    ->getComponent<engine::BoxCollider>();
    ASSERT_NE(thing->boxCollider.get(), nullptr);
    // The collider that counts is on the root and copies the size of the body's own. That one is
    // switched off, or the entity would carry two active colliders.
    EXPECT_EQ(thing->boxCollider->gameObject(), thing->gRoot());
    EXPECT_FALSE(own->enabled());
    EXPECT_EQ(thing->boxCollider->size(), own->size());

    auto record = std::make_shared<AnData>();
    record->roleId = 2;
    record->kind = AnKind::MONSTER;
    record->srcCid("m1");
    auto other = ThingUtil::instance().addAnimal(record);
    other->initBoxCollider();
    EXPECT_EQ(other->boxCollider->size(), ThingUtil::Default_Body_Size);
    EXPECT_EQ(other->boxCollider->center(), ThingUtil::Default_Body_Center);
}

TEST_F(ThingPlayerTest, SwimEffectsFollowTheSwimmingAction) {
    auto thing = ThingUtil::instance().addAnimal(monster(1));
    // The slots are filled by hand, so the choice of effect is tested without loading. They start
    // inactive, so an effect that shows must have been switched on.
    for (auto* slot : {&thing->swimDivingGo, &thing->swimIdleGo, &thing->swimSwimingGo}) {
        auto* go = engine::GameObject::create("swim");
        go->setActive(false);
        *slot = go;
    }
    struct Case {
        std::int32_t action, oldAction;
        bool diving, idle, swimming;
    };
    // All cases run on one entity in this order, so each also checks that the previous effect is
    // hidden again. The former action matters too: 30002 counts as diving when it follows 30012,
    // and 30003 shows nothing.
    const Case cases[] = {{30000, 0, false, true, false},     {0, 0, false, true, false},
                          {30001, 0, false, false, true},     {30011, 0, true, false, false},
                          {30002, 30012, true, false, false}, {30003, 0, false, false, false}};
    for (const Case& c : cases) {
        thing->SetSwimEffectState(c.action, c.oldAction);
        EXPECT_EQ(shown(thing->swimDivingGo), c.diving) << c.action;
        EXPECT_EQ(shown(thing->swimIdleGo), c.idle) << c.action;
        EXPECT_EQ(shown(thing->swimSwimingGo), c.swimming) << c.action;
    }
}

TEST_F(ThingPlayerTest, LateCompletionsAfterDisposalDoNothing) {
    inPackage("effects/scene/longmai_di",
              loader::packed("effects/scene/longmai_di",
                             {{"longmai_di",
                               engine::AssetKind::Prefab,
                               results::textBytes(R"({"name": "longmai_di"})"),
                               {}},
                              {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
    auto record = monster(1);
    record->ShowLongMaiDi = true;
    auto thing = ThingUtil::instance().addAnimal(record);
    loadBodies();
    // A second round is needed here, because the ground effect is requested only once the body has
    // arrived.
    pumpAll();
    ASSERT_NE(thing->LongMaiDi.get(), nullptr);
    EXPECT_EQ(thing->LongMaiDi->transform()->parent(), thing->gRoot()->transform());

    auto second = monster(2);
    second->ShowLongMaiDi = true;
    auto late = ThingUtil::instance().addAnimal(second);
    tick(2);
    pumpAll();  // the body arrives and asks for the ground effect
    // The removal falls between the request and its answer. The late answer finds a disposed
    // entity and must neither attach the effect nor log; the pointer kept in this case is what
    // still allows the check.
    ThingUtil::instance().removeThing(2);
    pumpAll();
    EXPECT_EQ(late->LongMaiDi.get(), nullptr);
    EXPECT_EQ(logged("回调时自己已销毁2"), 0);
}

TEST_F(ThingPlayerTest, ARiderSeatsOnTheBoatAndComesBackToItsRoot) {
    auto boat = ThingUtil::instance().addAnimal(monster(50));
    auto rider = ThingUtil::instance().addUser(player(51));
    loadBodies();
    ASSERT_NE(boat->avatar(), nullptr);
    ASSERT_NE(rider->avatar(), nullptr);
    animate(*rider);
    auto* cameraObject = engine::GameObject::create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->addComponent<engine::Camera>();
    // The boat's head sits right under its root, where the rider's name goes.
    boat->headContainer->transform()->setParent(boat->gRoot()->transform(), true);

    // Boarding hands the rider's body to the boat's bone and its canvas to the boat's head, where
    // index 1 makes it the second child. The rider then takes action 21.
    rider->UpBoat(boat->avatar(), "shadow");
    EXPECT_TRUE(rider->IsInBoat());
    EXPECT_EQ(rider->avatar()->transform()->parent(),
              boat->avatar()->transform()->find("root/shadow"));
    EXPECT_EQ(rider->avatar()->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    engine::Transform* canvas = rider->uiCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->parent(), boat->headContainer->transform());
    EXPECT_EQ(canvas->siblingIndex(), 1u);
    EXPECT_EQ(rider->curAction(), 21);

    // Leaving must undo each of these moves: the body returns to the rider's own root at zero
    // offset, the same canvas to its own head, and the action to 0.
    rider->DownBoat();
    EXPECT_FALSE(rider->IsInBoat());
    EXPECT_EQ(rider->avatar()->transform()->parent(), rider->gRoot()->transform());
    EXPECT_EQ(rider->avatar()->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(canvas->parent(), rider->headContainer->transform());
    EXPECT_EQ(rider->curAction(), 0);
}

TEST_F(ThingPlayerTest, BossesStandOnThePooledDecal) {
    inPackage("effects/gw/gw_jiaodi",
              loader::packed("effects/gw/gw_jiaodi",
                             {{"GW_jiaodi",
                               engine::AssetKind::Prefab,
                               results::textBytes(R"({"name": "GW_jiaodi"})"),
                               {}},
                              {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
    QOR_ConfigManager::getInstance().putTable("monster_cfg", {{"b1", {{"F0", 1}, {"jid", "m1"}}}});
    auto record = monster(60);
    // The monster row found under this id is what makes the record a boss. The entity then goes
    // without the common shadow and does not count as a little monster.
    record->cid("b1");
    auto boss = ThingUtil::instance().addAnimal(record);
    EXPECT_EQ(boss->shadow.get(), nullptr);
    EXPECT_FALSE(boss->islittlemonster);
    pumpAll();
    engine::GameObject* decal = boss->bossshadow.get();
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->transform()->parent(), boss->gRoot()->transform());
    EXPECT_EQ(decal->transform()->localPosition(), (engine::Vector3{0, 0.15f, 0}));
    ThingUtil::instance().removeThing(60);
    // The decal goes back hidden and without a parent. Left under the root, it would be destroyed
    // together with the entity instead of being ready for the next boss.
    EXPECT_FALSE(decal->activeSelf());
    EXPECT_EQ(decal->transform()->parent(), nullptr);

    // A boss that leaves before its decal arrives withdraws the request.
    auto early = monster(61);
    early->cid("b1");
    // The first boss has just returned its decal and the package is already loaded. Without these
    // resets the second boss could be served at once, and there would be no open request to
    // withdraw.
    QOR_PoolManager::reset();
    LoadManager::reset();
    auto gone = ThingUtil::instance().addAnimal(early);
    ThingUtil::instance().removeThing(61);
    pumpAll();
    EXPECT_EQ(gone->bossshadow.get(), nullptr);
}

TEST_F(ThingPlayerTest, TheRecordsExtraEffectHangsOnItsBone) {
    inPackage(
        "effects/extra",
        loader::packed(
            "effects/extra",
            {{"spark", engine::AssetKind::Prefab, results::textBytes(R"({"name": "spark"})"), {}},
             {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
    // The two rows differ in the pivot alone. "name" is found below the body as root/name, while
    // "nowhere" matches no bone, so that effect falls back to the entity's root at zero offset.
    QOR_ConfigManager::getInstance().putTable("monster_cfg", {{"e1",
                                                               {{"jid", "m1"},
                                                                {"effect_path", "effects/extra"},
                                                                {"effect_name", "spark"},
                                                                {"effect_pivot", "name"}}},
                                                              {"e2",
                                                               {{"jid", "m1"},
                                                                {"effect_path", "effects/extra"},
                                                                {"effect_name", "spark"},
                                                                {"effect_pivot", "nowhere"}}}});
    auto onBone = monster(70);
    onBone->cid("e1");
    auto onRoot = monster(71);
    onRoot->cid("e2");
    auto a = ThingUtil::instance().addAnimal(onBone);
    auto b = ThingUtil::instance().addAnimal(onRoot);
    loadBodies();
    // The effect is looked for after a further round of loading, since it needs the body's bones
    // to hang on.
    pumpAll();
    engine::Transform* bone = a->avatar()->transform()->find("root/name");
    ASSERT_NE(bone->find("spark(Clone)"), nullptr);
    ASSERT_NE(b->gRoot()->transform()->find("spark(Clone)"), nullptr);
    EXPECT_EQ(b->gRoot()->transform()->find("spark(Clone)")->localPosition(),
              (engine::Vector3{0, 0, 0}));
}

TEST_F(ThingPlayerTest, ASwimmerLoadsItsThreeEffectsAndGivesThemBack) {
    for (const char* name : {"diving", "idle", "swiming"}) {
        const std::string path = std::string("effects/swim/") + name;
        const std::string model = std::string("swim_") + name;
        inPackage(path,
                  loader::packed(
                      path, {{model,
                              engine::AssetKind::Prefab,
                              results::textBytes("{\"name\": \"" + model + "\"}"),
                              {}},
                             {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
    }
    auto record = player(5);
    // This value has to be set before the player is added, as it makes the entity a swimmer that
    // loads the three effects.
    record->mountsData = 1;
    auto swimmer = ThingUtil::instance().addUser(record);
    loadBodies();
    pumpAll();
    ASSERT_NE(swimmer->swimIdleGo.get(), nullptr);
    ASSERT_NE(swimmer->swimDivingGo.get(), nullptr);
    ASSERT_NE(swimmer->swimSwimingGo.get(), nullptr);
    EXPECT_EQ(swimmer->swimSwimingGo->transform()->localPosition(),
              (engine::Vector3{-0.004f, 0.035f, 0.362f}));
    // Standing in the water floats.
    EXPECT_TRUE(shown(swimmer->swimIdleGo));
    EXPECT_FALSE(shown(swimmer->swimDivingGo));
    animate(*swimmer);
    // The caller asks for the plain action 1, and the swimmer's control plays 30000 + 1 = 30001.
    // The same change moves the display from the idle effect to the swimming one.
    swimmer->forceUpdate(1, false, -1, 0, false);
    EXPECT_EQ(swimmer->animationControl()->GetPlayerAction(), 30001);
    EXPECT_TRUE(shown(swimmer->swimSwimingGo));
    EXPECT_FALSE(shown(swimmer->swimIdleGo));

    // The pointer is taken before the removal so that the returned object can still be examined
    // afterwards.
    engine::GameObject* idle = swimmer->swimIdleGo.get();
    ThingUtil::instance().removeThing(5);
    EXPECT_EQ(swimmer->swimIdleRes, nullptr);
    EXPECT_EQ(idle->transform()->parent(), nullptr);
    // The bundle itself stays in the map, or at() would throw. What must drop to zero is the count
    // of references to its model, as a remaining one would keep the asset in use after the swimmer
    // has gone.
    EXPECT_EQ(loader().asset_map.at("effects/swim/idle")->referenceCount("swim_idle"), 0);
}

}  // namespace
