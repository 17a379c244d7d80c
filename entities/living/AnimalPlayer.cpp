#include "entities/living/AnimalPlayer.h"

#include <algorithm>
#include <utility>

#include "combat/effects/QOR_PlayerEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"

AnimalPlayer::~AnimalPlayer() = default;

std::shared_ptr<AnData> AnimalPlayer::anData() const {
    return std::dynamic_pointer_cast<AnData>(data());
}

void AnimalPlayer::walking(std::vector<engine::Vector2> path) {
    walkPath = std::move(path);
    stoppedByServer = false;
}

void AnimalPlayer::stopMove(bool /*isNow*/, bool remote) {
    walkPath.clear();
    stoppedByServer = remote;
}

void AnimalPlayer::resetCamp(std::int32_t camp) {
    if (data()) data()->camp_id(camp);
}

void AnimalPlayer::showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                                 std::int64_t /*attacker*/) {
    skillBanner = wn ? std::move(wn) : std::move(wa);
}

void AnimalPlayer::clearRes(bool hide) {
    clearEffectList();
    ThingPlayer::clearRes(hide);
}

void AnimalPlayer::dispose() {
    clearEffectList();
    ThingPlayer::dispose();
}

void AnimalPlayer::doWhileHideShield() {
    clearEffectList();
    ThingPlayer::doWhileHideShield();
}

void AnimalPlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    ThingPlayer::loadBodyComplete(request, param);
    auto* record = dynamic_cast<AnData*>(_data.get());
    if (record && record->kind == AnKind::MONSTER && record->life_num() > 0)
        addHangerEffect(QOR_PlayerEffect::BOSS_EFFECT, std::string(kBossHanger));
    // A request replayed without a body would queue itself again.
    auto cached = std::move(chacheHangerList);
    chacheHangerList.clear();
    for (auto& [type, str] : cached) addHangerEffect(type, str);
}

void AnimalPlayer::addHangerEffect(std::int32_t type, const std::optional<std::string>& str) {
    engine::GameObject* body = _avatar.get();
    if (getRideState() == RideState::Swim || !body) {
        if (str) chacheHangerList.emplace_back(type, *str);
        return;
    }
    removeEffect(type);
    if (!str) return;
    QOR_PlayerEffectData data(*str);
    data.type = type;
    auto hanger = std::make_shared<QOR_PlayerEffect>(std::move(data), body->transform());
    hanger->init();
    effectList.push_back(std::move(hanger));
    updateEffectPos();
}

void AnimalPlayer::removeEffect(std::int32_t type) {
    std::erase_if(effectList, [type](const std::shared_ptr<QOR_PlayerEffect>& hanger) {
        if (hanger->data().type != type) return false;
        hanger->dispose();
        return true;
    });
}

void AnimalPlayer::updateEffectPos() {
    for (const auto& hanger : effectList) hanger->updateState(getRideState());
}

void AnimalPlayer::clearEffectList() {
    // Taken first: a hanger's dispose must not see the list it is being removed from.
    auto hangers = std::move(effectList);
    effectList.clear();
    for (const auto& hanger : hangers) hanger->dispose();
}

void AnimalPlayer::showHideEffect(std::int32_t effectType, bool value) {
    for (const auto& hanger : effectList) {
        if (hanger->data().type != effectType) continue;
        engine::GameObject* model = hanger->sceneObject();
        if (!model) {
            removeEffect(effectType);
            return;
        }
        model->setActive(value);
    }
}
