#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class ThingPlayer;

// The live entities by roleId.
class ThingMap {
  public:
    using Entity = std::shared_ptr<ThingPlayer>;

    // An entity already under the same id is disposed and replaced.
    void add(const Entity& thing);
    Entity get(std::int64_t id) const;
    void remove(const ThingPlayer& thing);
    std::int32_t length() const { return _length; }
    // Every player, and the other entities whose id leaves each_index when divided by 13 (with
    // the id's sign), so that callers can spread work over 13 calls. Runs over a snapshot.
    void eachValue(const std::function<void(ThingPlayer&)>& callback,
                   std::int32_t each_index) const;

    std::unordered_map<std::int64_t, Entity> thingDic;

  private:
    std::int32_t _length = 0;
};
