#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "data/QOR_ConfigManager.h"
#include "entities/hero/HeroFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "world/QOR_MapConfig.h"

// Skills: kBase the base skill (three one-second steps, reach 3), 200 a career area skill around
// the hero that keeps the hero still, 201 a career skill cast on the hero, 202 a fan, 203 a
// line, 204 a skill whose targets the server picks, 205 a ground circle ahead, 206 a rushing
// skill (reach 3, rush range 2 to 5 cells), 207 a short one on the hero, the jump skill (reach 2,
// one second in the air).
inline constexpr const char* kFightSkills = R"({
    "400011001": {"skill_type": 5, "aoeType": 0, "distance": 300, "object": 1, "can_move": 1,
            "actions": "2,2,2", "action_time": "1,1,1"},
    "200": {"skill_type": 1, "aoeType": 2, "distance": 300, "radius": 2, "object": 5,
            "actions": "2", "action_time": "0.8"},
    "201": {"skill_type": 1, "aoeType": 6, "distance": 0, "actions": "2", "action_time": "0.5"},
    "202": {"skill_type": 201, "aoeType": 3, "distance": 400, "object": 9, "actions": "2",
            "action_time": "0.5"},
    "203": {"skill_type": 201, "aoeType": 16, "distance": 400, "object": 9, "actions": "2",
            "action_time": "0.5"},
    "204": {"skill_type": 201, "aoeType": 2, "distance": 300, "object": 9,
            "object_from_server": 1, "actions": "2", "action_time": "0.5"},
    "205": {"skill_type": 201, "aoeType": 15, "distance": 200, "object": 9, "actions": "2",
            "action_time": "0.5"},
    "206": {"skill_type": 201, "aoeType": 0, "distance": 300, "object": 1, "onrushRange": "2,5",
            "actions": "2", "action_time": "0.5"},
    "207": {"skill_type": 201, "aoeType": 6, "distance": 0, "actions": "2",
            "action_time": "0.1"},
    "400000001": {"skill_type": 201, "aoeType": 0, "distance": 200, "actions": "5",
                  "action_time": "0.4", "actionEffect": "2000,1000"}})";

// The hero (77) at (5, 5) on one open area of 30 x 12 one-unit cells, facing direction 0, with
// every fixture skill learned; monsters and players are added by the tests.
class FightTest : public HeroTest {
  protected:
    static constexpr std::int32_t kBase = 400011001;
    static constexpr std::int32_t kJump = 400000001;

    void SetUp() override {
        HeroTest::SetUp();
        std::vector<std::pair<int, int>> mesh;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 30; ++column) mesh.emplace_back(column, row);
        loadMap(std::vector<std::string>(12, std::string(30, '1')), 100, mesh);
        QOR_BaseSkillVO::reset();
        QOR_SkillDataCenter::reset();
        QOR_ConfigManager::getInstance().putTable("skill_cfg", engine::Json::parse(kFightSkills));
        made = &hero(5, 5);
        made->usData()->volume(0);
        for (std::int32_t id : {kBase, 200, 201, 202, 203, 204, 205, 206, 207, kJump}) learn(id);
    }
    void TearDown() override {
        QOR_SkillDataCenter::reset();
        QOR_BaseSkillVO::reset();
        HookControl::reset();
        HeroTest::TearDown();
    }

    static void learn(std::int32_t id) {
        auto entry = std::make_shared<QOR_SkillListVO>();
        entry->skillID(id);
        entry->skillLvl(1);
        QOR_SkillDataCenter::instance().UpdateSkillData(id, entry);
    }
    static std::shared_ptr<AnimalPlayer> addMonster(std::int64_t id, float x, float y) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->kind = AnKind::MONSTER;
        record->cid("m1");
        record->px = x;
        record->py = y;
        record->hp(100);
        return ThingUtil::instance().addAnimal(record);
    }
    static std::shared_ptr<UserPlayer> addPlayer(std::int64_t id, float x, float y) {
        auto record = std::make_shared<UsData>();
        record->roleId = id;
        record->kind = AnKind::PLAYER;
        record->px = x;
        record->py = y;
        record->hp(100);
        return ThingUtil::instance().addUser(record);
    }
    FightControl& fight() { return *made->fightControl; }

    // One skill attack as the gateway received it.
    struct SkillAttack {
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        std::int32_t skill = 0;
        std::int32_t step = 0;
        std::int64_t target = 0;
    };
    // The next battle command of that kind, skipping the move packets; nullopt when none comes.
    std::optional<nettest::Bytes> nextBattle(C2SBattleCMD cmd, int timeoutMs = 3000) {
        while (auto frame = gateway->readDataFrame(timeoutMs)) {
            const nettest::Bytes& bytes = frame->payload;
            if (bytes.size() >= 5 && bytes[0] == 3 && bytes[1] == 0 &&
                bytes[2] == static_cast<std::uint8_t>(cmd)) {
                return nettest::Bytes(bytes.begin() + 5, bytes.end());
            }
        }
        return std::nullopt;
    }
    std::optional<SkillAttack> nextAttack(int timeoutMs = 3000) {
        const auto bytes = nextBattle(C2SBattleCMD::eSkillAttack, timeoutMs);
        if (!bytes || bytes->size() != 15) return std::nullopt;
        ByteBuffer in;
        in.WriteBytes(*bytes);
        SkillAttack attack;
        attack.dx = static_cast<std::int8_t>(in.ReadByte());
        attack.dy = static_cast<std::int8_t>(in.ReadByte());
        attack.skill = in.ReadInt();
        attack.step = in.ReadByte();
        attack.target = in.ReadLong();
        return attack;
    }
    // Nothing more of that command reaches the gateway within a short wait.
    bool noMore(C2SBattleCMD cmd) { return !nextBattle(cmd, 300); }
    // Moves both clocks by seconds in fixed steps, ticking the "default" timer each step.
    static void wait(double seconds) { tick(static_cast<int>(seconds / kStep + 0.5)); }

    RolePlayer* made = nullptr;
};
