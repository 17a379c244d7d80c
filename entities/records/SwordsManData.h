/*
 * Meets the follower interface with three stored values and fixed answers for the rest, so code
 * that works through IFollower can treat this record like a fuller one. The setters for shapes and
 * state accept a value and drop it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "entities/records/AnData.h"
#include "entities/records/IFollower.h"

// A follower record made by the scripts: only the type, the master and the ride kind are kept.
class SwordsManData : public AnData, public IFollower {
  public:
    SwordsManData();

    std::int32_t followType() override { return _followType; }
    void followType(std::int32_t value) override { _followType = value; }
    std::int64_t master_id() override { return _master_id; }
    void master_id(std::int64_t value) override { _master_id = value; }
    std::int32_t mountType() override { return _mountType; }
    void mountType(std::int32_t value) override { _mountType = value; }
    std::int32_t mount_shape() override { return 0; }
    void mount_shape(std::int32_t) override {}
    std::int32_t mountsData() override { return 0; }
    // One override serves both bases, so the state reads 0 through either of them and the
    // inherited _state is not consulted; such a follower does not report the riding state 2.
    std::int32_t state() override { return 0; }
    void state(std::int32_t) override {}
    std::int32_t weapon_shape() override { return 0; }
    void weapon_shape(std::int32_t) override {}
    // Weapon and wing are null here, so a caller has to test the pointer before using it.
    std::shared_ptr<RoleSysData> weaponData() override { return nullptr; }
    std::shared_ptr<QOR_WingData> wingData() override { return nullptr; }
    std::int32_t wing_shape() const { return 0; }
    void wing_shape(std::int32_t) {}

  private:
    std::int32_t _followType = 0;
    std::int64_t _master_id = 0;
    std::int32_t _mountType = 0;
};
