#pragma once

#include <memory>
#include <optional>
#include <string>

#include "entities/player/OtherBase.h"

class QOR_AnimatorControl;
class QOR_WingData;

// A wing (type 12) or back ornament (type 43) on a player's back, flapping with its own state
// machine.
class Wing : public OtherBase {
  public:
    // The animation control must outlive the part (see Mount).
    Wing(std::shared_ptr<QOR_WingData> wingData, engine::Transform* owner, QOR_AnimatorControl* ac);

    void dispose() override;
    std::string getFilePath() const override;
    std::string getModelName() const override;
    void loadModelComplete(LoadRequest& lr, const std::any& param) override;

    // "roles/wing", "roles/heroback", or none for another type.
    std::optional<std::string> category() const;
    std::optional<std::string> wingPoint() const;

    QOR_AnimatorControl* _ac;
    std::shared_ptr<QOR_WingData> _wingData;
};
