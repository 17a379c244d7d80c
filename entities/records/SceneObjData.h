#pragma once

#include <cstdint>

#include "entities/records/ActorSceneObjType.h"
#include "entities/records/QOR_CharData.h"

// A scene object the server describes: a gate, a drop, a collect point, a city box or a
// bonfire. Scene objects have no ground shadow.
class SceneObjData : public QOR_CharData {
  public:
    static constexpr std::uint32_t kTeamMayPick = 8;
    static constexpr std::uint32_t kAutoPickUp = 16;

    SceneObjData();

    bool isAutoPickUp() const { return (ownerFlag & kAutoPickUp) != 0; }
    // Whether the hero may take this drop now.
    bool canPickup() const;

    ActorSceneObjType subType = ActorSceneObjType::eGate;
    std::int32_t amount = 1;
    // Game time at which the owner's protection ends; 0 for none.
    float protectTime = 0;
    std::uint32_t ownerFlag = 0;
    std::int64_t ownerCharId = 0;
    float gateTargetPx = 0;
    float gateTargetPy = 0;

  private:
    bool isTeamMateOfHero() const;
};
