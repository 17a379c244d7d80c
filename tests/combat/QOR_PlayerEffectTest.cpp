/*
 * Places a boss hanger model on a body and checks which bone it hangs from, at which offset and
 * yaw, and what is given back when it goes. The fixture supplies the settings row, the bundle and
 * the body. A test makes an effect with hanger(), starts the load with init() and lets it finish
 * with load(); until then sceneObject() is null. State changes, the loss of the owner and dispose
 * are put before or after load() to cover both sides of that wait.
 */
#include "combat/effects/QOR_PlayerEffect.h"

#include <gtest/gtest.h>

#include "combat/EffectFixture.h"
#include "core/QOR_Direction2D.h"
#include "engine/core/Quaternion.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/ComponentRegistry.h"
#include "entities/records/AnKind.h"

namespace {

using engine::GameObject;
using engine::Transform;

// A boss marker row placed by riding state, its bundle (a "FIGHT" and a "GUI" child and a
// particle node), and a body with a head and a saddle bone.
class PlayerEffectTest : public effects::EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        // The bundle below names engine.ParticleSystem by its class string, so the class has to be
        // registered; the check skips this when it already is.
        if (!engine::ComponentRegistry::find("engine.ParticleSystem"))
            engine::RenderClasses::registerAll();
        // RideState::None reads "nor", Mount reads "ride" and Sword reads "plane". Swim has no
        // entry at all, and the "wing" of "plane" is a bone the body below does not have; both
        // gaps are used by the placement test.
        QOR_ConfigManager::getInstance().putTable("player_hanger_cfg", engine::Json::parse(R"({
            "FZ_boss": {"fileName": "fz_boss", "floder": "effects/hanger", "modelName": "fz_boss",
                "nor": {"posY": 2.5, "rotY": 90, "bone": "head"},
                "ride": {"posX": 1, "bone": "Bip/saddle"},
                "plane": {"posZ": 3, "bone": "wing"}}})"));
        inPackage("effects/hanger/fz_boss",
                  loader::packed("effects/hanger/fz_boss",
                                 {{"fz_boss",
                                   engine::AssetKind::Prefab,
                                   results::textBytes(R"({"name": "fz_boss", "children": [
                                       {"name": "FIGHT_mark"}, {"name": "GUI_mark"},
                                       {"name": "sparks", "components": [
                                           {"class": "engine.ParticleSystem"}]}]})"),
                                   {}}}));
        // The tree is body/Bip with saddle and head below Bip. The settings name one bone by path,
        // "Bip/saddle", and the other by its bare name, "head", so both ways of finding a bone are
        // covered.
        body = GameObject::create("body");
        auto* bip = GameObject::create("Bip");
        bip->transform()->setParent(body->transform());
        saddle = GameObject::create("saddle")->transform();
        saddle->setParent(bip->transform());
        saddle->setLocalPosition({0, 1, 0});
        head = GameObject::create("head")->transform();
        head->setParent(bip->transform());
        head->setLocalPosition({0, 3, 0});
    }
    std::shared_ptr<QOR_PlayerEffect> hanger() {
        QOR_PlayerEffectData data("FZ_boss");
        data.type = QOR_PlayerEffect::BOSS_EFFECT;
        return std::make_shared<QOR_PlayerEffect>(std::move(data), body->transform());
    }
    // Call it only after load(): before that sceneObject() is null and would be dereferenced here.
    static Transform* child(const std::shared_ptr<QOR_PlayerEffect>& effect, const char* name) {
        return effect->sceneObject()->transform()->find(name);
    }

    GameObject* body = nullptr;
    Transform* saddle = nullptr;
    Transform* head = nullptr;
};

