/*
 * Checks that the ride, weapon and back ornament of an escort follower are built from its record,
 * rebuilt on display updates and taken off when it hides. SetUp fills the config tables and
 * registers the master first, then completes the record and adds the escort, so the parts find
 * their rows and values in place. The tests reach the models through the escort's part members.
 * Display updates go through the escort and change its record too, and the new models are looked
 * at only after a pump.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PlayerFixture.h"
#include "entities/living/Pet.h"
#include "entities/player/PetMount.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "entities/records/PetData.h"

namespace {

using entities::PlayerTest;

// An escort of the master player 50 that rides the flying disc 3 (seated on its "seat_d"),
// holds a level-2 weapon placed by role system 6 and wears the back ornament 8.
class FollowerPartTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        auto& tables = QOR_ConfigManager::getInstance();
        tables.putTable("role_feipan_cfg", engine::Json::parse(
                                               R"({"3": {"model_name": "disc3",
                                                         "mountPoint": "seat_d"}})"));
        tables.putTable("escort_girl_cfg", engine::Json::parse(R"({"e1": {"model": "role1"}})"));
        tables.putTable("role_upgrade_lw", engine::Json::parse(R"({"2": {"mount_sca": [2, 2, 2],
            "mount_pos": [0, 1, 0], "mount_rot": [0, 90, 0]}})"));
        // The disc body gets an extra node named "seat_d", the name that mountPoint gives in row
        // 3. The first test expects the avatar's parent to be that node.
        model("roles/herofly/disc3", "disc3",
              entities::partModel("disc3", R"(, {"name": "seat_d"})"));
        masterRecord = player(50);
        master = ThingUtil::instance().addUser(masterRecord);

        // The record is complete before addPet sees it, so the first build of the escort already
        // covers the disc, the ornament and the weapon.
        record = std::make_shared<PetData>();
        record->roleId = 61;
        record->followType(PetData::kEscort);
        record->master_id(50);
        record->cid("e1");
        record->category("roles");
        record->UpdateDisplay(S2CUpdateDescCmd::FeiPan, 3);
        record->UpdateDisplay(S2CUpdateDescCmd::BeiShi, 8);
        record->weapon_shape(2);
        escort = std::dynamic_pointer_cast<Pet>(ThingUtil::instance().addPet(record));
        loadBodies();
        pumpAll();
    }

    // Gives null for a part that is not there, so a test can assert on the result instead of
    // dereferencing an empty pointer.
    static engine::GameObject* modelOf(const std::shared_ptr<OtherBase>& part) {
        return part ? part->sceneObject() : nullptr;
    }

    std::shared_ptr<UsData> masterRecord;
    std::shared_ptr<UserPlayer> master;
    std::shared_ptr<PetData> record;
    std::shared_ptr<Pet> escort;
};

TEST_F(FollowerPartTest, AFollowerRidesItsDiscAndWearsItsWeaponAndOrnament) {
    ASSERT_NE(escort, nullptr);
    ASSERT_NE(escort->avatar(), nullptr);
    engine::GameObject* disc = modelOf(escort->petMount);
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->name().starts_with("disc3"));
    EXPECT_EQ(escort->avatar()->transform()->parent()->gameObject()->name(), "seat_d");
    EXPECT_EQ(escort->upSide, 1);
    EXPECT_EQ(record->state(), 2);

    engine::GameObject* blade = modelOf(escort->weapon);
    ASSERT_NE(blade, nullptr);
    EXPECT_TRUE(blade->name().starts_with("blade0"));
    EXPECT_EQ(escort->curWeapon, 2);
    // Weapon shape 2 selects row "2" of role_upgrade_lw, so the scale is its mount_sca of 2, 2, 2
    // and the position its mount_pos of 0, 1, 0.
    EXPECT_EQ(blade->transform()->localScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(blade->transform()->localPosition(), (engine::Vector3{0, 1, 0}));

    engine::GameObject* back = modelOf(escort->wing);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->name().starts_with("back8"));
    EXPECT_EQ(back->transform()->localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(FollowerPartTest, DisplayUpdatesRebuildTheParts) {
    // Taken before the update, so that the later comparison can tell a rebuilt ornament from the
    // old one left in place.
    engine::Ref<engine::GameObject> oldBack = modelOf(escort->wing);
    // A back ornament of 0 keeps the old record and rebuilds the ornament from it.
    escort->UpdateDisplay(S2CUpdateDescCmd::BeiShi, 0);
    pumpAll();
    ASSERT_NE(modelOf(escort->wing), nullptr);
    EXPECT_EQ(record->wingData()->wingId(), 8);
    EXPECT_NE(modelOf(escort->wing), oldBack.get());
    // A disc of 0 drops the ride and builds none.
    escort->UpdateDisplay(S2CUpdateDescCmd::FeiPan, 0);
    pumpAll();
    EXPECT_EQ(escort->petMount, nullptr);
    EXPECT_EQ(record->mountsData(), 0);
    // The seat is not a follower's display.
    escort->UpdateDisplay(S2CUpdateDescCmd::ZuoYi, 3);
    // The ride is already gone after the disc of 0, so a seat wrongly taken for a ride would show
    // up here as a new part.
    EXPECT_EQ(escort->petMount, nullptr);
}

TEST_F(FollowerPartTest, SeeThroughDimsThePartsAndHidingTakesThemOff) {
    engine::GameObject* disc = modelOf(escort->petMount);
    ASSERT_NE(disc, nullptr);
    escort->doSetAlpha(true);
    // Dimming switches the glow child off and leaves the part itself in place, which is why
    // turning it back can show the same child again.
    EXPECT_FALSE(disc->transform()->find("FIGHT_glow")->gameObject()->activeSelf());
    // So do the weapon's, whatever part carries them.
    EXPECT_FALSE(
        modelOf(escort->weapon)->transform()->find("FIGHT_glow")->gameObject()->activeSelf());
    escort->doSetAlpha(false);
    EXPECT_TRUE(disc->transform()->find("FIGHT_glow")->gameObject()->activeSelf());

    escort->doWhileHideShield();
    // There is no pump before these checks: the parts must be dropped within the call itself.
    EXPECT_EQ(escort->petMount, nullptr);
    EXPECT_EQ(escort->weapon, nullptr);
    EXPECT_EQ(escort->wing, nullptr);
}

}  // namespace
