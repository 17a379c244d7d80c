/*
 * Plays the server's part in a fight by reading each packet field by field and testing it against
 * the state kept here; a failed test leaves its reason in refusals_. An accepted move replaces
 * hero_, and judge later measures an attack's reach and aim from that way. An attack that passes
 * is recorded, and strike then lowers the target's life and queues the results on the peer. lock_
 * guards all state that changes: helpers such as judge, strike, refuse and monster expect it to be
 * held already, since the mutex is not recursive.
 */
#include "peers/RoadBattle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/battle/C2SBattleCMD.h"
#include "combat/battle/S2CBattleCMD.h"
#include "net/Clt2LogicProtocol.h"
#include "net/Logic2CltProtocol.h"

namespace peers {

namespace {

// Reads a packet body as the client wrote it; a read past the end marks the body short.
class BodyReader {
  public:
    explicit BodyReader(const Bytes& bytes) : bytes_(bytes) {}
    std::uint64_t take(int count) {
        // A short read yields 0 and leaves at_ where it was, so a later, smaller read may still
        // succeed. short_ stays set, however, so the fields count only once whole() has held.
        if (at_ + count > bytes_.size()) {
            short_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        // Each byte is widened to 64 bits before the shift, which reaches 56 for the last byte of
        // an i64.
        for (int i = 0; i < count; ++i) value |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return value;
    }
    std::int8_t i8() { return static_cast<std::int8_t>(take(1)); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(take(4)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::int64_t i64() { return static_cast<std::int64_t>(take(8)); }
    // Every byte read, none missing.
    bool whole() const { return !short_ && at_ == bytes_.size(); }

  private:
    // Only a reference is kept, so the packet's body must outlive the reader.
    const Bytes& bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

// Positions travel as world units times 100.
float units(std::int32_t wire) {
    // For example, 1234 on the wire is 12.34 units.
    return static_cast<float>(wire) / 100.0f;
}

std::uint16_t raw(Logic2CltProtocol id) {
    return static_cast<std::uint16_t>(id);
}

// A battle result: the value that the client skips, the command, its fields.
PacketBody battleResult(S2CBattleCMD cmd) {
    PacketBody body;
    body.u16(0).u8(static_cast<std::uint8_t>(cmd));
    return body;
}

}  // namespace

RoadBattle::RoadBattle(std::int64_t heroId, std::int32_t scene, std::vector<Skill> skills)
    : heroId_(heroId), scene_(scene), skills_(std::move(skills)) {}

void RoadBattle::enter(float heroX, float heroY) {
    std::lock_guard guard(lock_);
    // With both ends equal the way is a single point, so the next move must start within
    // kMaxStride of it.
    hero_ = {{heroX, heroY}, {heroX, heroY}};
}

void RoadBattle::addMonster(const Fighter& monster) {
    std::lock_guard guard(lock_);
    // A known id is ignored, so adding a monster again does not restore the life it has lost. The
    // parameter hides the method of the same name, hence this->.
    if (!this->monster(monster.id)) monsters_.push_back(monster);
}

bool RoadBattle::onRaw(GamePeer& peer, const GamePeer::Packet& packet) {
    using C = Clt2LogicProtocol;
    switch (static_cast<C>(packet.id)) {
        case C::eMoveBegin:
        case C::eMoveEnd:
        case C::eErrorPos:
            onMove(packet);
            return true;
        case C::eBattleCmd:
            onBattle(peer, packet);
            return true;
        default:
            return false;
    }
}

void RoadBattle::onMove(const GamePeer::Packet& packet) {
    using C = Clt2LogicProtocol;
    BodyReader in(packet.body);
    std::lock_guard guard(lock_);
    // This report always lands among the refusals, and hero_ stays as it was.
    if (packet.id == static_cast<std::uint16_t>(C::eErrorPos)) {
        const std::uint32_t scene = in.u32();
        const float x = units(in.i32());
        const float y = units(in.i32());
        refuse("the client found no way on from (" + std::to_string(x) + ", " + std::to_string(y) +
               ") in scene " + std::to_string(scene));
        return;
    }
    const bool begin = packet.id == static_cast<std::uint16_t>(C::eMoveBegin);
    // Braces evaluate their elements from left to right, so x is read before y; the arguments of a
    // plain function call would have no such guarantee.
    const Point from{units(in.i32()), units(in.i32())};
    // A move end carries one point, so the way shrinks to it. A begin is 20 bytes long (four
    // coordinates and the scene), an end 12.
    const Point to = begin ? Point{units(in.i32()), units(in.i32())} : from;
    const std::uint32_t scene = in.u32();
    const std::string what = begin ? "move begin" : "move end";
    if (!in.whole()) return refuse(what + " of " + std::to_string(packet.body.size()) + " bytes");
    if (scene != static_cast<std::uint32_t>(scene_))
        return refuse(what + " in scene " + std::to_string(scene));
    // The hero may have halted anywhere on its last way, so the new start is compared with the
    // nearest point of it. After a way from (0, 0) to (2, 0), a start at (1, 1) is 1 unit from (1,
    // 0) and passes.
    if (!near(from, hero_.closestTo(from), kMaxStride))
        return refuse(what + " from (" + std::to_string(from.x) + ", " + std::to_string(from.y) +
                      ") where the hero is not");
    if (!near(to, from, kMaxStride)) return refuse(what + " with a leap ahead");
    // A refused move never gets here, so the next one is still measured from the last accepted
    // way.
    hero_ = {from, to};
    ++movesAccepted_;
}

void RoadBattle::onBattle(GamePeer& peer, const GamePeer::Packet& packet) {
    BodyReader in(packet.body);
    const std::uint8_t cmd = in.u8();
    const std::uint16_t length = in.u16();
    // The 3 bytes are the command and the length itself. A skill attack has 15 bytes of fields, so
    // its body is 18 bytes long; an empty body reads as length 0 and is refused here.
    if (length + 3u != packet.body.size()) {
        std::lock_guard guard(lock_);
        return refuse("battle command " + std::to_string(cmd) + " claims " +
                      std::to_string(length) + " bytes");
    }
    // A fight state is taken without an answer, a record or a refusal.
    if (cmd == static_cast<std::uint8_t>(C2SBattleCMD::eFightState)) return;
    if (cmd != static_cast<std::uint8_t>(C2SBattleCMD::eSkillAttack)) {
        std::lock_guard guard(lock_);
        return refuse("battle command " + std::to_string(cmd) + " off the road");
    }
    // Each part of the direction is a signed byte in hundredths: 60 and 80 give (0.6, 0.8).
    const float dirX = in.i8() / 100.0f;
    const float dirY = in.i8() / 100.0f;
    Attack attack;
    attack.skill = in.i32();
    attack.step = in.u8();
    attack.target = in.i64();
    // Held through the judging and the strike, so the target's life cannot change in between.
    // sendRaw takes the peer's lock inside this one, so the peer must go on calling its handlers
    // with its own lock released.
    std::lock_guard guard(lock_);
    if (!in.whole()) return refuse("skill attack of " + std::to_string(length) + " bytes");
    if (std::string why = judge(attack, dirX, dirY); !why.empty()) return refuse(std::move(why));
    const Fighter* target = monster(attack.target);
    // judge also passes a swing at nobody and one at a dead monster. Both are recorded as misses
    // and answered with the skill error.
    attack.hit = target && target->hp > 0;
    attacks_.push_back(attack);
    if (attack.hit) {
        strike(peer, attack);
    } else {
        peer.sendRaw(raw(Logic2CltProtocol::eBattleCmd), battleResult(S2CBattleCMD::eSkillError));
    }
}

std::string RoadBattle::judge(const Attack& attack, float dirX, float dirY) const {
    const Skill* used = skill(attack.skill);
    if (!used) return "skill " + std::to_string(attack.skill) + " was never granted";
    if (attack.step < 1 || attack.step > used->steps)
        return "skill " + std::to_string(attack.skill) + " at step " + std::to_string(attack.step);
    // A swing at nobody strikes nobody.
    if (attack.target == 0) return {};
    const Fighter* target = monster(attack.target);
    if (!target)
        return "skill " + std::to_string(attack.skill) + " on " + std::to_string(attack.target) +
               ", which is no monster of the scene";
    // The client learns of a death one round trip late.
    if (target->hp <= 0) return {};
    // The hero's exact place on its way is unknown, so the point nearest the target counts, which
    // favours the client.
    const Point hero = hero_.closestTo({target->x, target->y});
    const float wayX = target->x - hero.x;
    const float wayY = target->y - hero.y;
    const float length = std::hypot(wayX, wayY);
    // The distance runs to the target's centre, so its volume extends the reach: reach 3, volume
    // 0.5 and the slack of 0.5 allow 4 units.
    if (length > used->reach + target->volume + kReachSlack)
        return "skill " + std::to_string(attack.skill) + " from " + std::to_string(length) +
               " units away";
    // For a direction of length 1 this is the cosine of the angle to the target, and 0.95 allows
    // about 18 degrees. The way (3, 4) with the direction (0.6, 0.8) gives (1.8 + 3.2) / 5 = 1. At
    // length 0 there is no way to compare with, and the division is skipped.
    if (length > 0 && (dirX * wayX + dirY * wayY) / length < kMinAim)
        return "skill " + std::to_string(attack.skill) + " aimed away from its target";
    return {};
}

void RoadBattle::strike(GamePeer& peer, const Attack& attack) {
    // Neither lookup is tested here: the caller has found the target alive, and judge has found
    // the skill.
    Fighter& target = *monster(attack.target);
    // Capped at the life left, so hp ends at exactly 0 and the reported damage is what was really
    // lost: 50 against 30 reports 30.
    const std::int32_t damage = std::min(skill(attack.skill)->damage, target.hp);
    target.hp -= damage;
    using B = S2CBattleCMD;
    peer.sendRaw(raw(Logic2CltProtocol::eBattleCmd), battleResult(B::eStruck)
                                                         .i64(target.id)
                                                         .i64(heroId_)
                                                         .i32(target.hp)
                                                         .i32(target.maxHp)
                                                         .i32(damage)
                                                         .u8(0)
                                                         .u8(0)
                                                         .u8(0));
    if (target.hp > 0) return;
    peer.sendRaw(raw(Logic2CltProtocol::eBattleCmd),
                 battleResult(B::eDie).i64(target.id).i64(heroId_));
    // Only the client is told to remove the actor. The monster stays in monsters_ with no life, so
    // a late attack on it counts as a miss and not as an unknown target.
    peer.sendRaw(raw(Logic2CltProtocol::eDestroyActor), PacketBody().i64(target.id));
}

void RoadBattle::refuse(std::string why) {
    refusals_.push_back(std::move(why));
}

RoadBattle::Point RoadBattle::Walk::closestTo(Point p) const {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float squared = dx * dx + dy * dy;
    if (squared == 0) return from;
    // Projects p onto the way as a fraction of it, clamped so that the result stays between the
    // ends. On the way from (0, 0) to (2, 0), the point (3, 1) gives 6 / 4 = 1.5, clamped to 1,
    // hence (2, 0). The test above keeps a way without length from dividing by zero.
    const float t = std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / squared, 0.0f, 1.0f);
    return {from.x + t * dx, from.y + t * dy};
}

bool RoadBattle::near(Point a, Point b, float range) const {
    return std::hypot(a.x - b.x, a.y - b.y) <= range;
}

const RoadBattle::Skill* RoadBattle::skill(std::int32_t id) const {
    for (const Skill& granted : skills_)
        if (granted.id == id) return &granted;
    return nullptr;
}

RoadBattle::Fighter* RoadBattle::monster(std::int64_t id) {
    // as_const selects the const overload; without it this method would call itself.
    return const_cast<Fighter*>(std::as_const(*this).monster(id));
}

const RoadBattle::Fighter* RoadBattle::monster(std::int64_t id) const {
    // The pointer returned is good only until monsters_ grows, so it must not be kept beyond the
    // lock.
    for (const Fighter& fighter : monsters_)
        if (fighter.id == id) return &fighter;
    return nullptr;
}

bool RoadBattle::alive(std::int64_t id) const {
    std::lock_guard guard(lock_);
    const Fighter* fighter = monster(id);
    return fighter && fighter->hp > 0;
}

std::int32_t RoadBattle::hp(std::int64_t id) const {
    std::lock_guard guard(lock_);
    const Fighter* fighter = monster(id);
    // An unknown id reads as 0, the same as a dead monster.
    return fighter ? fighter->hp : 0;
}

int RoadBattle::movesAccepted() const {
    std::lock_guard guard(lock_);
    return movesAccepted_;
}

std::vector<RoadBattle::Attack> RoadBattle::attacks() const {
    // The caller gets a copy made under the lock and can go through it while the fight goes on.
    std::lock_guard guard(lock_);
    return attacks_;
}

std::vector<std::string> RoadBattle::refusals() const {
    std::lock_guard guard(lock_);
    return refusals_;
}

}  // namespace peers
