#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "combat/effects/EffectOwner.h"
#include "combat/effects/QOR_EffectManager.h"
#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "entities/PlayerData.h"
#include "entities/records/ThingData.h"
#include "resources/LoaderFixture.h"

namespace effects {

// A displayed entity as effects see it: a root under the "Thing" container, at its ground
// point, with a body one unit above it once "loaded".
class Entity : public EffectOwner {
  public:
    explicit Entity(std::int64_t roleId) { record.roleId = roleId; }

    ThingData* ownerData() const override { return &record; }
    engine::Vector2 ownerPoint() const override { return point; }
    engine::GameObject* ownerBody() const override { return body.get(); }
    engine::GameObject* ownerRoot() const override { return root.get(); }
    std::int32_t ownerDirection() const override { return direction; }

    void placeAt(engine::Vector2 at) {
        point = at;
        if (root) root->transform()->setLocalPosition({at.x, 0, at.y});
    }
    void makeBody(engine::GameObject* container) {
        root = engine::GameObject::create(std::to_string(record.roleId));
        root->transform()->setParent(container->transform());
        body = engine::GameObject::create("body");
        body->transform()->setParent(root->transform());
        body->transform()->setLocalPosition({0, 1, 0});
        placeAt(point);
    }

    mutable ThingData record;
    engine::Vector2 point;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> body;
    std::int32_t direction = 0;
};

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(RPG_FIXTURES_DIR) + "/combat/" + name + ".json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The effect table, the effect model bundle in the package (a "FIGHT" and a "GUI" child), the
// "Thing" container, the hero (id 1) and another entity (id 2), both with bodies.
class EffectTest : public loader::LoaderTest {
  protected:
    static constexpr const char* kModel =
        R"({"name": "fx_hit", "children": [{"name": "FIGHT_glow"}, {"name": "GUI_glow"}]})";

    void SetUp() override {
        LoaderTest::SetUp();
        resetEffects();
        QOR_ConfigManager::getInstance().putTable("effect_cfg",
                                                  engine::Json::parse(fixtureText("effect_cfg")));
        QOR_ConfigManager::getInstance().putTable("buff_cfg",
                                                  engine::Json::parse(fixtureText("buff_cfg")));
        inPackage("effects/fight/fx_hit",
                  loader::packed(
                      "effects/fight/fx_hit",
                      {{"fx_hit", engine::AssetKind::Prefab, results::textBytes(kModel), {}}}));
        LoadManager::m_AssetBundleManifest = std::make_shared<engine::BundleManifest>(
            std::map<std::string, std::vector<std::string>>{});
        container = engine::GameObject::create("Thing");
        GlobalVar::roleId = 1;
        hero->makeBody(container);
        other->makeBody(container);
        other->placeAt({4, 6});
    }
    void TearDown() override {
        resetEffects();
        LoaderTest::TearDown();
    }
    static void resetEffects() {
        QOR_EffectManager::reset();
        QOR_ConfigManager::reset();
        QOR_ContainerUtil::clearAll();
        PlayerData::reset();
        // Read again from the storage folder in use: the test's own while it runs.
        engine::KeyValueStore::reload();
        GlobalVar::reset();
        engine::Tweens::reset();
        engine::MainLoop::reset();
    }

    QOR_EffectManager& manager() { return QOR_EffectManager::getInstance(); }
    // One running fixed step: stamp, a tick of the frame timers, then the collected effects.
    void step(double seconds = 0.02) {
        advance(seconds);
        GlobalVar::frameStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        QOR_FrameTimerManager::frameHandle();
        manager().playCollectedEffect();
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) step();
    }
    // Loader pumps until the models asked for have loaded; game time moves only while loads
    // wait for a free slot.
    void load() {
        for (int i = 0; i < 3; ++i) {
            pump();
            pumpAll();
        }
    }
    std::vector<std::string> showingIds() {
        std::vector<std::string> ids;
        for (const auto& effect : manager().showingList) ids.push_back(effect->eId);
        return ids;
    }
    static engine::Transform* modelOf(const std::shared_ptr<QOR_EffectBase>& effect) {
        return effect->avatar ? effect->avatar->transform() : nullptr;
    }
    static void effectsOff(bool off) {
        PlayerData::getInstance().setSettingState(QOR_EffectManager::kEffectsOffBit, off);
    }

    engine::GameObject* container = nullptr;
    std::shared_ptr<Entity> hero = std::make_shared<Entity>(1);
    std::shared_ptr<Entity> other = std::make_shared<Entity>(2);
};

}  // namespace effects
