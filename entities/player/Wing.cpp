/*
 * Puts a wing or back ornament on its owner and connects it to the owner's animation control. The
 * type in the wing record picks both the effect folder and the model category. Once the model has
 * loaded it is handed to the control, and dispose takes it back.
 */
#include "entities/player/Wing.h"

#include "engine/scene/GameObject.h"
#include "entities/core/QOR_AnimatorControl.h"
#include "entities/records/QOR_WingData.h"
#include "resources/UrlManager.h"

Wing::Wing(std::shared_ptr<QOR_WingData> wingData, engine::Transform* owner,
           QOR_AnimatorControl* ac)
    : OtherBase(owner), _ac(ac), _wingData(std::move(wingData)) {
    // Without a record floderPath keeps the base part's value, and the name and path getters
    // return empty strings.
    if (!_wingData) return;
    const S2CUpdateDescCmd type = _wingData->wingType();
    if (type == S2CUpdateDescCmd::Wing) floderPath = "effects/wingEffect";
    if (type == S2CUpdateDescCmd::BeiShi) floderPath = "effects/beishiEffect";
}

std::optional<std::string> Wing::category() const {
    if (!_wingData) return std::nullopt;
    if (_wingData->wingType() == S2CUpdateDescCmd::Wing) return "roles/wing";
    if (_wingData->wingType() == S2CUpdateDescCmd::BeiShi) return "roles/heroback";
    return std::nullopt;
}

std::optional<std::string> Wing::wingPoint() const {
    return _wingData ? _wingData->getWingPoint(1) : std::nullopt;
}

std::string Wing::getModelName() const {
    return _wingData ? _wingData->srcId().value_or("") : "";
}

std::string Wing::getFilePath() const {
    if (!_wingData) return {};
    return UrlManager::ModelPath(_wingData->filePath().value_or(""), category().value_or(""));
}

void Wing::loadModelComplete(LoadRequest& lr, const std::any& param) {
    OtherBase::loadModelComplete(lr, param);
    // Read after the base completion; with no model in _go the control is left as it was.
    engine::GameObject* model = _go.get();
    if (model && _ac) _ac->SetWing(model);
}

void Wing::dispose() {
    if (_ac) _ac->removeWing();
    OtherBase::dispose();
}
