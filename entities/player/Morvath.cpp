/*
 * Supplies OtherBase with the model name and path of a worn model, read from its MorvathData; a
 * null record or unset name gives an empty string, for which OtherBase::init loads nothing.
 */
#include "entities/player/Morvath.h"

#include "entities/records/MorvathData.h"
#include "resources/UrlManager.h"

Morvath::Morvath(std::shared_ptr<MorvathData> morvathData, engine::Transform* owner,
                 QOR_AnimatorControl* ac)
    : OtherBase(owner), _ac(ac), _morvathData(std::move(morvathData)) {
    floderPath = "morvath/effects";
}

std::string Morvath::getModelName() const {
    return _morvathData ? _morvathData->srcId().value_or("") : "";
}

std::string Morvath::getFilePath() const {
    const std::string file = _morvathData ? _morvathData->filePath().value_or("") : "";
    return UrlManager::ModelPath(file, kCategory);
}
