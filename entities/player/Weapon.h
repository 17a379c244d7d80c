#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "entities/player/OtherBase.h"

class QOR_IPlayerEqu;

// A weapon in the hand; id 0 (and every weapon made from a hanger record) shows the default
// weapon of the gender.
class Weapon : public OtherBase {
  public:
    Weapon(std::int32_t weaponId, engine::Transform* owner, std::int32_t gender);
    Weapon(std::shared_ptr<QOR_IPlayerEqu> weaponData, engine::Transform* owner,
           std::int32_t gender);

    std::string getFilePath() const override;
    std::string getModelName() const override;

    std::shared_ptr<QOR_IPlayerEqu> _weaponData;
    std::int32_t gender;
    std::int32_t _weaponId = 0;
};
