/*
 * Follows a dropped item from its appearance on the ground to its flight into the bag. The fixture
 * installs item tables, glow bundles, a hero at the origin, a top-down camera and a small script
 * that records pickups. Tests add a drop through ThingUtil, run timer ticks or the loader, and
 * then look at the body, the pickup record or the registry. Much of the later part is about
 * lifetime: a flying drop may outlive its registration, and a landed one may stay registered. The
 * last test covers a collect point instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EntityFixture.h"
#include "core/LuaManager.h"
#include "core/LuaScriptMgr.h"
#include "core/ToolUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "entities/records/SceneObjData.h"
#include "entities/world_objects/CollectItemThing.h"
#include "entities/world_objects/DropItemThing.h"
#include "support/LogCapture.h"

namespace {

using entities::EntityTest;

// Goods of qualities 1, 3 and 5 and a gem of quality 2, their glow bundles, a boss dungeon 13
// and a guild war 15, the hero at the origin, a main camera looking down from above and a
// script machine whose "ActorFunc.PickupDrop" notes the drops it is told of.
class DropItemThingTest : public EntityTest {
  protected:
    // The base set-up comes first because it resets the configuration tables and the global
    // values; tables installed before it would be lost.
    void SetUp() override {
        EntityTest::SetUp();
        LuaManager::reset();
        QOR_ConfigManager& tables = QOR_ConfigManager::getInstance();
        tables.putTable("GoodsCfg", engine::Json::parse(R"({
            "1": {"Name": "Potion", "Quality": 1, "Icon": "tb_dlgs"},
            "3": {"Name": "Sword", "Quality": 3, "Icon": "tb_dlgs"},
            "5": {"Name": "Crown", "Quality": 5, "Icon": "tb_dlgs"},
            "9": {"Name": "Odd", "Quality": 9}})"));
        tables.putTable("GemCfg", engine::Json::parse(R"({"2": {"Name": "Ruby", "Quality": 2}})"));
        tables.putTable("dup_cfg", engine::Json::parse(R"({"13": {"dup_type": 13},
            "15": {"dup_type": 15}, "16": {"dup_type": 16}})"));
        // Qualities 2, 3 and 5 have a glow and quality 5 has a second, special one. Quality 1 gets
        // no bundle, as its drops are expected to show none.
        for (const std::string glow : {"drop_2", "drop_3", "drop_5", "drop_s_5"}) {
            const std::string path = "effects/scene/" + glow;
            inPackage(
                path,
                loader::packed(
                    path,
                    {{glow, engine::AssetKind::Prefab, results::textBytes(R"({"name": "g"})"), {}},
                     {"n", engine::AssetKind::Text, results::textBytes("n"), {}}}));
        }
        hero = makeHero(100);
        auto* cameraObject = engine::GameObject::create("Main Camera");
        cameraObject->setTag("MainCamera");
        camera = cameraObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        // From a height of 20 and turned 90 degrees about x, the camera sees the ground plane face
        // on, so a screen point corresponds to one x and z on the ground.
        cameraObject->transform()->setPosition({0, 20, 0});
        cameraObject->transform()->setEulerAngles({90, 0, 0});
        auto* main = engine::GameObject::create("Main");
        scripts = main->addComponent<LuaScriptMgr>();
        LuaManager::instance().lua = scripts;
        // The script joins the noted ids with "|", the same separator the pickup test uses to
        // build its expected text.
        scripts->lua()->engine().doString(R"(
            ActorFunc = {picked = {}}
            function ActorFunc.PickupDrop(id) ActorFunc.picked[#ActorFunc.picked + 1] = id end
            function pickedText() return table.concat(ActorFunc.picked, "|") end)");
    }
    // The script manager is reset before the base tears down the scene, because it refers to a
    // component on the "Main" object in that scene.
    void TearDown() override {
        LuaManager::reset();
        EntityTest::TearDown();
    }

    // Builds the record of a drop of five pieces. Owner and protection fields keep their defaults,
    // so tests about pickup rights set them before adding the drop.
    static std::shared_ptr<SceneObjData> item(std::int64_t id, const std::string& cid, float x,
                                              float y) {
        auto record = std::make_shared<SceneObjData>();
        record->roleId = id;
        record->subType = ActorSceneObjType::eDrop;
        record->cid(cid);
        record->amount = 5;
        record->px = x;
        record->py = y;
        return record;
    }
    std::string picked() const {
        return scripts->lua()->engine().doString("return pickedText()").at(0).asText();
    }
    // A glow hangs directly under the drop's body, and the body is named after the drop's id. The
    // parent's name therefore tells which drop the glow was attached to; an empty text means there
    // is no glow.
    static std::string glowName(const engine::Ref<engine::GameObject>& glow) {
        return glow ? glow->transform()->parent()->gameObject()->name() : "";
    }
    // The bag button on screen, as the scripts leave it.
    engine::GameObject* bagButton(engine::Vector3 screen) {
        auto* bag = engine::GameObject::create("bag");
        bag->transform()->setPosition(screen);
        GlobalVar::BagBtnGo = bag;
        return bag;
    }

    std::shared_ptr<RolePlayer> hero;
    engine::Camera* camera = nullptr;
    LuaScriptMgr* scripts = nullptr;
};

TEST_F(DropItemThingTest, TheBodyShowsTheItemWithItsQualityColourAndShadow) {
    auto drop = ThingUtil::instance().addDropThing(item(7, "3", 4, 6));
    ASSERT_NE(drop->avatar(), nullptr);
    EXPECT_EQ(drop->avatar()->name(), "7");
    engine::TextMesh* label = drop->lblItemName.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Swordx5");
    EXPECT_EQ(label->anchor, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(label->transform()->localPosition(), (engine::Vector3{0, -0.5f, 0}));
    const engine::Color32 quality = ToolUtil::getPropsColor(3);
    EXPECT_EQ(label->color, engine::Color(quality.r / 255.0f, quality.g / 255.0f,
                                          quality.b / 255.0f, quality.a / 255.0f));
    ASSERT_EQ(label->transform()->childCount(), 1u);
    // The shadow is a second text mesh under the label, with the same text in black and a small
    // offset, so both have to carry the same wording.
    engine::Transform* shade = label->transform()->child(0);
    EXPECT_EQ(shade->gameObject()->getComponent<engine::TextMesh>()->text, "Swordx5");
    EXPECT_EQ(shade->gameObject()->getComponent<engine::TextMesh>()->color, engine::Color::black());
    EXPECT_EQ(shade->localPosition(), (engine::Vector3{0.1f, -0.2f, 0.05f}));
    EXPECT_NE(drop->avatar()->transform()->find("tb_dlgs"), nullptr);
    // The record's x and y lie on the ground plane: (4, 6) becomes x = 4 and z = 6 in the world.
    // The body itself is raised by 0.45 above that root.
    EXPECT_EQ(drop->gRoot()->transform()->position(), (engine::Vector3{4, 0, 6}));
    EXPECT_EQ(drop->avatar()->transform()->localPosition(), (engine::Vector3{0, 0.45f, 0}));
    EXPECT_NE(drop->boxCollider.get(), nullptr);

    // A quality outside the colour table gives a white label.
    auto odd = ThingUtil::instance().addDropThing(item(9, "9", 0, 0));
    EXPECT_EQ(odd->lblItemName->color, engine::Color::white());

    // An id in neither table shows only the amount, without icon or glow.
    auto unknown = ThingUtil::instance().addDropThing(item(8, "404", 0, 0));
    EXPECT_EQ(unknown->lblItemName->text, "x5");
    // The single child is the label, which shows that no icon was added.
    EXPECT_EQ(unknown->avatar()->transform()->childCount(), 1u);
    pumpAll();
    EXPECT_FALSE(unknown->m_EffectGo);
}

TEST_F(DropItemThingTest, TheGlowFollowsTheQuality) {
    struct Case {
        const char* cid;
        const char* glow;
        const char* special;
    };
    // Whether each glow is on the body, named by the drop's id.
    const Case cases[] = {{"1", "", ""}, {"2", "8", ""}, {"3", "9", ""}, {"5", "10", "10"}};
    std::int64_t id = 7;
    for (const Case& c : cases) {
        auto drop = ThingUtil::instance().addDropThing(item(id, c.cid, 0, 0));
        pumpAll();
        EXPECT_EQ(glowName(drop->m_EffectGo), c.glow) << c.cid;
        EXPECT_EQ(glowName(drop->m_SpecialEffectGo), c.special) << c.cid;
        if (drop->m_EffectGo) {
            EXPECT_EQ(drop->m_EffectGo->transform()->localPosition(),
                      (engine::Vector3{0, 0, 0.1f}));
        }
        if (drop->m_SpecialEffectGo) {
            EXPECT_EQ(drop->m_SpecialEffectGo->transform()->localPosition(),
                      (engine::Vector3{0, 0, -1}));
        }
        ++id;
    }
}

TEST_F(DropItemThingTest, AGlowArrivingAfterTheBodyIsGoneIsLeftUnplaced) {
    LogCapture log;
    auto drop = ThingUtil::instance().addDropThing(item(7, "3", 0, 0));
    // The glow is still loading here. Destroying the body before the loader is pumped makes the
    // load finish for a body that no longer exists; the entity logs this once and does not attach
    // the glow.
    engine::Object::destroyImmediate(drop->avatar());
    pumpAll();
    EXPECT_EQ(std::count(log.errors.begin(), log.errors.end(), "回调时自己已销毁"), 1);
    EXPECT_NE(drop->m_EffectGo.get(), nullptr);
}

TEST_F(DropItemThingTest, TheHeroTakesDropsInReach) {
    struct Case {
        const char* name;
        std::uint32_t flag;
        float distance;
        bool hooking;
        bool selected;
        bool taken;
    };
    // The hero stands at the origin, so the distance is the drop's x. With flag 16 the reach is
    // 10, exclusive; a selected drop or automatic battle needs a much shorter distance, between
    // 0.3 and 0.6 for the selected one.
    const Case cases[] = {{"auto pickup in reach", 16, 9.9f, false, false, true},
                          {"auto pickup at 10", 16, 10, false, false, false},
                          {"not selected", 0, 0.3f, false, false, false},
                          {"selected and close", 0, 0.3f, false, true, true},
                          {"selected but far", 0, 0.6f, false, true, false},
                          {"automatic battle close", 0, 0.3f, true, false, true}};
    std::int64_t id = 7;
    std::string expected;
    for (const Case& c : cases) {
        GlobalVar::hooking = c.hooking;
        auto record = item(id, "1", c.distance, 0);
        record->ownerFlag = c.flag;
        auto drop = ThingUtil::instance().addDropThing(record);
        drop->selected(c.selected);
        // The drop's timer entry first fires on the second tick, so one tick would not yet check
        // the distance.
        tick(2);
        EXPECT_EQ(drop->waitDispose, c.taken) << c.name;
        if (c.taken) expected += (expected.empty() ? "" : "|") + record->CharId();
        // The drop is removed before the next case so that it cannot be picked up under that
        // case's settings and add to the noted ids.
        ThingUtil::instance().removeThing(id);
        ++id;
    }
    EXPECT_EQ(picked(), expected);
}

TEST_F(DropItemThingTest, AProtectedDropOfAnotherPlayerStays) {
    // The flag and the distance alone would allow the pickup. Only the foreign owner, 555 against
    // the hero's 100, together with the 30 s of protection holds it back, and it is taken once
    // that time has passed.
    auto record = item(7, "1", 0.2f, 0);
    record->ownerFlag = 16;
    record->ownerCharId = 555;
    record->protectTime = 30;
    auto drop = ThingUtil::instance().addDropThing(record);
    tick(2);
    EXPECT_FALSE(drop->waitDispose);
    advance(30);
    tick();
    EXPECT_TRUE(drop->waitDispose);
}

TEST_F(DropItemThingTest, APickedDropFliesToTheBagAfterItsDelayAndStaysRegistered) {
    for (const std::int32_t dungeon : {0, 13}) {
        GlobalVar::duplicateId = dungeon;
        const std::int64_t id = 7 + dungeon;
        auto drop = ThingUtil::instance().addDropThing(item(id, "1", 0, 0));
        tick(2);
        // Dungeon 13 starts the flight without delay, elsewhere the drop rests for 0.1 s. The 0.05
        // s step below falls between the two, so by then the body has moved in dungeon 13 only.
        const float delay = dungeon == 13 ? 0.0f : 0.1f;
        EXPECT_FLOAT_EQ(drop->delayMoveTime, delay) << dungeon;
        // The bag button at the screen point of (3, 0, 4) on the ground.
        engine::Vector3 screen = camera->worldToScreenPoint({3, 0, 4});
        bagButton({screen.x, screen.y, 20});
        drop->play();
        EXPECT_FALSE(drop->lblItemName->gameObject()->activeSelf());
        const engine::Vector3 start = drop->avatar()->transform()->position();
        advance(0.05);
        tick();
        EXPECT_EQ(drop->avatar()->transform()->position() == start, dungeon != 13) << dungeon;
        int ticks = 0;
        engine::Vector3 last = start;
        // The body disappears when the flight ends, so its position is saved before each tick. The
        // limit of 200 ticks, 10 s of game time, keeps a drop that never lands from looping
        // forever.
        while (drop->avatar() && ticks < 200) {
            last = drop->avatar()->transform()->position();
            advance(0.05);
            tick();
            ++ticks;
        }
        EXPECT_LT(ticks, 200) << dungeon;
        // It landed where the button shows on the ground.
        EXPECT_LT(engine::Vector3::distance(last, {3, 0, 4}), 0.5f) << dungeon;
        EXPECT_TRUE(drop->disposed()) << dungeon;
        EXPECT_FALSE(drop->waitDispose);
        // Landing disposes the entity but leaves it in the registry; it is still found by its id.
        EXPECT_EQ(ThingUtil::instance().getThingById(id), drop) << dungeon;
    }
}

TEST_F(DropItemThingTest, APickedDropWaitsForTheBagButton) {
    auto drop = ThingUtil::instance().addDropThing(item(7, "1", 0, 0));
    drop->play();
    // Without a button there is no place to fly to, so this call must leave the body standing.
    drop->dispose();
    advance(0.5);
    tick(3);
    EXPECT_NE(drop->avatar(), nullptr);
    // The button appears: the drop flies to it.
    bagButton(camera->worldToScreenPoint({0, 0, 5}));
    drop->dispose();
    for (int i = 0; i < 200 && drop->avatar(); ++i) {
        advance(0.05);
        tick();
    }
    EXPECT_TRUE(drop->disposed());
}

TEST_F(DropItemThingTest, AFinishedFlightDisposesTheDropOnlyAfterASceneChange) {
    // A drop notes the scene it was created in. When its flight finishes, it compares that with
    // the player's current scene and disposes itself only if the two differ.
    PlayerData::getInstance().data()->scene_id = 10;
    auto stays = ThingUtil::instance().addDropThing(item(7, "1", 0, 0));
    auto left = ThingUtil::instance().addDropThing(item(8, "1", 0, 0));
    EXPECT_EQ(stays->sceneId, 10);
    stays->play();
    stays->finish();
    EXPECT_FALSE(stays->waitDispose);
    EXPECT_FALSE(stays->disposed());
    left->play();
    PlayerData::getInstance().data()->scene_id = 11;
    left->finish();
    EXPECT_TRUE(left->disposed());
}

TEST_F(DropItemThingTest, TheServerRemovingAFlyingDropLetsItLandFirst) {
    bagButton(camera->worldToScreenPoint({0, 0, 5}));
    // The weak pointer keeps the test from owning the drop. After removal from the registry it
    // stays alive only while something holds it for the flight.
    std::weak_ptr<DropItemThing> flying = ThingUtil::instance().addDropThing(item(7, "1", 0, 0));
    // Started twice, it is still held once.
    flying.lock()->play();
    flying.lock()->play();
    ThingUtil::instance().removeThing(7);
    ASSERT_FALSE(flying.expired());
    EXPECT_FALSE(flying.lock()->disposed());
    for (int i = 0; i < 200 && !flying.expired(); ++i) {
        advance(0.05);
        tick();
    }
    EXPECT_TRUE(flying.expired());
}

TEST_F(DropItemThingTest, TheServerRemovingADropThatWaitsWithoutABagDisposesIt) {
    std::weak_ptr<DropItemThing> waiting = ThingUtil::instance().addDropThing(item(7, "1", 0, 0));
    waiting.lock()->play();
    // The body is referenced separately because the entity is gone after the removal. The scene
    // object may still exist at that point, marked for destruction, and both outcomes are
    // accepted.
    engine::Ref<engine::GameObject> body = waiting.lock()->avatar();
    ThingUtil::instance().removeThing(7);
    EXPECT_TRUE(waiting.expired());
    EXPECT_TRUE(!body || body->isDestroying());
}

TEST_F(DropItemThingTest, ACollectPointOfAGuildWarReloadsTheModelOfItsNewCamp) {
    GlobalVar::duplicateId = 15;
    auto record = std::make_shared<SceneObjData>();
    record->roleId = 9;
    record->subType = ActorSceneObjType::eCollect;
    record->camp_id(3);
    record->cid("c");
    record->category("monster");
    auto point = ThingUtil::instance().addCollectThing(record);
    EXPECT_EQ(record->cid(), "c");
    // Changing the camp rewrites the camp and both model ids in the shared record and starts a new
    // load, so the record no longer holds the values set above.
    point->resetCamp(2);
    EXPECT_EQ(record->camp_id(), 99);
    EXPECT_EQ(record->cid(), "12");
    EXPECT_EQ(record->srcCid(), "12");
    EXPECT_EQ(point->loadState, 1);

    EXPECT_TRUE(point->isCanCollect());
    // The maximum flag blocks collecting in dungeon 15 only; the same flag has no effect after the
    // switch to 16.
    GlobalVar::isMaxInSnatching = true;
    EXPECT_FALSE(point->isCanCollect());
    GlobalVar::duplicateId = 16;
    EXPECT_TRUE(point->isCanCollect());

    ThingUtil::instance().removeThing(9);
    EXPECT_EQ(eventCount("DESTROY_COLLECT|" + record->CharId()), 1);
}

}  // namespace
