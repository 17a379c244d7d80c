/*
 * Runs the manager that leaves fading after-images behind a dashing entity. addResidueShadow()
 * notes an entity id and an interval, the frame timer calls onEnterFrame(), and each snapshot puts
 * a clone into list, which moves to pools after one second and can be used again. The tests drive
 * this with step(), the argument being the time that passes, and read the manager's own
 * containers. Bodies have to be parked with the loader before the snapshot if a clone is to show
 * their materials, animator and spring bone. The manager, the shader registry and the entity
 * registry are shared singletons, so they are reset around each test.
 */
#include "combat/effects/QOR_ResidueShadowManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "combat/EffectFixture.h"
#include "data/CommonConfig.h"
#include "engine/assets/Texture.h"
#include "engine/motion/Animator.h"
#include "engine/motion/AnimatorController.h"
#include "engine/motion/SpringBone.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "world/QOR_SceneRange.h"

namespace {

using engine::Color;
using engine::GameObject;

// "idle" is the default state, so a clone found in "run" must have taken its state from the
// entity.
constexpr const char* kController = R"({
    "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "run", "length": 1, "loop": true}],
    "layers": [{"name": "Base Layer", "default": "idle",
                "states": [{"name": "idle", "clip": "idle"}, {"name": "run", "clip": "run"}]}]})";

// A dashing monster (id 2) in the registry whose body runs; the body bundle "monster/m1" holds
// bodies with two materials, an animator and a spring bone, parked with the loader as entities
// give them back.
// Times are binary fractions so that interval tests compare exactly.
class ResidueTest : public effects::EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        // The shared state is dropped before the tables, the shader and the entity are put in, so
        // nothing of an earlier test is mixed with them.
        QOR_ResidueShadowManager::reset();
        CommonConfig::reset();
        engine::Shader::reset();
        QOR_ConfigManager::getInstance().putTable("common_cfg", engine::Json::parse(R"({
            "ResidueShadow_color": {"arr": [255, 0, 0, 200]},
            "ResidueShadow_interval": {"value": 250}})"));
        // Registered under kOutShader. Snapshots depend on it: with an empty shader registry a
        // trail makes no after-images.
        engine::Shader::add(outline);
        controller = engine::AnimatorController::fromText(kController, "test");
        inPackage(
            "monster/m1",
            loader::packed(
                "monster/m1",
                {{"m1", engine::AssetKind::Prefab, results::textBytes(R"({"name": "m1"})"), {}}}));
        ThingUtil::reset();
        // With the view at 0, 0 the dasher at x 0 gets its body, while an entity at x 1000 stays
        // without one.
        QOR_SceneRange::updateViewRange(0, 0);
        dasher = entity(2, 0);
        // The body is loaded over several ticks and a pump of the loader; everything after this
        // needs avatar() to be there, hence the assertion.
        step(0);
        step(0);
        pumpAll();
        ASSERT_NE(dasher->avatar(), nullptr);
        // The prefab is a bare node, so the animator is added by hand.
        runningBody(dasher->avatar());
        // A scale other than 1 makes it visible whether a clone copies it.
        dasher->avatar()->transform()->setLocalScale({2, 2, 2});
    }
    void TearDown() override {
        // The singletons set up here are cleared before the base fixture takes its own state down,
        // the reverse of SetUp().
        QOR_ResidueShadowManager::reset();
        ThingUtil::reset();
        QOR_SceneRange::reset();
        CommonConfig::reset();
        engine::Shader::reset();
        EffectTest::TearDown();
    }

    // A registered monster of the "m1" model at x; out of view it never loads its body.
    static std::shared_ptr<ThingPlayer> entity(std::int64_t id, float x) {
        auto record = std::make_shared<ThingData>();
        record->roleId = id;
        record->kind = AnKind::MONSTER;
        record->category(std::string("monster"));
        record->srcCid(std::string("m1"));
        record->modelSrc(std::string("m1"));
        record->px = x;
        auto thing = std::make_shared<ThingPlayer>();
        thing->data(record);
        ThingUtil::instance().add(thing);
        return thing;
    }
    void runningBody(GameObject* body) {
        auto* animator = body->addComponent<engine::Animator>();
        animator->setController(controller);
        // The third argument is the normalized time: a quarter into "run", the value the clone is
        // later compared with.
        animator->play("run", -1, 0.25f);
    }
    // Loads the body bundle and parks `count` bodies with it.
    void parkBodies(int count) {
        loader().LoadSceneBundle("monster/m1", caller.onDone(), {}, {}, {}, 2, 30, false);
        pumpAll();
        // A failed assertion leaves only this helper, not the test that called it; the test would
        // go on with no bodies parked.
        auto result = loader().getResource("monster/m1", "test");
        ASSERT_NE(result, nullptr);
        for (int i = 0; i < count; ++i) {
            auto* body = GameObject::create("m1");
            std::vector<std::shared_ptr<engine::Material>> materials;
            // Two materials on one renderer and a third on the cape of a child: a clone has to
            // collect them across renderers and from the whole tree.
            for (const char* name : {"skin", "cloth"})
                materials.push_back(std::make_shared<engine::Material>(bodyShader, name));
            body->addComponent<engine::MeshRenderer>()->setSharedMaterials(materials);
            runningBody(body);
            auto* hair = GameObject::create("hair");
            hair->transform()->setParent(body->transform());
            hair->addComponent<engine::SpringBone>();
            auto* cape = hair->addComponent<engine::SpriteRenderer>();
            cape->setSprite(engine::Sprite{.name = "cape",
                                           .width = 4,
                                           .height = 4,
                                           .texture = std::make_shared<engine::Texture>(4, 4)});
            cape->setSharedMaterial(std::make_shared<engine::Material>(bodyShader, "cape"));
            loader().returnResource(result, "test", "m1", body);
        }
    }
    QOR_ResidueShadowManager& shadows() { return QOR_ResidueShadowManager::getInstance(); }
    // The delegate is matched by its object and method, so a newly bound one finds the
    // registration the manager made itself.
    bool stepRegistered() {
        return QOR_FrameTimerManager::getInstance("default")->hasFunction(
            QOR_FrameTimeItem::OnTick0::bind(&shadows(), &QOR_ResidueShadowManager::onEnterFrame));
    }
    // Switches the trail on and takes the first tick, at which the step starts counting.
    void trail(float interval) {
        // To a whole second first: the stamps are floats, and the binary-fraction steps of the
        // tests then compare exactly whatever time the loads took.
        const double now = engine::Time::realtimeSinceStartup();
        // At 3.4 s this advances by 3 + 1 - 3.4 = 0.6 s, to 4.0; at exactly 3.0 it advances by a
        // full second.
        advance(std::floor(now) + 1 - now);
        shadows().addResidueShadow(2, interval);
        step(0);
    }
    static Color outColor(engine::Material* m) { return m->getColor("_OutColor"); }

    std::shared_ptr<const engine::Shader> outline = std::make_shared<engine::Shader>(
        QOR_ResidueShadowManager::kOutShader, std::map<std::string, std::string>{});
    // Its name differs from kOutShader, so a test can tell from a material whether the outline has
    // been put on it or taken off again.
    std::shared_ptr<const engine::Shader> bodyShader = std::make_shared<engine::Shader>(
        "Custom/DiffuseRimlight", std::map<std::string, std::string>{});
    std::shared_ptr<const engine::AnimatorController> controller;
    std::shared_ptr<ThingPlayer> dasher;
};

