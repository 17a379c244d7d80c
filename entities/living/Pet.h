#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Vector2.h"
#include "entities/living/Follower.h"
#include "entities/records/S2CUpdateDescCmd.h"

class PetData;

// A follower that walks after its master in straight lines: it starts following beyond rang2,
// keeps following until within rang1, runs at double speed while far behind, teleports next to
// its master beyond 10 units, strolls after a pause of 2.5 to 5 s and stands still while it
// attacks. Speeds are whole hundredths of a world unit per frame.
class Pet : public Follower {
  public:
    static constexpr std::int32_t BASE_SPEED = 7;
    static constexpr std::int32_t kFastFactor = 14;
    static constexpr float TeleportingDis = 10;
    static constexpr float kSpotSpread = 50;
    static constexpr float kStrollEnd = 10;
    static constexpr float kPauseMin = 2.5f;
    static constexpr float kPauseMax = 5;

    Pet(float rang1, float rang2);

    void frameScript() override;
    void initData(std::shared_ptr<ThingData> value) override;
    void attack(const std::shared_ptr<QOR_AttackVO>& vo) override;

    // The speed for a distance to the master, switching between the normal and the fast speed
    // with a margin so that it does not flicker.
    virtual std::int32_t getSpeed(float dis);
    // The distance to the master beyond which the pet follows.
    float getRunDis() const { return curState == 1 ? rang1 : rang2; }
    // One frame's step towards the point; the speed follows the distance to the master.
    void moveToPoint(float dis, engine::Vector2 point);
    void setStandState(bool value);
    PetData* petData() const;
    // A display update of the live follower: the flying disc or the back ornament.
    void UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId);

    // Game time at which the running attack ends; -1 for none.
    double _attackEndTime = -1;
    bool _standState = false;
    // Game time after which a standing pet strolls.
    double _standStateTime = 0;
    std::int32_t accSpeed = 0;
    std::int32_t curSpeed = 6;
    // 0 standing, 1 moving.
    std::int32_t curState = 0;
    std::int32_t norSpeed = 0;
    float rang1;
    float rang12;
    float rang2;
    float rang22;

  private:
    // A random spot around the master, at most maxRadius away.
    engine::Vector2 spotAround(engine::Vector2 center, float maxRadius) const;
    void followStep();
};
