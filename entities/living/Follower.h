#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "entities/living/AnimalPlayer.h"

class IFollower;
class PetMount;
class UserPlayer;
class Weapon;
class Wing;

// A living entity that belongs to a player, its master, and keeps near it. It may ride a
// flying disc and wear a weapon and a back ornament, rebuilt whenever its body loads and when a
// display update arrives.
class Follower : public AnimalPlayer {
  public:
    // Worn parts of followers are made for this gender.
    static constexpr std::int32_t kGender = 1;
    // The role system whose level table places a follower's weapon.
    static constexpr std::int32_t kWeaponSystem = 6;
    static constexpr const char* kSeatBone = "mount_point001";

    ~Follower() override;

    void dispose() override;
    void doSetAlpha(bool isAlpha) override;
    void doWhileHideShield() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;

    // The entity the follower keeps near: its master while that is a player character.
    virtual std::shared_ptr<ThingPlayer> getFollowTarget();
    virtual void updateMount();
    void updateWeapon();
    void updateWing();
    void clearMount();
    void clearWeapon();
    void clearWing();
    void onMountInit();
    void onWeaponInit();
    void onWingInit();
    void rideMount();

    // The record as a follower record, or null.
    IFollower* follower() const;
    // The master in the registry when it is a player character.
    std::shared_ptr<UserPlayer> master() const;

    std::int32_t curMount = 0;
    // The last weapon shape shown.
    std::int32_t curWeapon = 0;
    std::int32_t curWing = 0;
    std::shared_ptr<PetMount> petMount;
    std::shared_ptr<Weapon> weapon;
    std::shared_ptr<Wing> wing;

  private:
    void clearParts();
};