TEST_F(ResidueTest, AfterImagesAppearOnceMoreThanTheIntervalHasPassed) {
    parkBodies(3);
    trail(0.125f);
    // The first after-image does not wait for the interval; it comes with the tick after trail(),
    // with no time passed.
    step(0);
    EXPECT_EQ(shadows().list.size(), 1u);
    step(0.0625);
    step(0.0625);
    // Exactly the interval since the last one: not yet.
    EXPECT_EQ(shadows().list.size(), 1u);
    // 0.0625 three times is 0.1875 s since the first image, now more than 0.125; after two steps
    // it was exactly 0.125.
    step(0.0625);
    EXPECT_EQ(shadows().list.size(), 2u);
}

TEST_F(ResidueTest, ACloneIsFrozenInTheSnapshotsPoseWithTheOutlineAndIsNotPickable) {
    parkBodies(1);
    // Moves the dasher off the origin, so that equal positions further down are no coincidence of
    // defaults.
    dasher->setPosPoint(3, 4);
    trail(1);
    step(0);
    ASSERT_EQ(shadows().list.size(), 1u);
    auto clone = shadows().list[0];
    GameObject* body = clone->avatar.get();
    ASSERT_NE(body, nullptr);
    // Clones carry a record of their own with an id from 10000 to 89999, away from the small ids
    // of the entities here.
    EXPECT_GE(clone->data->roleId, 10000);
    EXPECT_LE(clone->data->roleId, 89999);
    EXPECT_FALSE(clone->data->showShadow);
    EXPECT_EQ(body->transform()->position(), dasher->avatar()->transform()->position());
    EXPECT_EQ(body->transform()->localScale(), (engine::Vector3{2, 2, 2}));
    auto* animator = body->getComponent<engine::Animator>();
    auto state = animator->currentStateInfo();
    EXPECT_TRUE(state.isName("run"));
    EXPECT_FLOAT_EQ(state.normalizedTime, 0.25f);
    // The clip lasts 1 s, so a running animator would move from 0.25 to 0.75; the clone's stays
    // where it is.
    animator->advance(0.5f);
    EXPECT_FLOAT_EQ(animator->currentStateInfo().normalizedTime, 0.25f);
    EXPECT_FALSE(body->transform()
                     ->find("hair")
                     ->gameObject()
                     ->getComponent<engine::SpringBone>()
                     ->enabled());
    // "skin" and "cloth" of the body and "cape" of its child.
    ASSERT_EQ(clone->ms.size(), 3u);
    for (engine::Material* m : clone->ms) {
        EXPECT_EQ(m->shaderName(), QOR_ResidueShadowManager::kOutShader);
        // The configured 255, 0, 0, 200 divided by 255, which gives an alpha of about 0.784.
        EXPECT_EQ(outColor(m), (Color{1, 0, 0, 200.0f / 255}));
    }
    // Passing true includes inactive nodes. Without a collider there is nothing for a pick to hit.
    EXPECT_EQ(clone->root->getComponentInChildren<engine::Collider>(true), nullptr);
    EXPECT_FALSE(clone->checkIsShield());
}

