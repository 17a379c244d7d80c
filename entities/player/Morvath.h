/*
 * Declares a worn part that leaves loading and disposal to OtherBase and only supplies the file
 * and model name from a shared record.
 */
#pragma once

#include <memory>
#include <string>

#include "entities/player/OtherBase.h"

class MorvathData;
class QOR_AnimatorControl;

// A worn model hung on the body itself.
class Morvath : public OtherBase {
  public:
    static constexpr const char* kCategory = "roles/morvath";

    Morvath(std::shared_ptr<MorvathData> morvathData, engine::Transform* owner,
            QOR_AnimatorControl* ac);

    std::string getFilePath() const override;
    std::string getModelName() const override;
    std::string wingPoint() const { return "root"; }

    QOR_AnimatorControl* _ac;
    // May be null; both name getters then use an empty string.
    std::shared_ptr<MorvathData> _morvathData;
};