TEST_F(PlayerEffectTest, AStateToldBeforeTheModelIsAppliedOnceItLoads) {
    auto effect = hanger();
    effect->init();
    effect->updateState(RideState::Mount);
    EXPECT_EQ(effect->sceneObject(), nullptr);
    load();
    ASSERT_TRUE(effect->isLoaded());
    Transform* model = effect->sceneObject()->transform();
    EXPECT_EQ(model->parent(), saddle);
    // The "ride" entry gives posX alone, so the other two axes count as 0.
    EXPECT_EQ(model->localPosition(), (engine::Vector3{1, 0, 0}));
    EXPECT_TRUE(child(effect, "FIGHT_mark")->gameObject()->activeSelf());
    EXPECT_FALSE(child(effect, "GUI_mark")->gameObject()->activeSelf());

    // Once the model is loaded a new state takes effect at once, without another load().
    effect->updateState(RideState::None);
    EXPECT_EQ(model->parent(), head);
    EXPECT_EQ(model->localPosition(), (engine::Vector3{0, 2.5f, 0}));
    // The yaw is turned by the right-facing base, not applied alone.
    EXPECT_TRUE(engine::Quaternion::approximately(
        model->rotation(), engine::Quaternion::euler(0, 90, 0) * QOR_Direction2D::RIGHT));
    // Guards the check above: were RIGHT no rotation at all, both products would be equal and the
    // first check would prove nothing.
    EXPECT_FALSE(
        engine::Quaternion::approximately(model->rotation(), engine::Quaternion::euler(0, 90, 0)));
}

TEST_F(PlayerEffectTest, PlacementsWithoutABoneOrWithAnUnknownOne) {
    auto effect = hanger();
    effect->init();
    load();
    Transform* model = effect->sceneObject()->transform();
    // No state has been told yet, so the load itself placed the model by the "nor" entry.
    ASSERT_EQ(model->parent(), head);
    // No placement while swimming: logged, the hanger stays.
    effect->updateState(RideState::Swim);
    EXPECT_EQ(logged("位置的骨骼名称未找到fz_boss"), 1);
    EXPECT_EQ(model->parent(), head);
    EXPECT_EQ(model->localPosition(), (engine::Vector3{0, 2.5f, 0}));
    // A bone the body lacks: the parent stays, the offset is the state's.
    effect->updateState(RideState::Sword);
    EXPECT_EQ(model->parent(), head);
    // The "plane" entry has only posZ 3. The earlier height of 2.5 goes back to 0, so an offset
    // replaces the last one as a whole and is not merged with it.
    EXPECT_EQ(model->localPosition(), (engine::Vector3{0, 0, 3}));
    EXPECT_EQ(effect->state(), RideState::Sword);
}

TEST_F(PlayerEffectTest, AnOwnerDestroyedWhileTheModelLoadsLeavesItUnplaced) {
    auto effect = hanger();
    effect->init();
    // The body goes between init() and load(). The model is still created, but it stays without a
    // parent and one message is logged.
    engine::Object::destroyImmediate(body);
    load();
    EXPECT_EQ(logged("PlayerEffect加载完时owner已经销毁"), 1);
    ASSERT_NE(effect->sceneObject(), nullptr);
    EXPECT_EQ(effect->sceneObject()->transform()->parent(), nullptr);
}

TEST_F(PlayerEffectTest, ASettingsHiddenPlayerPartLosesItsParticlesAndDisposeGivesAllBack) {
    // A load completing after dispose does nothing.
    auto late = hanger();
    late->init();
    late->dispose();
    load();
    // The bundle arrives for an effect that is already disposed: no reference may stay behind, or
    // the bundle would be held for nothing.
    EXPECT_EQ(loader().asset_map.at("effects/hanger/fz_boss")->referenceCount("OtherBase"), 0);
    EXPECT_EQ(late->sceneObject(), nullptr);
    EXPECT_FALSE(late->isLoaded());
    // The particles go only when both conditions hold, a player and the bit set; a player without
    // the bit and a monster with it keep theirs.
    struct Case {
        std::int32_t playerType;
        bool hideBit;
        bool sparks;
    };
    for (const Case& c : {Case{AnKind::PLAYER, true, false}, Case{AnKind::PLAYER, false, true},
                          Case{AnKind::MONSTER, true, true}}) {
        PlayerData::getInstance().setSettingState(2, c.hideBit);
        auto effect = hanger();
        effect->playerType = c.playerType;
        int attached = 0;
        // Set before init(), and expected to have run exactly once when the load is done.
        effect->initCallback = [&attached] { ++attached; };
        effect->init();
        load();
        EXPECT_EQ(attached, 1) << c.playerType;
        EXPECT_EQ(child(effect, "sparks")->gameObject()->activeSelf(), c.sparks) << c.playerType;
        effect->dispose();
        EXPECT_EQ(effect->sceneObject(), nullptr);
        // Dispose returns the reference in each pass, so the next case starts again from a count
        // of 0.
        EXPECT_EQ(loader().asset_map.at("effects/hanger/fz_boss")->referenceCount("OtherBase"), 0);
    }
}

}  // namespace
