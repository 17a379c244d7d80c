/*
 * Exercises single scene entities through their life: a record creates one in the registry, frame
 * ticks start its body load, the loader delivers, and the entity then turns, recolours, hides or
 * is disposed. The base fixture supplies records, clock, loader and a log of script events, so a
 * test steps time by hand and reads the outcome from the entity, its record or that log. Body
 * parts and materials can be looked at only once loadBodies has produced an avatar. The hiding
 * tests also depend on the PlayerData and GlobalVar singletons, which must be set before the check
 * runs.
 */
#include "entities/core/Thing.h"

#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "core/QOR_Direction2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "entities/records/PetData.h"
#include "entities/records/SceneObjData.h"
#include "entities/world_objects/NpcPlayer.h"

namespace {

using entities::EntityTest;

// Apart from addMonster and yawOf, the helpers dereference the avatar without a check, so a test
// has to call loadBodies before using them.
class ThingTest : public EntityTest {
  protected:
    // Going through the registry, rather than building the entity directly, lets a test look it up
    // or remove it by id afterwards.
    std::shared_ptr<ThingPlayer> addMonster(std::int64_t id, float x = 0, float y = 0) {
        return ThingUtil::instance().addAnimal(monster(id, x, y));
    }
    static engine::Transform* part(Thing& thing, const char* path) {
        return thing.avatar()->transform()->find(path);
    }
    // Gives both renderers of the body a material of a plain shader.
    static void giveMaterials(Thing& thing) {
        // Both renderers share this shader but get a material each, so a swap on one cannot pass
        // for a swap on the other.
        auto plain =
            std::make_shared<engine::Shader>("Plain", std::map<std::string, std::string>{});
        for (const char* path : {"root/shadow", "skin"}) {
            auto* renderer = part(thing, path)->gameObject()->getComponent<engine::MeshRenderer>();
            renderer->setSharedMaterials({std::make_shared<engine::Material>(plain, path)});
        }
    }
    // Looks the renderer up again on each call, so it reports the material in place now, even
    // after a flash has changed it. Tests on shaders and colours call giveMaterials first.
    static engine::Material* materialOf(Thing& thing, const char* path) {
        return part(thing, path)->gameObject()->getComponent<engine::MeshRenderer>()->material(0);
    }
    // Returns the gap in degrees between the root's real rotation and the one curRot asks for, not
    // a heading. Zero means the root follows curRot exactly.
    static float yawOf(Thing& thing) {
        const engine::Quaternion facing = thing.gRoot()->transform()->localRotation();
        // The sign is flipped because a growing curRot turns the root the negative way about Y.
        // RIGHT is the base orientation that this turn is applied to.
        const engine::Quaternion expected =
            engine::Quaternion::euler(0, -thing.curRot, 0) * QOR_Direction2D::RIGHT;
        return engine::Quaternion::angle(facing, expected);
    }
};

TEST_F(ThingTest, SettingTheRecordPlacesANamedRootUnderTheContainer) {
    auto thing = addMonster(42, 1.5f, 2.5f);
    ASSERT_NE(thing->gRoot(), nullptr);
    EXPECT_EQ(thing->gRoot()->name(), "42");
    EXPECT_EQ(thing->gRoot()->transform()->parent(), container->transform());
    // The record's coordinates lie on the ground plane: y = 2.5 becomes z, and the engine's height
    // stays 0.
    EXPECT_EQ(thing->gRoot()->transform()->localPosition(), (engine::Vector3{1.5f, 0, 2.5f}));
    EXPECT_EQ(thing->direction(), 5);
    EXPECT_EQ(thing->thingId(), 42);
    // Its own frame callback runs from construction on.
    EXPECT_EQ(thing->loadState, 0);
    // Nothing calls the entity directly here. Two frames are enough for its callback to start the
    // load and move loadState from 0 to 1.
    tick(2);
    EXPECT_EQ(thing->loadState, 1);
}

TEST_F(ThingTest, ABodyInViewLoadsOnceAndIsAnnounced) {
    auto thing = addMonster(42);
    // At (30, 30) this one is out of view, so it must still be in state 0 when the first has
    // reached state 2.
    auto outside = addMonster(43, 30, 30);
    int callbacks = 0;
    thing->loadBodyCompleteCallBack = [&callbacks] { ++callbacks; };
    loadBodies();
    EXPECT_EQ(thing->bodyPath, "monster/m1");
    ASSERT_EQ(thing->loadState, 2);
    ASSERT_NE(thing->avatar(), nullptr);
    EXPECT_EQ(thing->avatar()->transform()->parent(), thing->gRoot()->transform());
    EXPECT_EQ(thing->bodySrc, "monster/m1");
    EXPECT_EQ(callbacks, 1);
    // The id appears twice in the event text: as sixteen hex digits, where 2A is 42, and in
    // decimal.
    EXPECT_EQ(events, std::vector<std::string>{"LOADBODY_COMPLETE|2|000000000000002A|42"});
    // The fight variant of the model shows, the UI variant does not.
    EXPECT_TRUE(part(*thing, "FIGHT_glow")->gameObject()->activeSelf());
    EXPECT_FALSE(part(*thing, "GUI_glow")->gameObject()->activeSelf());
    EXPECT_EQ(outside->loadState, 0);
    EXPECT_EQ(loader().asset_map.at("monster/m1")->referenceCount("Thing"), 1);
    // Only the range is pinned, so any keep time from 30 to 59 passes.
    const float keep = loader().asset_map.at("monster/m1")->keepTime();
    EXPECT_GE(keep, 30);
    EXPECT_LE(keep, 59);
    tick(3);
    EXPECT_EQ(eventCount("LOADBODY_COMPLETE"), 1);
}

TEST_F(ThingTest, AFailedLoadLogsAndIsNotRetried) {
    auto record = monster(7);
    record->cid("missing");
    auto thing = ThingUtil::instance().addAnimal(record);
    loadBodies();
    tick(2);
    pumpAll();
    // State 1 means a load under way, and it is also where a failed load stays. The single log
    // entry after further frames shows that no second attempt was made.
    EXPECT_EQ(thing->loadState, 1);
    EXPECT_EQ(logged("loadError:"), 1);
}

TEST_F(ThingTest, AngleInterpolationTakesTheShortWay) {
    struct Case {
        float start, end, t, expected;
    };
    // From 350 to 10 the short way is 20 degrees forward, so the end counts as 370: halfway gives
    // 360, and the full step gives 370, which wraps to 10. Results are not forced into 0 to 360,
    // as 10 to 350 ends at -10. Wrapping starts only beyond a full turn either way, so -370
    // becomes -10.
    const Case cases[] = {{350, 10, 0.5f, 360}, {350, 10, 1, 370 - 360},
                          {10, 350, 1, -10},    {10, 350, 0.5f, 0},
                          {0, 90, 0.5f, 45},    {-350, -370, 1, -370 + 360}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Thing::clerp(c.start, c.end, c.t), c.expected, 1e-3)
            << c.start << " -> " << c.end << " at " << c.t;
    }
}

