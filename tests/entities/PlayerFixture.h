/*
 * Gives player tests a small world in which a rider and its worn parts can load. SetUp fills the
 * configuration tables, packs a bundle for each model they name, and starts a Lua machine that
 * answers ActorFunc.GetConf from a table of prepared replies. A test then builds a record with
 * rider, adjusts it, and hands it to spawn, which registers the player and pumps the loads. Table
 * rows, bundle paths and bone names depend on one another, so a change to one usually needs a
 * change to the others.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EntityFixture.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "data/QOR_RoleConfigUtil.h"
#include "data/QOR_SkillConfig.h"
#include "engine/lua/LuaState.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/ActorScript.h"
#include "resources/GameConfigParams.h"

namespace entities {

// The rider body of gender 1 ("roles/role1"): the weapon, wing and hand bones and a name pivot.
inline constexpr std::string_view kRider = R"({"name": "role1",
    "components": [{"class": "engine.Animator"}], "children": [
    {"name": "root", "children": [{"name": "name"}, {"name": "shadow"}]},
    {"name": "Bip001", "children": [
        {"name": "R_wuqi"}, {"name": "B_chibang"},
        {"name": "Bip001 R Finger1"}, {"name": "Bip001 L Finger1"}]},
    {"name": "skin", "components": [{"class": "engine.MeshRenderer"}]}]})";

// The head container with the player's title, labels, stage icon and flag.
inline constexpr std::string_view kPlayerHead = R"({"name": "headContainer", "children": [
    {"name": "Canvas", "children": [
        {"name": "Content", "children": [
            {"name": "nameAndStage", "children": [
                {"name": "nameLabel", "components": [{"class": "engine.ui.Text"}]},
                {"name": "xianwustage", "components": [{"class": "engine.ui.Image"}]},
                {"name": "LDXDFlag", "components": [{"class": "engine.ui.Image"}]}]},
            {"name": "title", "children": [{"name": "iconTitle"}]},
            {"name": "guildLabel", "components": [{"class": "engine.ui.Text"}]},
            {"name": "spouseLabel", "components": [{"class": "engine.ui.Text"}]}]}]}]})";

// A worn model with a renderer and a particle node, to see colours and particles.
inline std::string partModel(const std::string& name, const std::string& extraChildren = "",
                             bool animated = false) {
    // The fragment begins with a comma because it follows the MeshRenderer entry inside the same
    // JSON array. Text passed as extraChildren must begin with a comma too, since it follows the
    // FIGHT_glow node. With both left empty the JSON is still valid.
    const std::string animator = animated ? R"(, {"class": "engine.Animator"})" : "";
    return R"({"name": ")" + name + R"(", "components": [{"class": "engine.MeshRenderer"})" +
           animator + R"(],
        "children": [{"name": "FIGHT_glow", "components": [{"class": "engine.ParticleSystem"}]})" +
           extraChildren + "]}";
}

// Mounts with the seat bone and a name node; "pony" only has its configured seat "seat_b".
inline const std::string kHorse =
    partModel("horse", R"(, {"name": "mount_point001"}, {"name": "name"})", true);
// Has neither mount_point001 nor a name node, and no animator. The seat lies one level down, under
// "saddle", so finding it takes a search below the direct children.
inline const std::string kPony =
    partModel("pony", R"(, {"name": "saddle", "children": [{"name": "seat_b"}]})");

// The role tables of the worn parts, the body bundles, every part's bundle and a script machine
// whose "ActorFunc.GetConf" answers from a table the test fills.
class PlayerTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        // Done here and again in TearDown, so that nothing it holds from one test's tables is used
        // in another.
        QOR_RoleConfigUtil::reset();
        auto& tables = QOR_ConfigManager::getInstance();
        // Row 500 relies on the horse's standard seat bone, while row 600 names its seat in
        // mountPoint. Rows 1108, 1109, 1115 and 1116 use the same pony without naming a seat.
        tables.putTable("role_mounts_cfg", engine::Json::parse(R"({
            "500": {"model_name": "horse"}, "600": {"model_name": "pony", "mountPoint": "seat_b"},
            "1108": {"model_name": "pony"}, "1109": {"model_name": "pony"},
            "1115": {"model_name": "pony"}, "1116": {"model_name": "pony"}})"));
        tables.putTable("flying_sword_cfg",
                        engine::Json::parse(R"({"10000": {"model": "sword1"}})"));
        tables.putTable("role_heroseat_cfg",
                        engine::Json::parse(R"({"4001": {"model_name": "chair1"}})"));
        // chair0 is reached through this global entry and has no row in role_heroseat_cfg; chair1
        // is the one with a row, 4001.
        tables.putTable("global_cfg", engine::Json::parse(
                                          R"({"role_heroseat_model_default_id":
                                                {"StringValue": "chair0"}})"));
        tables.putTable("role_wing_cfg", engine::Json::parse(R"({"7": {"model_name": "wing7"},
                                                                  "9": {"model_name": "wing9"}})"));
        tables.putTable("role_beishi_cfg",
                        engine::Json::parse(R"({"8": {"model_name": "back8"}})"));
        tables.putTable("role_shenjian_cfg",
                        engine::Json::parse(R"({"6": {"model_name": "morv6"}})"));
        // The weapon model is read from model_name_1, not model_name as in the wing and mount
        // tables. blade0 has no row here, because it is the default weapon that the script answer
        // at the end of SetUp provides.
        tables.putTable("role_weapon_cfg", engine::Json::parse(R"({"5": {"model_name_1": "blade5"},
                                                "8": {"model_name_1": "blade8"}})"));
        tables.putTable("role_feipan_cfg",
                        engine::Json::parse(R"({"3": {"model_name": "disc3"}})"));
        // The folder and model name together give effects/hanger/pool, the path of the bundle
        // registered below, and the bone "root" is a node of kRider. All three have to stay in
        // step.
        tables.putTable("player_hanger_cfg", engine::Json::parse(R"({
            "JC_02": {"fileName": "pool", "floder": "effects/hanger", "modelName": "pool",
                      "nor": {"posY": 1, "bone": "root"}}})"));

        // From here on each model gets its bundle. The last part of a path is the model name used
        // in the tables, so a new table row also needs a bundle here before its model can load.
        model(ThingPlayer::kHeadContainerUrl, "headContainer", std::string(kPlayerHead));
        model("roles/role1", "role1", std::string(kRider));
        model("roles/roleswim1", "roleswim1", partModel("roleswim1"));
        model("roles/mounts/horse", "horse", kHorse);
        model("roles/mounts/pony", "pony", kPony);
        model("roles/mounts/sword1", "sword1",
              partModel("sword1", R"(, {"name": "mount_point001"})"));
        model("roles/heroseat/chair0", "chair0",
              partModel("chair0", R"(, {"name": "mount_point001"})"));
        model("roles/heroseat/chair1", "chair1",
              partModel("chair1", R"(, {"name": "mount_point001"})"));
        model("roles/herofly/disc3", "disc3", partModel("disc3"));
        // Covers the default blade0 as well as the two blades from the weapon table.
        for (const char* name : {"blade0", "blade5", "blade8"}) {
            model(std::string("roles/weapon/") + name, name, partModel(name));
        }
        model("roles/wing/wing7", "wing7", partModel("wing7", "", true));
        model("roles/wing/wing9", "wing9", partModel("wing9"));
        model("roles/heroback/back8", "back8", partModel("back8"));
        model("roles/morvath/morv6", "morv6", partModel("morv6"));
        // Halos are found by number and have no table here. The asset is called "3" while its root
        // node is called "halo3", so look for the right one of the two names.
        model("roles/halo/3", "3", partModel("halo3"));
        model("roles/halo/4", "4", partModel("halo4"));
        model("effects/hanger/pool", "pool", partModel("pool"));
        // Path and name come from UserPlayer's own constants, so this bundle follows the class if
        // they change.
        model(UserPlayer::jumpOverEffectPath, UserPlayer::jumpOverEffectName,
              partModel(UserPlayer::jumpOverEffectName));

        lua = std::make_unique<engine::LuaState>();
        // Arguments are joined by "|" after tostring, so the number 1 and the text '1' give the
        // same key. Counting with select('#') keeps nil arguments in the key. An unknown key
        // returns no values at all, and passing answer.n to unpack keeps nils inside a reply.
        lua->doString(R"(
            ActorFunc = {}
            confAnswers = {}
            local function joined(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                return table.concat(parts, "|")
            end
            function ActorFunc.GetConf(...)
                local answer = confAnswers[joined(...)]
                if answer == nil then return end
                return unpack(answer, 1, answer.n)
            end
        )");
        // The callback reaches the machine through this fixture, so it must be removed before lua
        // is released. TearDown does it in that order.
        ActorScript::setCall([this](std::string_view function, const engine::Value::Array& args) {
            return lua->call(function, args);
        });
        // Without this reply a rider of gender 1 would get no value for its default weapon model.
        answerConf("role_cfg|1|default_weapon_model", "'blade0'");
    }

    void TearDown() override {
        // The script callback goes first and the machine itself last, after the base class has
        // cleaned up, so no call can arrive at a released machine.
        ActorScript::setCall({});
        QOR_RoleConfigUtil::reset();
        QOR_BaseSkillVO::reset();
        QOR_SkillConfig::reset();
        EntityTest::TearDown();
        lua.reset();
    }

    // A bundle at that path whose one prefab is the model.
    void model(const std::string& path, const std::string& name, const std::string& json) {
        // The bundle holds one prefab, stored as the bytes of its JSON text. Its asset name is
        // passed separately and need not match the name inside the JSON.
        inPackage(path,
                  loader::packed(
                      path, {{name, engine::AssetKind::Prefab, results::textBytes(json), {}}}));
    }

    // The script answers the GetConf call whose arguments join to `key` with the Lua values
    // listed in `values` ("'a', 2").
    void answerConf(const std::string& key, const std::string& values) {
        // The text is pasted into Lua source. For "'a', 2" the entry becomes {n = select('#', 'a',
        // 2), 'a', 2}, so n is 2. The values are evaluated twice and must not be empty, which
        // would be a syntax error, and the key must not contain a single quote.
        lua->doString("confAnswers['" + key + "'] = {n = select('#', " + values + "), " + values +
                      "}");
    }

    // A player of gender 1 with a computed body name ("role1", "roleswim1" while swimming).
    static std::shared_ptr<UsData> rider(std::int64_t id) {
        // Gender 1 matches the packed bodies role1 and roleswim1 and the scripted weapon reply;
        // another gender would need bundles of its own.
        auto record = std::make_shared<UsData>();
        record->roleId = id;
        record->gender = 1;
        record->nickname("Rider");
        return record;
    }

    // The player made by the registry, its body and parts loaded.
    std::shared_ptr<UserPlayer> spawn(const std::shared_ptr<UsData>& record) {
        // Registering the record has to come first, as the loads belong to the player it creates.
        // The bodies are then loaded, and pumpAll works through what remains, so tests that look
        // at loads halfway must do these steps themselves.
        auto player = ThingUtil::instance().addUser(record);
        loadBodies();
        pumpAll();
        return player;
    }

    // Each pending model load, in the order it was asked for.
    std::vector<std::string> pending() const {
        // Loads already under way come first, followed by those still waiting. The result is a
        // copy and does not change as loads finish.
        std::vector<std::string> names = loadingNames();
        for (const std::string& name : waitingNames()) names.push_back(name);
        return names;
    }

    // Returns null for a null object as well as for one without a parent, so a null result alone
    // does not prove that an object was detached.
    static engine::GameObject* parentOf(engine::GameObject* go) {
        engine::Transform* parent = go ? go->transform()->parent() : nullptr;
        return parent ? parent->gameObject() : nullptr;
    }

    // Exists from SetUp until the end of TearDown; answerConf needs it, so replies can be added
    // only in between.
    std::unique_ptr<engine::LuaState> lua;
};

}  // namespace entities
