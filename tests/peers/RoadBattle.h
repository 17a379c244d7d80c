#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "peers/GamePeer.h"

namespace peers {

// The game server's side of the fight on the road: it follows the hero by its move packets,
// checks every move and skill packet against what it knows (scene, stride, skills granted,
// reach, aim, the target's life) and answers an accepted attack with the strike, and a kill
// with the death and the removal. Called on the gateway's thread; read from any thread.
class RoadBattle {
  public:
    struct Skill {
        std::int32_t id;
        std::int32_t level;
        // World units, as the skill table's distance.
        float reach;
        std::int32_t damage;
        // Actions of its combo: the steps an attack may name.
        std::int32_t steps;
    };
    struct Fighter {
        std::int64_t id;
        // World units.
        float x;
        float y;
        float volume;
        std::int32_t hp;
        std::int32_t maxHp;
    };
    struct Attack {
        std::int32_t skill;
        // 0: at nobody.
        std::int64_t target;
        std::int32_t step;
        // Whether it struck a living monster; a miss is answered with the skill error.
        bool hit = false;
    };

    RoadBattle(std::int64_t heroId, std::int32_t scene, std::vector<Skill> skills);

    // A new login: the hero stands at the scene switch's point; monsters keep what they lost.
    void enter(float heroX, float heroY);
    void addMonster(const Fighter& monster);
    // Moves (raw 0, 1, 4) and battle commands (raw 3); false for any other packet.
    bool onRaw(GamePeer& peer, const GamePeer::Packet& packet);

    const std::vector<Skill>& skills() const { return skills_; }
    bool alive(std::int64_t id) const;
    std::int32_t hp(std::int64_t id) const;
    int movesAccepted() const;
    std::vector<Attack> attacks() const;
    // Why each refused packet was refused, in order.
    std::vector<std::string> refusals() const;

    // A step between two reports of the hero's position, and the look-ahead of one report.
    static constexpr float kMaxStride = 2;
    // What the hero's arrival and the server's own rounding may leave beyond a skill's reach.
    static constexpr float kReachSlack = 0.5f;
    // The aim may differ this much (cosine) from the way to the target.
    static constexpr float kMinAim = 0.95f;

  private:
    struct Point {
        float x;
        float y;
    };
    // Where the hero may stand: a move begin tells the server the way to its look-ahead point,
    // and an attack stops the hero on it without a move end; a move end tells the point itself.
    struct Walk {
        Point from;
        Point to;
        Point closestTo(Point p) const;
    };

    void onMove(const GamePeer::Packet& packet);
    void onBattle(GamePeer& peer, const GamePeer::Packet& packet);
    // The refusal's reason, or empty when the attack stands.
    std::string judge(const Attack& attack, float dirX, float dirY) const;
    void strike(GamePeer& peer, const Attack& attack);
    void refuse(std::string why);
    bool near(Point a, Point b, float range) const;
    const Skill* skill(std::int32_t id) const;
    Fighter* monster(std::int64_t id);
    const Fighter* monster(std::int64_t id) const;

    const std::int64_t heroId_;
    const std::int32_t scene_;
    const std::vector<Skill> skills_;
    mutable std::mutex lock_;
    Walk hero_{{0, 0}, {0, 0}};
    std::vector<Fighter> monsters_;
    int movesAccepted_ = 0;
    std::vector<Attack> attacks_;
    std::vector<std::string> refusals_;
};

}  // namespace peers
