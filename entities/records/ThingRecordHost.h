#pragma once

#include <cstdint>
#include <memory>

class AnData;
class RoleData;
class ThingData;

// What the records need of the entity registry and the local player's settings, which live
// above them. The registry installs itself; without a host the records see no entities and no
// hero.
class ThingRecordHost {
  public:
    virtual ~ThingRecordHost() = default;

    // The record of the registered entity with that id, or null.
    virtual std::shared_ptr<ThingData> recordOf(std::int64_t roleId) = 0;
    // The local hero's record, or null before it exists.
    virtual RoleData* hero() = 0;
    // The entity steps after a record's HP was stored.
    virtual void onHpChanged(AnData& data) = 0;
    // Every entity refreshes its head name.
    virtual void resetAllName() = 0;

    static ThingRecordHost* current() { return current_.get(); }
    // An empty pointer uninstalls.
    static void install(std::shared_ptr<ThingRecordHost> host) { current_ = std::move(host); }

  private:
    static inline std::shared_ptr<ThingRecordHost> current_;
};
