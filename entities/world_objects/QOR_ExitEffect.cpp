/*
 * Turns a portal into a trigger: each check event compares the hero's position with the exit and
 * either asks for the scene change or tells the scripts that the level does not allow it. Three
 * flags carry the state from one check to the next, so a hero who appears on the exit is not sent
 * off at once and a refusal is reported once per stay. The listener lives from construction until
 * dispose or destruction.
 */
#include "entities/world_objects/QOR_ExitEffect.h"

#include <cstdint>

#include "combat/HookControl.h"
#include "combat/effects/QOR_EffectUitl.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/records/RoleData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "world/QOR_ExitData.h"

namespace {

constexpr const char* kCheckEvent = "CheckEixt";
constexpr int kNameFontSize = 26;

}  // namespace

QOR_ExitEffect::QOR_ExitEffect()
    : checkListener_(MsgUtil::funcDelegate::bind(this, &QOR_ExitEffect::onCheckRolePlayerPos)) {
    MsgUtil::addEventListener(kCheckEvent, checkListener_);
}

QOR_ExitEffect::~QOR_ExitEffect() {
    MsgUtil::removeEventListener(kCheckEvent, checkListener_);
}

QOR_ExitData* QOR_ExitEffect::exitData() const {
    return dynamic_cast<QOR_ExitData*>(_data.get());
}

bool QOR_ExitEffect::isInExitArea() const {
    const RolePlayer* hero = HookControl::player();
    const std::shared_ptr<RoleData>& record = PlayerData::getInstance().data();
    if (!hero || !record || !_data) return false;
    const std::int32_t action = hero->curAction();
    // The hero triggers the exit only in actions 0 and 1; in others the check counts as outside.
    if (action != 0 && action != 1) return false;
    const float dx = _data->px - record->px;
    const float dy = _data->py - record->py;
    // Compares squares and so needs no root: offsets 3 and 4 give 25. A hero exactly on the edge
    // is inside.
    return dx * dx + dy * dy <= SQR_TRIGGER_RANGE;
}

void QOR_ExitEffect::onCheckRolePlayerPos(const std::any&) {
    const bool in = isInExitArea();
    // The first check only records where the hero started and never triggers.
    if (firstCheck) {
        firstCheck = false;
        bornInArea = in;
        return;
    }
    // A hero who started inside has to be seen outside once before the exit works.
    if (bornInArea) {
        if (!in) bornInArea = false;
        return;
    }
    if (!in) {
        InAreaNotChange = false;
        return;
    }
    // Set after a refusal and cleared on leaving, so the scripts are not told again at each check.
    if (InAreaNotChange) return;
    QOR_ExitData* exit = exitData();
    if (exit && exit->IsLevelCanGotoScene()) {
        doTrance();
        return;
    }
    InAreaNotChange = true;
    MsgUtil::dispatchToLua({engine::Value("ON_BOSSWAR_AW_LEVELCANNOTGOSCENE")});
}

void QOR_ExitEffect::doTrance() {
    engine::Log::info("请求切换场景");
    PlayerData& player = PlayerData::getInstance();
    // Saved before the stop notification goes out, so its handlers cannot change what is
    // remembered.
    player.isHookBeforTrans = GlobalVar::hooking;
    AppFacade::getInstance().sendNotification("PLAYER_STOP", std::int32_t{1});
    player.changeSceneTime = static_cast<float>(engine::Time::time());
    QOR_ExitData* exit = exitData();
    RolePlayer* hero = HookControl::player();
    // The exit's target is scaled by 100 for the request: 12 becomes 1200.
    if (exit && hero) hero->reqGotoScene(exit->sceneId, exit->targetX * 100, exit->targetY * 100);
}

void QOR_ExitEffect::initName() {
    // The base class goes first, so that a container or label it sets up gets the offset and font
    // size below.
    ThingPlayer::initName();
    if (engine::GameObject* head = headContainer.get())
        head->transform()->setLocalPosition({0, 1.8f, 0});
    if (engine::Text* label = titleText.get()) label->setFontSize(kNameFontSize);
    refreshName();
}

void QOR_ExitEffect::loadBodyComplete(LoadRequest& request, const std::any&) {
    BundleLoadParam* bundle = borrowLoadedBundle(request);
    if (!bundle || !_data) return;
    engine::GameObject* portal = bundle->getSceneObject(_data->srcCid().value_or(""), -1);
    if (!portal) return;
    _avatar = portal;
    portal->setActive(showEffect);
    engine::Transform* body = portal->transform();
    body->setLocalScale({1, 1, 1});
    body->setEulerAngles({0, 110, 180});
    // Angles and position are given in world terms, hence before the portal is put under the root.
    body->setPosition({_data->px, -0.5f, _data->py});
    QOR_EffectUitl::resetShader(body, 1);
    if (engine::GameObject* parent = root.get()) body->setParent(parent->transform(), true);
    initName();
}

void QOR_ExitEffect::dispose() {
    if (engine::GameObject* portal = _avatar.get()) engine::Object::destroy(portal);
    _avatar = nullptr;
    ThingPlayer::dispose();
    // The destructor removes the listener too; doing it here stops the checks as soon as the exit
    // is disposed.
    MsgUtil::removeEventListener(kCheckEvent, checkListener_);
}
