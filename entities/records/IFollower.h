/*
 * Lets callers read and change a follower's master, type, state and the shapes of its mount and
 * weapon without knowing the record class. The mount, weapon and wing data can only be read.
 */
#pragma once

#include <cstdint>
#include <memory>

// Forward declarations are enough, as these types appear only inside shared_ptr.
class QOR_WingData;
class RoleSysData;

// The record of an entity that follows a master player.
class IFollower {
  public:
    // Deleting through an IFollower pointer must run the implementing record's destructor.
    virtual ~IFollower() = default;
    virtual std::int32_t followType() = 0;
    virtual void followType(std::int32_t value) = 0;
    virtual std::int64_t master_id() = 0;
    virtual void master_id(std::int64_t value) = 0;
    virtual std::int32_t mount_shape() = 0;
    virtual void mount_shape(std::int32_t value) = 0;
    virtual std::int32_t mountsData() = 0;
    virtual std::int32_t state() = 0;
    virtual void state(std::int32_t value) = 0;
    virtual std::int32_t weapon_shape() = 0;
    virtual void weapon_shape(std::int32_t value) = 0;
    virtual std::int32_t mountType() = 0;
    virtual void mountType(std::int32_t value) = 0;
    virtual std::shared_ptr<RoleSysData> weaponData() = 0;
    virtual std::shared_ptr<QOR_WingData> wingData() = 0;
};
