#pragma once

#include <memory>
#include <string>

#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/effects/LightingManager.h"
#include "combat/effects/QOR_EffectManager.h"
#include "data/QOR_SkillConfig.h"
#include "engine/assets/BundleManifest.h"
#include "entities/EntityFixture.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/MonsterData.h"
#include "entities/records/UsData.h"
#include "resources/QOR_PoolManager.h"

namespace battle {

// The bolt: a scrolling core line and a tiling glow line under one LinerController.
inline constexpr std::string_view kBolt = R"({"name": "bolt",
    "components": [{"class": "LinerController", "fields": {
        "aniRenderers": [{"ref": "bolt/core"}], "scaleRenderers": [{"ref": "bolt/glow"}]}}],
    "children": [
        {"name": "core", "components": [{"class": "engine.LineRenderer"}]},
        {"name": "glow", "components": [{"class": "engine.LineRenderer"}]}]})";

// Skills: 2001 a career skill, 2002 one of the type the server echoes for the hero, 2003 a base
// skill with two steps, 3001 the magic item's chain lightning.
inline constexpr std::string_view kSkills = R"({
    "2001": {"skill_type": 1, "actions": "2"},
    "2002": {"skill_type": 201, "actions": "2"},
    "2003": {"skill_type": 5, "actions": "2,3"},
    "3001": {"skill_type": 1, "actions": "2"}})";

inline constexpr std::string_view kLighting = R"({
    "3001": {"light_effect_name": "bolt", "light_effect_path": "effects/lighting/bolt",
             "attack_effect_name": "spark", "attack_effect_path": "effects/lighting/spark",
             "hurt_effect_name": "burn", "hurt_effect_path": "effects/lighting/burn",
             "hurt_pivot": "root/name", "delay_time": 1500},
    "3002": {"light_effect_name": "bolt", "light_effect_path": "effects/lighting/bolt",
             "attack_effect_name": "spark", "attack_effect_path": "effects/lighting/spark",
             "hurt_effect_name": "burn", "hurt_effect_path": "effects/lighting/burn",
             "hurt_pivot": "", "delay_time": 800}})";

// The entity fixture with the skill, buff, effect and lighting tables, the lighting models in
// the package and a registry of the hero (1, without a body), its magic item (9, standing in as
// a monster), monsters 100, 101 and 102 and a player (200), these with loaded bodies.
class BattleTest : public entities::EntityTest {
  protected:
    static constexpr std::int64_t kHero = 1;
    static constexpr std::int64_t kFaqi = 9;
    static constexpr std::int64_t kPlayer = 200;

    void SetUp() override {
        EntityTest::SetUp();
        resetBattle();
        auto& tables = QOR_ConfigManager::getInstance();
        tables.putTable("skill_cfg", engine::Json::parse(kSkills));
        tables.putTable("lighting_effect_cfg", engine::Json::parse(kLighting));
        tables.putTable("buff_cfg", engine::Json::parse(R"({
            "1": {"show_sort": 2, "Effect": "fx_shield", "effectShowEveryOne": 1}, "2": {"show_sort": 1}, "5": {"show_sort": 3}})"));
        tables.putTable("effect_cfg", engine::Json::object());
        LoadManager::m_AssetBundleManifest = std::make_shared<engine::BundleManifest>(
            std::map<std::string, std::vector<std::string>>{});
        model("effects/lighting/bolt", "bolt", kBolt);
        model("effects/lighting/spark", "spark", R"({"name": "spark"})");
        model("effects/lighting/burn", "burn", R"({"name": "burn"})");
        hero = makeHero(kHero);
        hero->data()->nickname(std::string("hero"));
        PlayerData::getInstance().data()->faqi_id = kFaqi;
        caster = addMonster(kFaqi, 0);
        for (std::int64_t id : {100, 101, 102}) {
            monsters.push_back(addMonster(id, static_cast<float>(id - 99) * 2));
        }
        auto record = player(kPlayer);
        record->nickname(std::string("rival"));
        other = ThingUtil::instance().addUser(record);
        loadBodies();
        pumpAll();
    }
    void TearDown() override {
        resetBattle();
        EntityTest::TearDown();
    }
    static void resetBattle() {
        LightingManager::reset();
        QOR_EffectManager::reset();
        QOR_SkillConfig::reset();
        QOR_BaseSkillVO::reset();
        FightControl::setBattleCmdHandler(nullptr);
    }

    static std::shared_ptr<AnimalPlayer> addMonster(std::int64_t id, float x) {
        return ThingUtil::instance().addAnimal(monster(id, x, 0));
    }
    void model(const std::string& path, const std::string& name, std::string_view json) {
        inPackage(path,
                  loader::packed(
                      path, {{name, engine::AssetKind::Prefab, results::textBytes(json), {}}}));
    }
    // One tick of the "default" frame timer after moving both clocks.
    void tickAt(double seconds) {
        advance(seconds - engine::Time::realtimeSinceStartup());
        tick();
    }

    std::shared_ptr<RolePlayer> hero;
    std::shared_ptr<AnimalPlayer> caster;
    std::vector<std::shared_ptr<AnimalPlayer>> monsters;
    std::shared_ptr<UserPlayer> other;
};

}  // namespace battle