TEST_F(ThingTest, FacingTurnsOverAFifthOfASecondAndNpcsTurnAtOnce) {
    auto thing = addMonster(1);
    auto npcRecord = monster(2);
    npcRecord->kind = AnKind::NPC;
    auto npc = ThingUtil::instance().addNpc(npcRecord);
    loadBodies();
    // Fixes the start angle, so the turn to 95 covers exactly 90 degrees. Half of the 0.2 seconds
    // then gives 5 + 45 = 50.
    thing->curRot = 5;
    thing->direction(95);
    EXPECT_FLOAT_EQ(thing->rotTime, 0.2f);
    advance(0.1);
    tick();
    EXPECT_NEAR(thing->curRot, 50, 0.01);
    EXPECT_LT(yawOf(*thing), 0.5f);
    // The total is now 0.25 seconds, past the end of the turn. The angle must stop at 95 instead
    // of overshooting, and rotTime returns to 0 to mark the turn as finished.
    advance(0.15);
    tick();
    EXPECT_FLOAT_EQ(thing->curRot, 95);
    EXPECT_FLOAT_EQ(thing->rotTime, 0);

    // No frame runs between this call and the checks, so the NPC's shown angle has to change
    // inside the setter itself.
    npc->direction(200);
    EXPECT_FLOAT_EQ(npc->curRot, 200);
    EXPECT_FLOAT_EQ(npc->realDir, 200);

    // Less than a degree from the shown angle starts no turn.
    thing->direction(95);
    EXPECT_FLOAT_EQ(thing->rotTime, 0);
}

