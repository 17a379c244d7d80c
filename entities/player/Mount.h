#pragma once

#include <cstdint>
#include <string>

#include "entities/core/RideState.h"
#include "entities/player/OtherBase.h"

class QOR_AnimatorControl;
namespace engine {
class BoxCollider;
}  // namespace engine

// A ride under a player: a mount, a seat or a flying sword, chosen by its ride id. The model
// drives its own state machine beside the rider's.
class Mount : public OtherBase {
  public:
    // In the "hk" edition these mounts are drawn smaller and their riders larger.
    static constexpr std::int32_t kFirstScaledMount = 1109;
    static constexpr std::int32_t kLastScaledMount = 1115;
    static constexpr float kScaledMountSize = 0.8f;
    static constexpr std::int32_t kDefaultSeatId = 4000;

    // The animation control must outlive the part: its owner disposes the part before the body
    // that holds the control is replaced.
    Mount(std::int32_t mountId, engine::Transform* owner, QOR_AnimatorControl* ac,
          std::int32_t gender);

    std::string getFilePath() const override;
    std::string getModelName() const override;
    // An unchanged ride id keeps its model and only tells the owner again.
    void init() override;
    void loadModelComplete(LoadRequest& lr, const std::any& param) override;
    virtual RideState GetRideState() const;
    virtual void initMountsCollider() {}

    void Hide();
    // Whether the "hk" edition scales this ride id.
    static bool isScaledInEdition(std::int32_t rideId);

    QOR_AnimatorControl* _ac;
    std::int32_t gender;
    engine::BoxCollider* mCollider = nullptr;
    std::int32_t mountsId;
    std::int32_t curMountsId = -1;

  protected:
    // The folder and model of a player's ride.
    std::string rideFolder() const;
    std::string rideModel() const;
};