TEST_F(ResidueTest, TheDrawnCloneUsesTheOutlineShader) {
    engine::RenderSystem::reset();
    engine::RenderSystem::attach();
    auto* camera = GameObject::create("Main")->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    camera->transform()->setPosition({0, 0, -10});
    parkBodies(1);
    // At z 6 the body is in front of the camera at z -10.
    dasher->avatar()->transform()->setPosition({1, 1, 6});
    trail(1);
    step(0);
    ASSERT_EQ(shadows().list.size(), 1u);
    // The recorder keeps the last drawn frame, so a whole frame has to run before it can be read.
    engine::MainLoop::runFrame();
    const auto* pass = engine::RenderRecorder::lastFrame().pass("Main");
    ASSERT_NE(pass, nullptr);
    // The body's mesh renderer has no mesh, which leaves the cape sprite on "hair" as the single
    // draw command.
    ASSERT_EQ(pass->commands.size(), 1u);
    EXPECT_EQ(pass->commands[0].object, "hair");
    EXPECT_EQ(pass->commands[0].shader, QOR_ResidueShadowManager::kOutShader);
    engine::RenderSystem::reset();
}

TEST_F(ResidueTest, OutlinesFadeTogetherPastZeroAndCloneRetireAfterOneSecond) {
    parkBodies(1);
    // An interval of 100 s keeps a second after-image from appearing during the fade.
    trail(100);
    step(0);
    // Ends the trail only: the clone already made stays in list and goes on fading.
    shadows().removeResidueShadow(2);
    auto clone = shadows().list.at(0);
    const float alpha = 200.0f / 255;
    // The alpha loses half its starting value every 0.25 s: about 0.392, then 0, then -0.392. It
    // is not clamped at 0, and the clone stays in list until a full second has passed.
    for (auto [at, factor] : {std::pair{0.25, 0.5f}, {0.25, 0.0f}, {0.25, -0.5f}}) {
        step(at);
        for (engine::Material* m : clone->ms) EXPECT_NEAR(outColor(m).a, alpha * factor, 1e-5f);
    }
    // No trail is left, but a live clone still needs the step.
    EXPECT_TRUE(stepRegistered());
    step(0.25);
    EXPECT_TRUE(shadows().list.empty());
    ASSERT_EQ(shadows().pools.size(), 1u);
    EXPECT_FALSE(clone->root->activeSelf());
    // With neither trails nor clones left the step takes itself off the timer.
    EXPECT_FALSE(stepRegistered());
    EXPECT_FALSE(shadows().isRunning);
}

TEST_F(ResidueTest, ARetiredCloneServesTheNextSnapshot) {
    parkBodies(1);
    trail(0.5f);
    step(0);
    auto first = shadows().list.at(0);
    // Images come at 0 and 0.75 s: 0.25 is too early and 0.5 is exactly the interval. At 0.75 s
    // the first clone is still showing, so the second image needs another one.
    for (int i = 0; i < 3; ++i) step(0.25);
    ASSERT_EQ(shadows().list.size(), 2u);
    EXPECT_NE(shadows().list[1], first);
    step(0.25);
    EXPECT_EQ(shadows().pools, std::vector{first});
    // At 1.25 s exactly 0.5 s have passed since the image at 0.75, so nothing is made; at 1.5 s
    // the next one is due and the second clone, 0.75 s old, still shows.
    step(0.25);
    step(0.25);
    // Retired at 1 s, it comes back for the snapshot due at 1.5 s.
    ASSERT_EQ(shadows().list.size(), 2u);
    EXPECT_EQ(shadows().list.back(), first);
    EXPECT_TRUE(first->root->activeSelf());
    EXPECT_TRUE(shadows().pools.empty());
}