TEST_F(ThingTest, ADeadEntityKeepsItsFacing) {
    auto record = monster(1);
    auto thing = ThingUtil::instance().addAnimal(record);
    loadBodies();
    record->hp(0);
    // Cleared first, so that a zero after the call proves no turn was started. The new direction
    // is still stored in the record and in realDir; only the visible turn is left out.
    thing->rotTime = 0;
    thing->direction(120);
    EXPECT_EQ(thing->direction(), 120);
    EXPECT_FLOAT_EQ(thing->realDir, 120);
    EXPECT_FLOAT_EQ(thing->rotTime, 0);
}

TEST_F(ThingTest, GridFlagsOfTheCellReachTheRecord) {
    auto record = player(5, 0.1f, 0.1f);
    auto thing = ThingUtil::instance().addUser(record);
    loadBodies();
    ASSERT_NE(thing->avatar(), nullptr);
    // Has to come before the move, because the half-transparent look is checked on the colour of
    // these materials.
    giveMaterials(*thing);
    // The flags are single bits in one cell value, so this cell carries all four at once and one
    // move can test them together.
    setCell(1, 1, (1 << eFly) | (1 << eSwin) | (1 << eMask) | (1 << eSafe));
    thing->setPosPoint(1, 1);
    EXPECT_EQ(record->map_force_state, 1);
    EXPECT_EQ(record->map_swim_state, 1);
    EXPECT_TRUE(record->safeArea);
    EXPECT_TRUE(thing->isAlpha());
    EXPECT_EQ(materialOf(*thing, "skin")->color(), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(part(*thing, "FIGHT_glow")->gameObject()->activeSelf());

    // This cell carries none of those flags, so each effect must be undone: states back to 0, full
    // colour, and the glow shown again.
    thing->setPosPoint(2, 2);
    EXPECT_EQ(record->map_force_state, 0);
    EXPECT_EQ(record->map_swim_state, 0);
    EXPECT_FALSE(record->safeArea);
    EXPECT_FALSE(thing->isAlpha());
    EXPECT_EQ(materialOf(*thing, "skin")->color(), (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(part(*thing, "FIGHT_glow")->gameObject()->activeSelf());

    // Only players stand in safe areas; off the map the flags stay.
    auto beast = addMonster(6, 1, 1);
    EXPECT_FALSE(beast->data()->safeArea);
    EXPECT_EQ(beast->data()->map_force_state, 1);
    // The record holds 0 from cell (2, 2), while cell (1, 1) had set it to 1. Moving there without
    // a map must leave the 0, which shows that the flags were not read.
    MapUtil::mapData.reset();
    thing->setPosPoint(1, 1);
    EXPECT_EQ(record->map_force_state, 0);
}

TEST_F(ThingTest, HeightFollowsTheChosenAxisScaledByTheBody) {
    auto record = monster(1);
    record->scale({2, 2, 2});
    auto thing = ThingUtil::instance().addAnimal(record);
    loadBodies();
    struct Case {
        std::int32_t upSide;
        engine::Vector3 position;
    };
    // The height of 1.5 is multiplied by the body scale of 2, giving 3. An upSide of 2 raises
    // along y, 1 along x and -1 against x, while other values such as 0 and 5 fall back to z.
    const Case cases[] = {
        {2, {0, 3, 0}}, {1, {3, 0, 0}}, {-1, {-3, 0, 0}}, {0, {0, 0, 3}}, {5, {0, 0, 3}}};
    for (const Case& c : cases) {
        thing->upSide = c.upSide;
        thing->setHeightPos(1.5f);
        EXPECT_EQ(thing->avatar()->transform()->localPosition(), c.position) << c.upSide;
    }
}

TEST_F(ThingTest, AFlashSwapsToTheRimShaderAndPutsTheOldOneBack) {
    auto thing = addMonster(1);
    loadBodies();
    giveMaterials(*thing);
    // Colours are given in bytes and reach the shader as fractions, so 51 becomes 51 / 255 = 0.2.
    // The second argument is the duration in seconds.
    thing->doFlash({255, 0, 51, 255}, 0.5f);
    EXPECT_EQ(materialOf(*thing, "skin")->shaderName(), Thing::kFlashShader);
    EXPECT_EQ(materialOf(*thing, "root/shadow")->shaderName(), Thing::kFlashShader);
    EXPECT_EQ(materialOf(*thing, "skin")->getColor("_RimColor"), (engine::Color{1, 0, 0.2f, 1}));
    tick();
    EXPECT_EQ(materialOf(*thing, "skin")->shaderName(), Thing::kFlashShader);
    advance(0.5);
    tick();
    // -1 means that no flash is running. Ending one has to restore the shader on both renderers,
    // not just on the skin.
    EXPECT_EQ(thing->flashEndTime, -1);
    EXPECT_EQ(materialOf(*thing, "skin")->shaderName(), "Plain");
    EXPECT_EQ(materialOf(*thing, "root/shadow")->shaderName(), "Plain");
    EXPECT_EQ(materialOf(*thing, "skin")->getColor("_RimColor"), (engine::Color{1, 1, 1, 1}));

    // Death ends a running flash at once.
    thing->doFlash({0, 0, 0, 255}, 10);
    thing->PlayDeadEffect();
    EXPECT_EQ(thing->flashEndTime, -1);
    EXPECT_EQ(materialOf(*thing, "skin")->shaderName(), "Plain");
}

TEST_F(ThingTest, DisposingWhileLoadingCancelsTheLoadAndIsSafeToRepeat) {
    auto thing = addMonster(1);
    // Stops after the load has begun but before pumpAll lets it finish, which is the state the
    // cancelling has to deal with.
    tick(2);
    ASSERT_EQ(thing->loadState, 1);
    thing->dispose();
    thing->dispose();
    EXPECT_EQ(thing->gRoot(), nullptr);
    EXPECT_TRUE(thing->bodyPath.empty());
    // Gives a load that was not cancelled the chance to complete. The entity must then gain no
    // avatar and send no event.
    pumpAll();
    EXPECT_EQ(thing->avatar(), nullptr);
    EXPECT_EQ(eventCount("LOADBODY_COMPLETE"), 0);
    // No frame callback is left behind.
    EXPECT_FALSE(QOR_FrameTimerManager::getInstance("default")->hasFunction(
        engine::Delegate<void()>::bind(static_cast<Thing*>(thing.get()), &Thing::frameScript)));
}

TEST_F(ThingTest, DisposingALoadedBodyParksItForTheNextEntity) {
    auto first = addMonster(1);
    loadBodies();
    // Kept as a plain pointer to compare identity later. It stays usable after the removal because
    // the body is only switched off and parked, not destroyed.
    engine::GameObject* body = first->avatar();
    ASSERT_NE(body, nullptr);
    ThingUtil::instance().removeThing(1);
    // A parked body no longer counts as a use of the asset, so the count drops to 0 although the
    // object still exists.
    EXPECT_EQ(loader().asset_map.at("monster/m1")->referenceCount("Thing"), 0);
    EXPECT_FALSE(body->activeSelf());
    auto second = addMonster(2);
    loadBodies();
    EXPECT_EQ(second->avatar(), body);
}

TEST_F(ThingTest, TheVisibilityRuleHidesByKindSettingsAndMaster) {
    auto hero = makeHero(100);
    auto master = ThingUtil::instance().addUser(player(200));
    auto pet = [](std::int32_t followType, std::int64_t masterId) {
        auto record = std::make_shared<PetData>();
        record->roleId = 300 + followType;
        record->kind = AnKind::PET;
        record->followType(followType);
        record->master_id(masterId);
        return record;
    };
    // Collect points answer isCollect from their own record class.
    struct CollectRecord : SceneObjData {
        bool isCollect() override { return true; }
    };
    auto collect = std::make_shared<CollectRecord>();
    collect->kind = AnKind::MONSTER;
    auto follower = monster(9);
    follower->kind = AnKind::FOLLOWER;
    auto npc = monster(10);
    npc->kind = AnKind::NPC;

    struct Case {
        const char* name;
        std::shared_ptr<ThingData> record;
        std::function<void()> setting;
        bool hidden;
    };
    // Bit 3 hides monsters but spares collect points and NPCs. Bit 10 hides the pets of other
    // players and leaves the hero's own, and bit 12 covers followType 7. Master 999 is not
    // registered, so that pet is hidden whatever the settings are.
    const Case cases[] = {
        {"monster", monster(1), [] {}, false},
        {"monster, bit 3", monster(1), [] { PlayerData::getInstance().setSettingState(3, true); },
         true},
        {"collect point, bit 3", collect,
         [] { PlayerData::getInstance().setSettingState(3, true); }, false},
        {"follower", follower, [] {}, false},
        {"follower, small things hidden", follower, [] { GlobalVar::defaultHideSmallTing = true; },
         true},
        {"npc, every bit", npc, [] { PlayerData::getInstance().setSettingState(3, true); }, false},
        {"pet without master", pet(1, 999), [] {}, true},
        {"pet of a player", pet(1, 200), [] {}, false},
        {"pet of a player, bit 10", pet(1, 200),
         [] { PlayerData::getInstance().setSettingState(10, true); }, true},
        {"hero's pet, bit 10", pet(1, 100),
         [] { PlayerData::getInstance().setSettingState(10, true); }, false},
        {"fairy, bit 12", pet(7, 200), [] { PlayerData::getInstance().setSettingState(12, true); },
         true},
        {"fairy", pet(7, 200), [] { PlayerData::getInstance().setSettingState(12, false); }, false},
        {"hero's record", hero->data(), [] { PlayerData::getInstance().setLimitPlayer(0); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from cleared settings, since an earlier one may have set a bit or the
        // small-things switch. The reset also replaces PlayerData, so the hero's record is handed
        // over again before the case applies its setting.
        engine::KeyValueStore::deleteAll();
        PlayerData::reset();
        GlobalVar::defaultHideSmallTing = false;
        PlayerData::getInstance().data(std::static_pointer_cast<RoleData>(hero->data()));
        c.setting();
        ThingPlayer probe;
        probe.data(c.record);
        EXPECT_EQ(probe.checkIsShield(), c.hidden) << c.name;
        // The probe lives on the stack and is in no registry. Disposing it here takes its frame
        // callback away before the object goes out of scope.
        probe.dispose();
    }
}

TEST_F(ThingTest, SameFactionPlayersHideWithBitOne) {
    auto hero = makeHero(100);
    // The hero's faction index is what the others are compared with: 4 matches and is hidden, 5
    // differs and stays visible.
    std::static_pointer_cast<UsData>(hero->data())->factionVo.index = 4;
    auto same = player(201);
    same->factionVo.index = 4;
    auto other = player(202);
    other->factionVo.index = 5;
    auto sameThing = ThingUtil::instance().addUser(same);
    auto otherThing = ThingUtil::instance().addUser(other);
    PlayerData::getInstance().setSettingState(1, true);
    EXPECT_TRUE(sameThing->checkIsShield());
    EXPECT_FALSE(otherThing->checkIsShield());
}

TEST_F(ThingTest, TheShownPlayerCapKeepsListedPlayersAndNeverTheHero) {
    PlayerData& settings = PlayerData::getInstance();
    auto hero = makeHero(100);
    settings.setLimitPlayer(2);
    auto a = ThingUtil::instance().addUser(player(1));
    // Bodies are loaded after each arrival, so the players claim their places in a known order: 1,
    // then 2, then nothing left for 3.
    loadBodies();
    auto b = ThingUtil::instance().addUser(player(2));
    loadBodies();
    auto c = ThingUtil::instance().addUser(player(3));
    loadBodies();
    // The hero is not in this list and takes no place in it, so a cap of 2 leaves room for two
    // others.
    EXPECT_EQ(settings.showingList, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(a->loadState, 2);
    EXPECT_EQ(b->loadState, 2);
    EXPECT_EQ(c->loadState, 0);
    EXPECT_FALSE(hero->checkIsShield());

    // Lowering the cap drops the oldest; the next shield check hides it.
    settings.setLimitPlayer(1);
    ThingUtil::instance().updateShieldState();
    EXPECT_EQ(a->loadState, 0);
    EXPECT_EQ(a->avatar(), nullptr);
    EXPECT_EQ(b->loadState, 2);
}

TEST_F(ThingTest, APlayerWithoutAPlayerRecordRemovesItselfInItsOwnCallback) {
    auto record = monster(77);
    record->kind = AnKind::PLAYER;
    // A record whose kind and class disagree is added directly here, because the queue would drop
    // it before an entity existed.
    ThingUtil::instance().addAnimal(record);
    tick(2);
    EXPECT_EQ(ThingUtil::instance().getThingById(77), nullptr);
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 1);
    // Runs on after the removal to show that later frames cope with an entity that left in the
    // middle of its own callback.
    tick(2);
}

}  // namespace
