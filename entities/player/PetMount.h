#pragma once

#include <cstdint>
#include <string>

#include "entities/player/Mount.h"
#include "entities/records/S2CUpdateDescCmd.h"

// A follower's ride; only the flying disc has a model.
class PetMount : public Mount {
  public:
    PetMount(std::int32_t mountId, engine::Transform* owner, QOR_AnimatorControl* ac,
             S2CUpdateDescCmd type, std::int32_t gender);

    std::string getFilePath() const override;
    std::string getModelName() const override;

    S2CUpdateDescCmd mountType;
};
