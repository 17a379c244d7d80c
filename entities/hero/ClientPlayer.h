#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/hero/HeroBase.h"
#include "entities/hero/QOR_ArriveActionVo.h"

class ClientFightControl;
class ThingPlayer;

// A robot player that exists only in this client: it walks the route of the scene it was made
// in, visits the NPCs on it, hunts monsters of the route's types with its basic attack and queues
// itself for removal once its behaviour ticks run out. It moves, jumps, rushes and rides by the
// hero's rules but sends nothing to the server, plays no move sound and raises no script event;
// no stop command ever locks its moves. Main thread only.
class ClientPlayer : public HeroBase {
  public:
    // Behaviour states of the route loop.
    enum AIStatus : std::int32_t { eChoose = 0, eWalk = 1, eArrived = 2, eFight = 4 };

    static constexpr float kLifeTime = 60;
    // Walking ticks after which a walk to a route target is given up.
    static constexpr float kMaxMoveTicks = 5;
    static constexpr float kFightRange = 5;
    static constexpr float kFightStep = 0.2f;
    // A robot of level above this mounts before walking to an NPC.
    static constexpr std::int32_t kMountLevel = 10;
    static constexpr std::int32_t kRouteMount = 1101;

    static bool isNpcId(std::uint32_t id) { return id >= 800000000 && id <= 899999999; }
    static bool isMonsterTypeId(std::uint32_t id) { return id >= 500000000 && id <= 599999999; }
    // The basic attack of a gender: 400011001, 400021001, 400031001.
    static std::int32_t basicAttackOf(std::int32_t gender) { return gender * 10000 + 400001001; }

    // The route of the hero's current scene and a battle control of its own.
    ClientPlayer();
    ~ClientPlayer() override;

    void frameScript() override;
    bool canBeSelected() const override { return false; }
    void arriveTarget() override { onArriveTarget(); }
    void onArriveTarget();
    void OnCompleteJumping() override;
    // Changes the mount locally when it differs; nothing goes to the scripts or the server.
    void SetMountId2Server(std::int32_t id) override;
    bool roleCanMove() const { return true; }

    // The nearest entity of that kind within dis of the robot, or null.
    ThingPlayer* findNearestMonster(float dis, std::int32_t type) const;
    // A random living monster whose configuration id is monstertype, or null.
    ThingPlayer* findMonsterByType(std::uint32_t monstertype) const;
    // A random entity of that kind within dis of the hero, or null.
    ThingPlayer* findNpc(float dis, std::int32_t type) const;

    // One step of the route loop; acts at most once per behaviour tick.
    void updateAIStatus();
    std::int32_t basicAttack() const;

    std::unique_ptr<ClientFightControl> fightControl;
    float upMountTime = 0;
    std::vector<std::uint32_t> _ai_path;
    float _lifeTime = kLifeTime;
    std::int32_t m_curAIStatus = eChoose;
    float _nextAITime = 0;
    float _attackTime = 0;
    float _moveTime = 0;
    std::int32_t m_startAIPath = 0;

  protected:
    const QOR_SkillListVO* basicAttackSkill() const override;

  private:
    // Returns whether a route target was found; otherwise the route moves on.
    bool chooseTarget(std::uint32_t id);
    void arrived(std::uint32_t id, float now);
    void fight(float now);
    void endLife(float now);
    void nextRouteEntry();
    bool mayMount();
};