TEST_F(ResidueTest, ACloneWhoseBodyIsNotReadyRetiresAtOnceAndLoadsForLater) {
    // The record names a model whose bundle has not loaded yet.
    inPackage(
        "monster/m2",
        loader::packed(
            "monster/m2",
            {{"m2", engine::AssetKind::Prefab, results::textBytes(R"({"name": "m2"})"), {}}}));
    // Only the record changes; the dasher keeps the avatar it already has, so there is something
    // to take a snapshot of.
    dasher->data()->srcCid(std::string("m2"));
    dasher->data()->modelSrc(std::string("m2"));
    // Well after start-up, as in a running game.
    advance(10);
    trail(100);
    step(0);
    EXPECT_TRUE(shadows().list.empty());
    // The clone is not thrown away: it waits in the pool while its load goes on, and has its body
    // after pumpAll().
    ASSERT_EQ(shadows().pools.size(), 1u);
    pumpAll();
    EXPECT_NE(shadows().pools[0]->avatar.get(), nullptr);
}

TEST_F(ResidueTest, TrailsOfGoneOrBodilessEntitiesAndAMissingShader) {
    parkBodies(2);
    // Id 5 is registered but out of view and so has no body; id 9 is not registered at all.
    entity(5, 1000);
    shadows().addResidueShadow(5, 0);
    shadows().addResidueShadow(9, 0);
    trail(0);
    step(0);
    // The unknown id is dropped; the bodiless entity keeps its trail without after-images.
    EXPECT_EQ(shadows().dic.count(9), 0u);
    EXPECT_EQ(shadows().dic.count(5), 1u);
    EXPECT_EQ(shadows().list.size(), 1u);

    // The manager is emptied before the shader registry, so the next trail has to look for the
    // outline again and finds none.
    shadows().dispose();
    engine::Shader::reset();
    trail(0);
    step(0);
    step(0.25);
    EXPECT_TRUE(shadows().list.empty());
    // The step stays on the timer because the trail is still on, even though it makes no images.
    EXPECT_TRUE(stepRegistered());
}

TEST_F(ResidueTest, AddingAgainOnlyChangesTheInterval) {
    parkBodies(2);
    trail(1);
    step(0);
    // Adding again must not touch this stamp: the new interval is measured from the image already
    // made, and the call makes none itself.
    const float last = shadows().dic.at(2).lastShadowTime;
    shadows().addResidueShadow(2, 0.25f);
    EXPECT_EQ(shadows().dic.at(2).lastShadowTime, last);
    EXPECT_EQ(shadows().dic.at(2).interval, 0.25f);
    EXPECT_EQ(shadows().list.size(), 1u);
}

TEST_F(ResidueTest, DisposeDropsEverythingAndATrailAfterwardsStartsAgain) {
    parkBodies(2);
    trail(0.125f);
    step(0);
    auto clone = shadows().list.at(0);
    // Kept as a plain pointer because the body outlives the clone: dispose destroys the root but
    // hands the body to the loader. Outline materials left on it would show on whoever gets the
    // body next.
    GameObject* body = clone->avatar.get();
    shadows().dispose();
    EXPECT_TRUE(shadows().list.empty());
    EXPECT_TRUE(shadows().dic.empty());
    EXPECT_FALSE(stepRegistered());
    EXPECT_EQ(clone->root.get(), nullptr);
    // The body went back to the loader with its own shaders.
    EXPECT_EQ(body->getComponent<engine::Renderer>()->material(0)->shaderName(),
              "Custom/DiffuseRimlight");
    // Registered again because the new trail has to find the outline by its name.
    engine::Shader::add(outline);
    trail(0.125f);
    step(0);
    EXPECT_TRUE(stepRegistered());
    EXPECT_EQ(shadows().list.size(), 1u);
}

TEST_F(ResidueTest, TheBundleShaderIsTakenOnlyWhenNoneIsSet) {
    inPackage("shader/outline",
              loader::packed(
                  "shader/outline",
                  {{"out_line_inside", engine::AssetKind::Shader, results::textBytes("s"), {}}}));
    // The manager's own completion is passed straight to the loader. No trail has run, so
    // outShader is still unset and the one from the bundle is taken.
    auto completion = LoadRequest::DownCompleteDelegate::bind(
        &shadows(), &QOR_ResidueShadowManager::loadShaderComplete);
    loader().LoadSceneBundle("shader/outline", completion, {}, {}, {}, 2, 30, false);
    pumpAll();
    ASSERT_NE(shadows().outShader, nullptr);
    EXPECT_EQ(shadows().outShader->name(), "out_line_inside");
    // The manager keeps one reference, which holds the bundle as long as its shader is in use.
    EXPECT_EQ(loader().asset_map.at("shader/outline")->referenceCount("Thing"), 1);
}

}  // namespace
