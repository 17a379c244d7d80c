#pragma once

#include <cstdint>

#include "combat/effects/QOR_PlayerEffectData.h"
#include "entities/core/RideState.h"
#include "entities/player/OtherBase.h"

// A hanger: a worn part hung on a bone of its owner, placed by its row for the riding state.
class QOR_PlayerEffect : public OtherBase {
  public:
    static constexpr std::int32_t LUOMO_EFFECT = 1;
    static constexpr std::int32_t SWORD_EFFECT = 2;
    static constexpr std::int32_t BOSS_EFFECT = 3;
    static constexpr std::int32_t NPC_EFFECT = 4;
    static constexpr std::int32_t TINAGANG_EFFECT = 5;

    QOR_PlayerEffect(QOR_PlayerEffectData data, engine::Transform* owner);

    std::string getFilePath() const override;
    std::string getModelName() const override;
    void loadModelComplete(LoadRequest& lr, const std::any& param) override;
    // Kept until the model is there, then applied.
    void updateState(RideState rideState);

    QOR_PlayerEffectData& data() { return _data; }
    const QOR_PlayerEffectData& data() const { return _data; }
    RideState state() const { return _state; }

  private:
    QOR_PlayerEffectData _data;
    RideState _state = RideState::None;
};
