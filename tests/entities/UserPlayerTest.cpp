/*
 * Takes a UserPlayer through body loading, worn parts, rides, swimming, labels, jumps, death and
 * teardown. A test prepares a record, turns it into a player, calls methods on it and then
 * inspects the scene objects. Assets load asynchronously: before pumpAll a requested part shows up
 * in pending(), and after it as an object in the scene. Test and player hold the same record, so
 * what the player writes can be read back from it. GlobalVar, PlayerData and the managers are
 * shared too, and several tests set or check them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerFixture.h"
#include "combat/HookControl.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "data/TextMgr.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "entities/player/Morvath.h"
#include "entities/player/Mount.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "support/LogCapture.h"
#include "ui/BillBoard.h"
#include "ui/SimpleBg.h"

namespace {

using entities::PlayerTest;

// Static helpers that lead from a player to the raw scene objects of its parts. The pointers own
// nothing, so fetch them again after a call that replaces a part.
class UserPlayerTest : public PlayerTest {
  protected:
    // A rider with every part: weapon 5, wing 7, worn model 6, halo 3 and the given ride.
    static std::shared_ptr<UsData> dressed(std::int64_t id, std::int32_t ride) {
        // The values go into the record before a player exists, so the body load finds them there
        // and no change commands are needed. Ride 0 leaves the rider on foot.
        auto record = rider(id);
        record->shenbing_id(5);
        record->wingData = std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Wing);
        record->morvathData = std::make_shared<MorvathData>(6);
        record->halo_id = 3;
        record->mountsData = ride;
        return record;
    }
    // Null covers both a missing part and a part without a scene object. Tests that mean the part
    // itself compare its own pointer.
    static engine::GameObject* model(const std::shared_ptr<OtherBase>& part) {
        return part ? part->sceneObject() : nullptr;
    }
    // The body must be loaded and contain the bone, because the result of the search is used
    // directly.
    static engine::GameObject* bone(UserPlayer& player, std::string_view name) {
        return QOR_ContainerUtil::findBoneTransform(player.avatar()->transform(), name)
            ->gameObject();
    }
    // The part-change lines of the log.
    static std::vector<std::string> changes(const LogCapture& log) {
        // Keeps the lines in log order, so a test can compare the whole list and notice an extra
        // or missing change.
        std::vector<std::string> lines;
        for (const std::string& line : log.lines) {
            if (line.find("变更:") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    static std::string nameOf(engine::GameObject* go) { return go ? go->name() : "(none)"; }
    static engine::GameObject* node(UserPlayer& player, std::string_view path) {
        engine::Transform* found = player.headContainer->transform()->find(path);
        return found ? found->gameObject() : nullptr;
    }
    // Gives each part's renderer a material of a plain shader.
    static void giveMaterials(std::initializer_list<engine::GameObject*> parts) {
        // The parts share one shader, but each gets its own material, so a colour set on one part
        // does not show on another. Each object passed in must have a MeshRenderer.
        auto plain =
            std::make_shared<engine::Shader>("Plain", std::map<std::string, std::string>{});
        for (engine::GameObject* go : parts) {
            go->getComponent<engine::MeshRenderer>()->setSharedMaterials(
                {std::make_shared<engine::Material>(plain, go->name())});
        }
    }
    static engine::Color colourOf(engine::GameObject* go) {
        return go->getComponent<engine::MeshRenderer>()->material()->color();
    }
    // Reads the glow child's own switch, so the answer does not depend on whether the part above
    // it is active.
    static bool particlesShown(engine::GameObject* go) {
        return go->transform()->find("FIGHT_glow")->gameObject()->activeSelf();
    }
};

TEST_F(UserPlayerTest, TheBodyCompletesWithEveryPartInPlace) {
    auto record = dressed(2, 500);
    // addUser returns before the body is in, which leaves time to set the callback ahead of the
    // load.
    auto player = ThingUtil::instance().addUser(record);
    int completions = 0;
    player->loadBodyCompleteCallBack = [&completions] { ++completions; };
    tick(2);
    // Pumps in single steps and stops once loadState is 2, when the body is in and the parts are
    // still queued. pumpAll would finish the parts as well and leave nothing to see in pending().
    // The limit of 1000 keeps a load that never completes from hanging the test.
    for (int i = 0; i < 1000 && player->loadState != 2; ++i) pump();
    // Weapon, ride, wing, worn model and halo are asked for in that order once the body is in.
    EXPECT_EQ(pending(), (std::vector<std::string>{"roles/weapon/blade5", "roles/mounts/horse",
                                                   "roles/wing/wing7", "roles/morvath/morv6",
                                                   "roles/halo/3"}));
    pumpAll();
    // The callback runs more than once for one player, five times with this set of parts, so
    // whatever is hooked to it must cope with repeats.
    EXPECT_EQ(completions, 5);

    EXPECT_EQ(parentOf(model(player->weapon)), bone(*player, "R_wuqi"));
    EXPECT_EQ(parentOf(model(player->wing)), bone(*player, "B_chibang"));
    EXPECT_EQ(parentOf(model(player->morvath)), player->avatar());
    EXPECT_TRUE(model(player->morvath)->activeSelf());
    EXPECT_EQ(model(player->weapon)->transform()->localPosition(), (engine::Vector3{0, 0, 0}));

    engine::GameObject* horse = model(player->mount);
    ASSERT_NE(horse, nullptr);
    // Mounting moves two things: the avatar goes to the horse's seat point, and the head container
    // leaves the body for the horse's name node, where it has no offset.
    EXPECT_EQ(nameOf(parentOf(player->avatar())), "mount_point001");
    EXPECT_EQ(parentOf(player->headContainer.get()),
              horse->transform()->find("name")->gameObject());
    EXPECT_EQ(player->headContainer->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(player->upSide, 1);
    EXPECT_EQ(record->state(), 2);
    EXPECT_EQ(player->getRideState(), RideState::Mount);
    // The ride and the wing animate beside the rider.
    EXPECT_EQ(player->animationControl()->mountAnimator.get(),
              horse->getComponent<engine::Animator>());
    EXPECT_EQ(player->animationControl()->wingAnimator.get(),
              model(player->wing)->getComponent<engine::Animator>());

    engine::GameObject* halo = player->goHaloEffect.get();
    ASSERT_NE(halo, nullptr);
    // The halo hangs on the player's root and not on the avatar, so it stays there when the avatar
    // is moved onto the horse.
    EXPECT_EQ(parentOf(halo), player->gRoot());
    EXPECT_EQ(halo->transform()->localPosition(), (engine::Vector3{0, 0.01f, 0}));
    EXPECT_EQ(halo->transform()->localScale(), (engine::Vector3{5, 5, 5}));

    engine::GameObject* faceCam = player->faceCamObj.get();
    ASSERT_NE(faceCam, nullptr);
    EXPECT_EQ(faceCam->name(), "faceCamCon");
    EXPECT_EQ(parentOf(faceCam), player->avatar());
    ASSERT_NE(faceCam->getComponent<BillBoard>(), nullptr);
    EXPECT_TRUE(faceCam->getComponent<BillBoard>()->faceMain);
}

TEST_F(UserPlayerTest, RidesSeatTheRiderByKind) {
    GameConfigParams::readFromText("lang,hk\r\n");
    PlayerData::getInstance().setLimitPlayer(20);
    struct Case {
        std::int32_t ride;
        const char* seat;
        float yaw;
        std::int32_t upSide;
        float riderScale;
    };
    // The seat is a node of the ride's model, or the model itself, as with pony(Clone). Rides 1108
    // and 1109 share that seat, but only 1109 scales the rider to 1.25, so the scale goes by the
    // ride id. The flying sword 10000 turns the rider by -90 and has upSide 2, where the others
    // have 1.
    for (const Case& c :
         {Case{500, "mount_point001", 0, 1, 1}, Case{600, "seat_b", 0, 1, 1},
          Case{1108, "pony(Clone)", 0, 1, 1}, Case{1109, "pony(Clone)", 0, 1, 1.25f},
          Case{1116, "pony(Clone)", 0, 1, 1}, Case{4000, "mount_point001", 0, 1, 1},
          Case{10000, "mount_point001", -90, 2, 1}}) {
        // The ride ids differ, so deriving the player id from them gives each case its own player.
        auto record = rider(c.ride + 1);
        record->mountsData = c.ride;
        auto player = spawn(record);
        ASSERT_NE(model(player->mount), nullptr) << c.ride;
        EXPECT_EQ(nameOf(parentOf(player->avatar())), c.seat) << c.ride;
        const engine::Vector3 turn = player->avatar()->transform()->localEulerAngles();
        // Compares angles modulo a full turn, since -90 may be read back as 270: 270 - (-90) is
        // 360, and its remainder by 360 is 0.
        EXPECT_NEAR(std::remainder(turn.y - c.yaw, 360.0f), 0, 0.01) << c.ride;
        EXPECT_EQ(player->upSide, c.upSide) << c.ride;
        EXPECT_FLOAT_EQ(player->avatar()->transform()->localScale().x, c.riderScale) << c.ride;
        player->dispose();
    }
}

TEST_F(UserPlayerTest, SwimmingReloadsTheBodyWithoutPartsAndLeavingTheWaterBringsThemBack) {
    auto record = dressed(2, 0);
    // This value gives the player one entry in effectList, which lets the test see that entering
    // the water clears the list.
    record->sword_pool = 2;
    auto player = spawn(record);
    ASSERT_NE(model(player->weapon), nullptr);
    ASSERT_EQ(player->effectList.size(), 1u);

    // Id 1 loads another body instead of a ride. The path, the effects, curMountId and upSide
    // change within the call, while the new avatar is checked only after pumpAll.
    player->SetMountId(1);
    EXPECT_EQ(player->bodyPath, "roles/roleswim1");
    EXPECT_TRUE(player->effectList.empty());
    EXPECT_EQ(player->curMountId, 1);
    EXPECT_EQ(player->upSide, 2);
    pumpAll();
    EXPECT_EQ(player->avatar()->name(), "roleswim1");
    // The swimming body goes without weapon and wing, but the record still holds their ids, and
    // from these the parts return when the ride goes back to 0.
    EXPECT_EQ(player->weapon, nullptr);
    EXPECT_EQ(player->wing, nullptr);
    EXPECT_EQ(player->getRideState(), RideState::Swim);

    player->SetMountId(0);
    EXPECT_EQ(player->bodyPath, "roles/role1");
    pumpAll();
    EXPECT_NE(model(player->weapon), nullptr);
    EXPECT_NE(model(player->wing), nullptr);
    EXPECT_NE(player->goHaloEffect.get(), nullptr);
    EXPECT_EQ(player->curMountId, 0);
}

TEST_F(UserPlayerTest, ChangingTheRide) {
    auto record = rider(2);
    record->mountsData = 500;
    auto player = spawn(record);
    engine::GameObject* horse = model(player->mount);
    ASSERT_NE(horse, nullptr);

    // The same id only stores it.
    player->SetMountId(500);
    // The same object with nothing queued shows that the ride was kept, not removed and loaded
    // again.
    EXPECT_EQ(model(player->mount), horse);
    EXPECT_TRUE(pending().empty());

    // A seat replaces the mount without getting off first.
    player->SetMountId(4000);
    pumpAll();
    ASSERT_NE(model(player->mount), nullptr);
    EXPECT_EQ(player->mount->mountsId, 4000);
    // Two steps up, because the avatar sits on a seat node and that node belongs to the chair.
    EXPECT_EQ(nameOf(parentOf(parentOf(player->avatar()))), "chair0(Clone)");
    EXPECT_EQ(player->curMountId, 4000);

    // Getting off puts the rider and the head back on the ground.
    player->SetMountId(0);
    EXPECT_EQ(player->mount, nullptr);
    EXPECT_EQ(parentOf(player->avatar()), player->gRoot());
    EXPECT_EQ(parentOf(player->headContainer.get()),
              player->avatar()->transform()->find("root/name")->gameObject());
    EXPECT_EQ(player->upSide, 2);
    EXPECT_EQ(record->state(), 0);
    // On foot the head container is 0.15 above its node, while on a ride it has no offset. Getting
    // off must therefore restore the offset as well as the parent.
    EXPECT_EQ(player->headContainer->transform()->localPosition(), (engine::Vector3{0, 0.15f, 0}));
    EXPECT_EQ(player->animationControl()->mountAnimator.get(), nullptr);
    EXPECT_EQ(player->curMountId, 0);

    // Without a body only the record changes.
    auto walker = ThingUtil::instance().addUser(rider(3));
    walker->SetMountId(500);
    // The id waits in the record, which is where the body load looks for the ride.
    EXPECT_EQ(walker->usData()->mountsData, 500);
    EXPECT_EQ(walker->mount, nullptr);
}

TEST_F(UserPlayerTest, DisplayUpdatesChangeTheWornParts) {
    auto player = spawn(rider(2));
    ASSERT_NE(model(player->weapon), nullptr);  // the default weapon
    EXPECT_EQ(player->weapon->bodyPath, "roles/weapon/blade0");
    LogCapture log;

    player->UpdateDisplay(S2CUpdateDescCmd::Wing, 7);
    // The value is unsigned, so -1 arrives as 4294967295, and the log below shows it like that. It
    // still means no weapon at all, not even the default blade0.
    player->UpdateDisplay(S2CUpdateDescCmd::Weapon, static_cast<std::uint32_t>(-1));
    player->UpdateDisplay(S2CUpdateDescCmd::Morvath, 6);
    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 3);
    player->UpdateDisplay(S2CUpdateDescCmd::Mount, 500);
    pumpAll();
    EXPECT_NE(model(player->wing), nullptr);
    EXPECT_EQ(player->weapon, nullptr);
    EXPECT_NE(model(player->morvath), nullptr);
    EXPECT_NE(player->goHaloEffect.get(), nullptr);
    EXPECT_NE(model(player->mount), nullptr);
    EXPECT_EQ(changes(log), (std::vector<std::string>{"翅膀变更:7", "武器变更:4294967295",
                                                      "神剑变更:6", "光环变更:3", "坐骑变更:500"}));

    // The halo already worn, the clothes and commands of others change nothing.
    log.lines.clear();
    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 3);
    player->UpdateDisplay(S2CUpdateDescCmd::Clothe, 9);
    player->UpdateDisplay(S2CUpdateDescCmd::BeiShi, 8);
    EXPECT_TRUE(pending().empty());
    // A repeated halo still logs its line although it loads nothing. The other two commands leave
    // no line.
    EXPECT_EQ(changes(log), std::vector<std::string>{"光环变更:3"});

    ASSERT_NE(player->animationControl()->wingAnimator.get(), nullptr);
    // The value 0 takes a part off. For the wing this reaches three places: the part, the animator
    // held by the animation control and the wing data in the record.
    player->UpdateDisplay(S2CUpdateDescCmd::Wing, 0);
    player->UpdateDisplay(S2CUpdateDescCmd::Morvath, 0);
    EXPECT_EQ(player->wing, nullptr);
    EXPECT_EQ(player->animationControl()->wingAnimator.get(), nullptr);
    EXPECT_EQ(player->usData()->wingData, nullptr);
    EXPECT_EQ(player->morvath, nullptr);
}

TEST_F(UserPlayerTest, AHaloStillLoadingGivesWayToTheNextOne) {
    auto player = spawn(rider(2));
    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 3);
    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 4);
    // The request for halo 3 is withdrawn when halo 4 is asked for, so a late arrival cannot
    // replace the newer choice.
    EXPECT_EQ(pending(), std::vector<std::string>{"roles/halo/4"});
    pumpAll();
    ASSERT_NE(player->goHaloEffect.get(), nullptr);
    EXPECT_EQ(player->goHaloEffect->name(), "halo4(Clone)");
    EXPECT_EQ(player->haloPath, "roles/halo/4");

    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 3);
    pumpAll();
    EXPECT_EQ(player->goHaloEffect->name(), "halo3(Clone)");
    // The loader counts borrows by owner name. Changing from halo 4 to 3 must return the borrow of
    // 4, and dispose must return that of 3, or the asset would stay counted as in use.
    EXPECT_EQ(loader().asset_map.at("roles/halo/4")->referenceCount("UserPlayer"), 0);
    player->dispose();
    EXPECT_EQ(loader().asset_map.at("roles/halo/3")->referenceCount("UserPlayer"), 0);
}

TEST_F(UserPlayerTest, FightTransitionsOfTheStateWord) {
    auto hero = makeHero(1);
    hero->UpdateState(UserPlayer::eFight);
    // The fight bit was already set, so adding the riding bit raises no second event: the event
    // follows a change of the bit, not each new state word.
    hero->UpdateState(UserPlayer::eFight | UserPlayer::eRiding);
    EXPECT_EQ(eventCount("ON_FIGHTSTATE_CHANGE"), 1);
    EXPECT_EQ(events.back(), "ON_FIGHTSTATE_CHANGE|?");
    EXPECT_TRUE(GlobalVar::fighting);
    EXPECT_EQ(hero->data()->fight_state, 1);
    EXPECT_EQ(hero->playerState, UserPlayer::eFight | UserPlayer::eRiding);
    // The argument is the complete state, not a difference. Leaving out eFight ends the fight.
    hero->UpdateState(UserPlayer::eRiding);
    EXPECT_EQ(eventCount("ON_FIGHTSTATE_CHANGE"), 2);
    EXPECT_FALSE(GlobalVar::fighting);
    EXPECT_EQ(hero->data()->fight_state, 0);

    // Another player's fight is its own: no global flag, no event.
    auto other = spawn(rider(2));
    other->UpdateState(UserPlayer::eFight);
    EXPECT_EQ(other->data()->fight_state, 1);
    EXPECT_FALSE(GlobalVar::fighting);
    EXPECT_EQ(eventCount("ON_FIGHTSTATE_CHANGE"), 2);
}

TEST_F(UserPlayerTest, TitleGuildSpouseAndStageLabels) {
    answerConf("designation_cfg|5|icon", "'t5'");
    answerConf("xianwu_shenjie_cfg|2|scene_icon", "'stage2'");
    auto record = rider(2);
    record->titleId = 5;
    record->guildName = "Lotus";
    record->spouseName = "Mei";
    record->xianwuStage = 2;
    // Only the husband's wording gets a translation. The wife's wording, checked further down, has
    // no entry and appears as its source text.
    TextMgr::m_uiDic["的丈夫"] = "'s husband";
    inPackage("images/title/t5", results::pngBytes());
    LogCapture log;
    auto player = spawn(record);

    ASSERT_NE(player->titleImage.get(), nullptr);
    EXPECT_EQ(player->titleImage->Url(), "/images/title/t5");
    EXPECT_TRUE(player->goTitle->activeSelf());
    EXPECT_EQ(eventCount("ON_CHECK_TITLE"), 1);
    // The body load forgets the shown title, so that a new head container shows it again.
    EXPECT_EQ(player->m_CurTitleId, -1);
    EXPECT_EQ(player->lblGuildName->text(), "Lotus");
    EXPECT_EQ(player->lblSpouse->text(), "Mei's husband");
    EXPECT_TRUE(node(*player, "Canvas/Content/nameAndStage/xianwustage")->activeSelf());

    player->setTitle(0);
    EXPECT_FALSE(player->goTitle->activeSelf());
    EXPECT_EQ(player->m_CurTitleId, 0);
    player->setTitle(5);
    pumpAll();
    EXPECT_TRUE(player->goTitle->activeSelf());
    EXPECT_EQ(player->m_CurTitleId, 5);

    // Both 0 and an unknown id hide the title, but 0 is stored as the current title, while the
    // unknown one logs an error and leaves m_CurTitleId at 5. The field therefore does not tell
    // whether a title is visible.
    player->setTitle(9);
    EXPECT_FALSE(player->goTitle->activeSelf());
    EXPECT_EQ(log.errors.back(), "未找到称号配置:9");
    EXPECT_EQ(player->m_CurTitleId, 5);

    player->setGuildName("");
    EXPECT_FALSE(player->lblGuildName->gameObject()->activeSelf());
    // The gender picks the wording when setSpouseName runs, so it has to be changed before that
    // call.
    player->usData()->gender = 2;
    player->setSpouseName("Lin");
    EXPECT_EQ(player->lblSpouse->text(), "Lin的妻子");
    player->setXianWuStageIcon(0);
    EXPECT_FALSE(node(*player, "Canvas/Content/nameAndStage/xianwustage")->activeSelf());

    // A true first argument is not enough by itself to show the flag.
    player->SetLDXDFlagIcon(true, false);
    EXPECT_FALSE(node(*player, "Canvas/Content/nameAndStage/LDXDFlag")->activeSelf());
}

TEST_F(UserPlayerTest, TheSeeThroughModeAndFlashesColourTheParts) {
    auto player = spawn(dressed(2, 500));
    // The colour checks read the material of each part's renderer, so the parts are given known
    // ones first.
    giveMaterials(
        {model(player->mount), model(player->wing), model(player->weapon), model(player->morvath)});
    player->setAlpha(true, true);
    for (engine::GameObject* part :
         {model(player->mount), model(player->wing), model(player->weapon)}) {
        // See-through sets all four channels to 0.5, so the part is darkened as well as half
        // transparent, and its particles are switched off.
        EXPECT_EQ(colourOf(part), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f})) << part->name();
        EXPECT_FALSE(particlesShown(part)) << part->name();
    }

    player->setAlpha(false, true);
    EXPECT_EQ(colourOf(model(player->wing)), engine::Color::white());
    EXPECT_TRUE(particlesShown(model(player->wing)));

    // Hiding small things takes the parts' particles.
    PlayerData::getInstance().setSettingState(10, true);
    player->setAlpha(false, true);
    EXPECT_FALSE(particlesShown(model(player->weapon)));

    // Byte channels turn into fractions, so 255 reads back as 1. The flash colours the parts but
    // does not bring back the particles that the setting has hidden.
    player->doFlash(engine::Color32(255, 0, 0, 255), 0.2f);
    EXPECT_EQ(colourOf(model(player->weapon)), (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(particlesShown(model(player->mount)));
}

TEST_F(UserPlayerTest, DeathTakesTheHandAndBackPartsAndRevivalGivesThemBack) {
    auto hero = makeHero(1);
    // makeHero comes first, but the bodies are loaded only after these fields are filled, so the
    // wing and the ride come in with the first load.
    hero->usData()->gender = 1;
    hero->usData()->wingData = std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Wing);
    hero->usData()->mountsData = 500;
    loadBodies();
    pumpAll();
    ASSERT_NE(model(hero->weapon), nullptr);
    PlayerData::getInstance().setSelectedId(7);

    hero->PlayDeadEffect();
    EXPECT_EQ(hero->weapon, nullptr);
    EXPECT_EQ(hero->wing, nullptr);
    // Death leaves the ride in place and removes the weapon and the wing. It also clears the
    // selected target, with -1 for none.
    EXPECT_NE(model(hero->mount), nullptr);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), -1);

    // Revival turns hooking on again from this flag, so it must be set before revive runs.
    HookControl::Instance().m_IsHookingBeforeDead = true;
    hero->revive();
    pumpAll();
    EXPECT_NE(model(hero->weapon), nullptr);
    EXPECT_NE(model(hero->wing), nullptr);
    EXPECT_TRUE(GlobalVar::hooking);
}

TEST_F(UserPlayerTest, TemporaryWeaponsAndWings) {
    auto record = dressed(2, 0);
    auto player = spawn(record);
    engine::GameObject* blade = model(player->weapon);
    // Here -1 only hides the blade. Its object stays alive, which is why the earlier pointer can
    // still be read.
    player->ChangeWeapon(-1);
    EXPECT_FALSE(blade->activeSelf());
    player->ChangeWeapon(8);
    pumpAll();
    EXPECT_EQ(player->weapon->bodyPath, "roles/weapon/blade8");
    EXPECT_EQ(parentOf(model(player->weapon)), bone(*player, "R_wuqi"));
    // A temporary weapon is not written to the record: the player shows blade 8 while the record
    // keeps 5. ChangeWing differs, since after ChangeWing(9) the record holds 9.
    EXPECT_EQ(record->shenbing_id(), 5);

    engine::GameObject* wing = model(player->wing);
    player->ChangeWing(-1);
    EXPECT_FALSE(wing->activeSelf());
    // The wing already loaded is simply shown again, so no pumpAll is needed before the check.
    player->ChangeWing(7);
    EXPECT_TRUE(wing->activeSelf());
    player->ChangeWing(9);
    pumpAll();
    EXPECT_EQ(player->wing->bodyPath, "roles/wing/wing9");
    EXPECT_EQ(record->wingId(), 9);
}

TEST_F(UserPlayerTest, SettingsHideTheWingOfAHiddenPlayerAndTheWornModelFollowsSmallThings) {
    auto player = spawn(dressed(2, 0));
    // All three settings are in place before the check. The wing and the worn model then turn
    // inactive but still have their objects, so they are hidden and not unloaded.
    PlayerData::getInstance().setSettingState(10, true);
    PlayerData::getInstance().setLimitPlayer(0);
    GlobalVar::defaultHideSmallTing = true;
    EXPECT_TRUE(player->checkIsShield());
    EXPECT_FALSE(model(player->wing)->activeSelf());
    EXPECT_FALSE(model(player->morvath)->activeSelf());
}

TEST_F(UserPlayerTest, AnOverJumpTrailsBothHandsUntilItLands) {
    QOR_ConfigManager::getInstance().putTable("skill_cfg",
                                              engine::Json::parse(R"({"400000001": {"skill_type": 1,
            "actions": "31,32,33", "action_time": "0.6,0.6,0.6"}})"));
    auto record = dressed(2, 0);
    auto player = spawn(record);
    // The flags, the record's jump state and the hidden wing take effect within the call. The two
    // trails are assets that still have to load, so their pointers are read only after pumpAll.
    player->jumpOver(6, 0, 2);
    EXPECT_TRUE(player->isJumpOver);
    EXPECT_EQ(record->map_jump_state, 1);
    EXPECT_TRUE(GlobalVar::jumping);
    EXPECT_FALSE(model(player->wing)->activeSelf());
    pumpAll();
    engine::GameObject* right = player->goJumpOverEffect1.get();
    engine::GameObject* left = player->goJumpOverEffect2.get();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(parentOf(right), bone(*player, "Bip001 R Finger1"));
    EXPECT_EQ(parentOf(left), bone(*player, "Bip001 L Finger1"));
    EXPECT_TRUE(right->activeSelf());

    // 0.7 is longer than one action time of 0.6 in the table above, and the tick after it makes
    // the landing take effect.
    advance(0.7);
    tick();
    EXPECT_FALSE(player->isJumpOver);
    EXPECT_EQ(record->map_jump_state, 0);
    EXPECT_FALSE(GlobalVar::jumping);
    // Landing switches the trails off without destroying them. The pointers stay usable, and the
    // second over-jump can show the same objects without loading.
    EXPECT_FALSE(right->activeSelf());
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(model(player->wing)->activeSelf());

    // A second over-jump shows the trails it has.
    player->jumpOver(0, 0, 1);
    EXPECT_TRUE(right->activeSelf());
    EXPECT_TRUE(left->activeSelf());
}

TEST_F(UserPlayerTest, APlayersOwnAttackEffectPlaysForItselfAtTheAttacksPoint) {
    QOR_ConfigManager::getInstance().putTable(
        "skill_cfg", engine::Json::parse(R"({"1001": {"skill_type": 1, "actions": "2,2",
            "actionEffect": "fx_a,fx_b"}})"));
    // The effect manager is shared between tests, so it is reset before the count and again at the
    // end.
    QOR_EffectManager::reset();
    auto player = spawn(rider(2));
    auto vo = std::make_shared<QOR_AttackVO>();
    // The attacker is not registered: a robot's or the hero's own attack still shows.
    vo->attacker = 99;
    vo->skillData = std::make_shared<QOR_SkillListVO>();
    vo->skillData->skillID(1001);
    // Steps count from 1, so step 2 picks the second name in "fx_a,fx_b".
    vo->skillData->attack_step = 2;
    vo->targetPoint = {4, 1};
    player->playAttackEffect(vo);
    // A reference and not a copy, so the size check after the second call sees the live list.
    const auto& list = QOR_EffectManager::getInstance().collectList;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].eid, "fx_b");
    // The effect belongs to the player it was called on, not to attacker 99. The link is weak, so
    // a queued effect does not keep the player alive.
    EXPECT_EQ(list[0].self.lock(), player);
    EXPECT_EQ(list[0].posX, 4);
    EXPECT_EQ(list[0].posY, 1);

    // While a full window is open the effect is dropped, and the list stays at one entry.
    GlobalVar::isFullWindow = true;
    player->playAttackEffect(vo);
    EXPECT_EQ(list.size(), 1u);
    QOR_EffectManager::reset();
}

TEST_F(UserPlayerTest, AJumpToAnotherMapLeavesTheJumpStateAlone) {
    auto record = rider(2);
    auto player = spawn(record);
    // With this flag set, landing resets the jump state in the record but leaves
    // GlobalVar::jumping on. In the over-jump test landing clears both.
    player->jumpingToMap = true;
    player->jumpTo({1, 0}, 10, 20, -1, 0.1f);
    EXPECT_EQ(record->map_jump_state, 1);
    advance(0.2);
    tick();
    EXPECT_EQ(record->map_jump_state, 0);
    // The map jump itself clears the flag.
    EXPECT_TRUE(GlobalVar::jumping);
}

TEST_F(UserPlayerTest, TeardownGivesEveryBorrowBackAndWithdrawsPendingLoads) {
    auto player = spawn(dressed(2, 500));
    // Halo 4 is still queued when the player goes, so dispose has to deal with finished parts and
    // with a load on its way.
    player->UpdateDisplay(S2CUpdateDescCmd::Halo, 4);
    player->dispose();
    EXPECT_TRUE(pending().empty());
    for (const char* path :
         {"roles/weapon/blade5", "roles/mounts/horse", "roles/wing/wing7", "roles/morvath/morv6"}) {
        // Weapon, ride, wing and worn model borrow under the name OtherBase, the halo under
        // UserPlayer, so each path is checked with its own owner.
        EXPECT_EQ(loader().asset_map.at(path)->referenceCount("OtherBase"), 0) << path;
    }
    EXPECT_EQ(loader().asset_map.at("roles/halo/3")->referenceCount("UserPlayer"), 0);
    // The test still holds the player after dispose, so the part pointers must be cleared by
    // dispose itself and not by the player's destruction.
    EXPECT_EQ(player->mount, nullptr);
    EXPECT_EQ(player->weapon, nullptr);
}

}  // namespace
