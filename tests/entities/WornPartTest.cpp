/*
 * Checks the models a character wears or rides, from config row to body in the scene. Each part
 * turns its id and type into a model path in init, asks the loader for it, and on arrival hangs
 * the body under the holder and calls initCallback; pumpAll lets that load finish. dispose gives
 * the asset reference back, also while a load is still running. An id or type that leads to no
 * model has to stop before the loader is asked.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PlayerFixture.h"
#include "entities/player/Morvath.h"
#include "entities/player/Mount.h"
#include "entities/player/PetMount.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "entities/records/MorvathData.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/RoleSysData.h"

namespace {

using entities::PlayerTest;

// The owner object plays the character's attach point. It is made anew for each test, and parts
// get its transform as the parent for their bodies.
class WornPartTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        owner = engine::GameObject::create("owner");
    }
    engine::Transform* holder() const { return owner->transform(); }

    engine::GameObject* owner = nullptr;
};

TEST_F(WornPartTest, EachKindLoadsItsModelFromItsFolder) {
    using Make = std::function<std::shared_ptr<OtherBase>(engine::Transform*)>;
    // The case holds a function that makes the part, not the part, so each one is built only after
    // the one before it was disposed of.
    struct Case {
        const char* name;
        Make make;
        const char* path;
    };
    const auto mount = [](std::int32_t id) {
        return [id](engine::Transform* t) { return std::make_shared<Mount>(id, t, nullptr, 1); };
    };
    const auto wing = [](std::int32_t id, S2CUpdateDescCmd type) {
        return [id, type](engine::Transform* t) {
            return std::make_shared<Wing>(std::make_shared<QOR_WingData>(id, type), t, nullptr);
        };
    };
    // For rides the id range picks the folder: 500 is a mount, 4000 and 4001 are seats, and 10000
    // is a sword kept among the mounts. For wings the type picks it, not the id.
    const Case cases[] = {
        {"mount", mount(500), "roles/mounts/horse"},
        {"default seat", mount(4000), "roles/heroseat/chair0"},
        {"configured seat", mount(4001), "roles/heroseat/chair1"},
        {"flying sword", mount(10000), "roles/mounts/sword1"},
        {"flying disc",
         [](engine::Transform* t) {
             return std::make_shared<PetMount>(3, t, nullptr, S2CUpdateDescCmd::FeiPan, 1);
         },
         "roles/herofly/disc3"},
        {"weapon", [](engine::Transform* t) { return std::make_shared<Weapon>(5, t, 1); },
         "roles/weapon/blade5"},
        {"default weapon", [](engine::Transform* t) { return std::make_shared<Weapon>(0, t, 1); },
         "roles/weapon/blade0"},
        {"weapon of a record",
         [](engine::Transform* t) {
             // Built from a record, the weapon ends at the default blade0, although the plain
             // weapon with id 5 above loads blade5.
             return std::make_shared<Weapon>(std::make_shared<RoleSysData>(5, 2), t, 1);
         },
         "roles/weapon/blade0"},
        {"wing", wing(7, S2CUpdateDescCmd::Wing), "roles/wing/wing7"},
        {"back ornament", wing(8, S2CUpdateDescCmd::BeiShi), "roles/heroback/back8"},
        {"worn model",
         [](engine::Transform* t) {
             return std::make_shared<Morvath>(std::make_shared<MorvathData>(6), t, nullptr);
         },
         "roles/morvath/morv6"},
    };
    for (const Case& c : cases) {
        auto part = c.make(holder());
        int attached = 0;
        part->initCallback = [&attached] { ++attached; };
        part->init();
        // The path is settled within init, before any load has finished, so it can be checked
        // ahead of pumpAll.
        EXPECT_EQ(part->bodyPath, c.path) << c.name;
        pumpAll();
        ASSERT_NE(part->sceneObject(), nullptr) << c.name;
        EXPECT_TRUE(part->isLoaded()) << c.name;
        EXPECT_EQ(parentOf(part->sceneObject()), owner) << c.name;
        EXPECT_EQ(attached, 1) << c.name;
        part->dispose();
        // The asset stays in the loader's map after disposal; what must be gone is the reference
        // counted under "OtherBase". A part that kept it would stop the asset from ever counting
        // as free.
        EXPECT_EQ(loader().asset_map.at(c.path)->referenceCount("OtherBase"), 0) << c.name;
    }
}

TEST_F(WornPartTest, MissingRowsAndModelLessKindsAskForNothing) {
    struct Case {
        const char* name;
        std::shared_ptr<OtherBase> part;
    };
    // Each part fails for a reason of its own: no row for the id, an id below the ride ranges, a
    // pet ride of a type other than FeiPan, no default blade for gender 2, or a wing type that has
    // no model table.
    const Case cases[] = {
        {"mount without a row", std::make_shared<Mount>(501, holder(), nullptr, 1)},
        {"ride id of no class", std::make_shared<Mount>(1, holder(), nullptr, 1)},
        {"pet ride that is no disc",
         std::make_shared<PetMount>(3, holder(), nullptr, S2CUpdateDescCmd::ZuoYi, 1)},
        {"weapon without a row", std::make_shared<Weapon>(6, holder(), 1)},
        {"default weapon of another gender", std::make_shared<Weapon>(0, holder(), 2)},
        {"wing of another type",
         std::make_shared<Wing>(std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Mount),
                                holder(), nullptr)},
        {"worn model without a row",
         std::make_shared<Morvath>(std::make_shared<MorvathData>(5), holder(), nullptr)},
    };
    for (const Case& c : cases) {
        c.part->init();
        EXPECT_EQ(c.part->bodyPath, std::nullopt) << c.name;
        // An empty queue shows that the part gave up before asking, and did not merely ask for
        // something that never came.
        EXPECT_TRUE(pending().empty()) << c.name;
        EXPECT_EQ(c.part->sceneObject(), nullptr) << c.name;
    }
}

TEST_F(WornPartTest, RideStatesWingPointsAndFolders) {
    struct Case {
        std::int32_t id;
        RideState state;
    };
    // The ids sit on both sides of each border: rides start at 2, seats at 4000 and swords at
    // 10000, while 0 and 1 are no ride at all.
    for (const Case& c :
         {Case{0, RideState::None}, Case{1, RideState::None}, Case{2, RideState::Mount},
          Case{3999, RideState::Mount}, Case{4000, RideState::Sit}, Case{9999, RideState::Sit},
          Case{10000, RideState::Sword}}) {
        EXPECT_EQ(Mount(c.id, holder(), nullptr, 1).GetRideState(), c.state) << c.id;
    }
    const Wing back(std::make_shared<QOR_WingData>(8, S2CUpdateDescCmd::BeiShi), holder(), nullptr);
    EXPECT_EQ(back.wingPoint(), "guadian");
    EXPECT_EQ(back.floderPath, "effects/beishiEffect");
    const Wing wing(std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Wing), holder(), nullptr);
    EXPECT_EQ(wing.wingPoint(), "B_chibang");
    EXPECT_EQ(wing.floderPath, "effects/wingEffect");
    // The attach point is fixed, so it can be asked for even when the part has no data.
    EXPECT_EQ(Morvath(nullptr, holder(), nullptr).wingPoint(), "root");
    EXPECT_EQ(Mount(500, holder(), nullptr, 1).floderPath, "mounts/effects");
}

TEST_F(WornPartTest, AMountWithAnUnchangedIdLoadsOnceAndTellsItsOwnerEachTime) {
    auto mount = std::make_shared<Mount>(500, holder(), nullptr, 1);
    int attached = 0;
    // The second init finds the same id with its body in place. It asks for no second load but
    // still calls back, which gives two calls and one reference.
    for (int i = 0; i < 2; ++i) {
        mount->initCallback = [&attached] { ++attached; };
        mount->init();
        pumpAll();
    }
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(mount->curMountsId, 500);
    EXPECT_EQ(loader().asset_map.at("roles/mounts/horse")->referenceCount("OtherBase"), 1);

    // Hide switches the body off and keeps it, while the requested id goes back to 0.
    mount->Hide();
    EXPECT_FALSE(mount->sceneObject()->activeSelf());
    EXPECT_EQ(mount->mountsId, 0);
}

TEST_F(WornPartTest, APartDisposedWhileLoadingShowsNoModel) {
    auto wing = std::make_shared<Wing>(std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Wing),
                                       holder(), nullptr);
    bool attached = false;
    wing->initCallback = [&attached] { attached = true; };
    wing->init();
    // The load is still under way here, so its result arrives during pumpAll at a part already
    // disposed of. It must neither create a body under the owner nor call back.
    wing->dispose();
    pumpAll();
    EXPECT_EQ(wing->sceneObject(), nullptr);
    EXPECT_FALSE(attached);
    EXPECT_EQ(owner->transform()->childCount(), 0u);
}

TEST_F(WornPartTest, TheHkEditionDrawsSomeMountsSmaller) {
    GameConfigParams::readFromText("platform,android\r\nlang,hk\r\n");
    struct Case {
        std::int32_t id;
        float scale;
    };
    // 1109 and 1115 are the two ends of the smaller range and are drawn at 0.8; their neighbours
    // 1108 and 1116 keep full size.
    for (const Case& c : {Case{1108, 1}, Case{1109, 0.8f}, Case{1115, 0.8f}, Case{1116, 1}}) {
        auto mount = std::make_shared<Mount>(c.id, holder(), nullptr, 1);
        mount->init();
        pumpAll();
        ASSERT_NE(mount->sceneObject(), nullptr) << c.id;
        EXPECT_FLOAT_EQ(mount->sceneObject()->transform()->localScale().x, c.scale) << c.id;
        mount->dispose();
    }
}

}  // namespace
