/*
 * Carries one scene entity from its record to its teardown. initData stores the record, builds the
 * root and places it; the frame script then asks checkLoadRes whether the body is allowed and in
 * view, and loadBody requests the bundle. On completion the body is borrowed, hung under the root
 * and given its scale, height, facing and tint. loadState gates this path: a body is requested
 * only at 0, and doWhileHideShield sets it back to 0 so that the body can come again. clearRes
 * hands back the bundle and cancels the request, and dispose runs it before the root is destroyed.
 */
#include "entities/core/Thing.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/AttachedEffect.h"
#include "entities/core/ThingUtil.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/IFollower.h"
#include "entities/records/RoleData.h"
#include "entities/records/UsData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/QOR_SceneRange.h"
#include "world/Rounding.h"

namespace {

constexpr std::int32_t kFactionBit = 1;
constexpr std::int32_t kHideParticlesBit = 2;
constexpr std::int32_t kMonsterBit = 3;
constexpr std::int32_t kSmallOrnamentsBit = 10;
constexpr std::int32_t kXianwaBit = 12;
constexpr std::int32_t kXianwaFollowType = 7;

// Spreads the release of unused body bundles over 30 to 59 s.
float bodyKeepTime() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<float>(std::uniform_int_distribution<int>(30, 59)(generator));
}

// bit is a position counted from 0, not a mask: 10 is binary 1010, so gridBit(10, 3) is true and
// gridBit(10, 2) is false.
bool gridBit(std::int32_t value, std::int32_t bit) {
    return (value & (1 << bit)) != 0;
}

engine::Transform* transformOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* go = object.get();
    return go ? go->transform() : nullptr;
}

// The cap on shown players: a player already listed stays shown, a new one joins while there
// is room.
bool hiddenByShownCap(const ThingData& record) {
    PlayerData& settings = PlayerData::getInstance();
    auto& shown = settings.showingList;
    const bool listed = std::find(shown.begin(), shown.end(), record.roleId) != shown.end();
    // With a limit of 20 and 20 ids listed, a listed player gives false and an unlisted one true.
    // Below the limit the call itself takes a slot for a new player, so asking has an effect.
    if (static_cast<std::int32_t>(shown.size()) >= settings.limitPlayer()) return !listed;
    if (record.kind == AnKind::PLAYER && !listed) shown.push_back(record.roleId);
    return false;
}

bool sameFaction(UsData& record) {
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    if (!hero) return false;
    // Both sides need a faction first; otherwise two players without one could match on equal
    // index values.
    return hero->factionVo.hasFaction() && record.factionVo.hasFaction() &&
           hero->factionVo.index == record.factionVo.index;
}

}  // namespace

Thing::Thing() {
    // Kept in a field because stop() hands the same delegate back to the timer to remove it.
    frameCallback_ = engine::Delegate<void()>::bind(this, &Thing::runFrameScript);
    play();
}

Thing::~Thing() {
    // Inside a destructor the virtual call reaches Thing's own version only, so a subclass with
    // its own teardown has to run it from its own destructor.
    dispose();
}

void Thing::play() {
    QOR_FrameTimerManager::getInstance("default")->add("frameScript", 1, 0, frameCallback_, {}, -1);
}

void Thing::stop() {
    QOR_FrameTimerManager::getInstance("default")->remove(frameCallback_);
}

void Thing::runFrameScript() {
    // lock() gives null when no shared_ptr owns the entity; the script then still runs, but
    // nothing is held.
    const std::shared_ptr<Thing> keep = weak_from_this().lock();
    frameScript();
}

void Thing::frameScript() {
    if (flashEndTime != -1 && flashEndTime <= engine::Time::realtimeSinceStartup()) endFlash();
    if (_data) checkLoadRes();
    if (rotTime > 0 && root && _avatar) {
        rotTime = std::max(0.0f, rotTime - static_cast<float>(engine::Time::deltaTime()));
        // In a turn started by faceDir, rotTime falls from 0.2 to 0, so t climbs from 0 to 1: with
        // 0.1 s left it is 0.5. The 5 is 1 / kTurnSeconds, and the two must change together.
        const float t = 1 - 5 * rotTime;
        // realDir is the angle at which the turn began and curRot the angle shown now; starting
        // from realDir keeps the turn at an even speed.
        curRot = clerp(realDir, static_cast<float>(_currDir), t);
        applyRotation(curRot);
        onfaceDirUpdated();
    }
}

void Thing::endFlash() {
    // Cleared before the body is looked up, so the flash counts as over even if the body has gone.
    flashEndTime = -1;
    if (engine::Transform* body = transformOf(_avatar)) {
        QOR_EffectUitl::setShader(body, shaderDic, nullptr, 1, &Thing::onSetShaderBackParam);
    }
}

void Thing::initData(std::shared_ptr<ThingData> value) {
    _data = std::move(value);
    if (!_data) return;
    // The root has to exist first: setDir returns without one, and setPosPoint would have nothing
    // to move.
    createRoot();
    if (root) {
        _currDir = _data->dir;
        setDir(_data->dir);
    }
    setPosPoint(_data->px, _data->py);
}

void Thing::createRoot() {
    // A parent set beforehand wins over the shared "Thing" container. With neither, the root stays
    // unparented and keeps its own layer.
    engine::GameObject* parentObject =
        _parent ? _parent.get() : QOR_ContainerUtil::getConainer("Thing");
    engine::GameObject* go = engine::GameObject::create("gameObject");
    if (parentObject) {
        go->transform()->setParent(parentObject->transform(), false);
        go->setLayer(parentObject->layer());
    }
    go->transform()->setLocalPosition({0, 0, 0});
    go->transform()->setLocalScale({1, 1, 1});
    // Picking reads the entity's id back from this name.
    go->setName(_data ? std::to_string(_data->roleId) : "0");
    root = go;
}

bool Thing::isHeroEntity() const {
    return dynamic_cast<const RolePlayer*>(this) != nullptr;
}

// Decides by kind: followers and monsters each follow one switch, players are judged by their own
// record and pets by their master's, and kinds not named here stay visible. It is not a pure
// query, since it can take a slot in the shown list or remove the entity.
bool Thing::checkIsShield() {
    if (!_data) return false;
    if (_data->isCollect()) return false;
    const std::int32_t kind = _data->kind;
    if (kind == AnKind::FOLLOWER) return GlobalVar::defaultHideSmallTing;
    PlayerData& settings = PlayerData::getInstance();
    if (kind == AnKind::MONSTER) return settings.getSettingState(kMonsterBit);
    if (kind != AnKind::PLAYER && kind != AnKind::PET) return false;

    UsData* record = nullptr;
    if (kind == AnKind::PET) {
        auto* follower = dynamic_cast<IFollower*>(_data.get());
        if (!follower) return true;
        auto master = ThingUtil::instance().getThingById(follower->master_id());
        auto* masterPlayer = dynamic_cast<UserPlayer*>(master.get());
        // A pet whose master cannot be found stays hidden for now. Its loadState is still 0 if it
        // has no body, so checkLoadRes asks again on the next frame.
        if (!masterPlayer) return true;
        const auto& masterData = masterPlayer->data();
        // A master without a player record counts as not the hero.
        const bool masterIsHero =
            dynamic_cast<UsData*>(masterData.get()) && masterData->roleId == GlobalVar::roleId;
        // The setting hides the pets of other players; the global flag hides the hero's as well.
        if ((settings.getSettingState(kSmallOrnamentsBit) && !masterIsHero) ||
            GlobalVar::defaultHideSmallTing) {
            return true;
        }
        // For this follow type its own setting is the whole answer; the hero, faction and cap
        // tests below are skipped.
        if (follower->followType() == kXianwaFollowType)
            return settings.getSettingState(kXianwaBit);
        record = dynamic_cast<UsData*>(masterData.get());
        if (!record) {
            // This may drop an owner of the entity while its own method is running. On the frame
            // path the reference held by runFrameScript covers that.
            ThingUtil::instance().removeThing(_data->roleId);
            return true;
        }
    } else {
        record = dynamic_cast<UsData*>(_data.get());
        if (!record) {
            ThingUtil::instance().removeThing(_data->roleId);
            return true;
        }
    }
    // Comes before the faction and cap tests, so neither can hide the hero or a pet whose master
    // is the hero.
    if (record->roleId == GlobalVar::roleId) return false;
    if (settings.getSettingState(kFactionBit) && record->kind == AnKind::PLAYER &&
        sameFaction(*record)) {
        return true;
    }
    // For a pet this is the master's record, so it is the master's id that is looked up and may
    // take the slot.
    return hiddenByShownCap(*record);
}

void Thing::checkLoadBodyComplete() {
    if (loadBodyCompleteCallBack) loadBodyCompleteCallBack();
}

void Thing::checkLoadRes() {
    // The state is tested first, so once a body has been requested the shield test and its side
    // effects are skipped.
    if (loadState != 0 || checkIsShield()) return;
    if (!QOR_SceneRange::isInSettingView(_currentPoint.x, _currentPoint.y)) return;
    loadBody();
}

// loadBody registers with this delegate and clearRes cancels with it, so both must bind the same
// object and method.
LoadRequest::DownCompleteDelegate Thing::loadCompletion() {
    return LoadRequest::DownCompleteDelegate::bind(this, &Thing::_loadBodyComplete);
}

void Thing::loadBody() {
    if (!_data) return;
    if (!root) createRoot();
    setPosPoint(_data->px, _data->py);
    // Must run before bodyPath is overwritten, because it cancels the earlier request under the
    // old path.
    clearRes(true);
    loadState = 1;
    const std::string category = _data->category().value_or("");
    const std::string srcCid = _data->srcCid().value_or("");
    StringCache& cache = StringCache::getInstance();
    // ModelPath is called only for a pair the cache does not report; otherwise the cached string
    // is fetched without building the path again.
    if (!cache.checkInDstr(category, srcCid)) {
        const std::string path = UrlManager::ModelPath(srcCid, category);
        bodyPath = cache.getCacheString(category, srcCid, StringCache::LINK_STR_NONE, {path});
    } else {
        bodyPath = cache.getCacheString(category, srcCid, StringCache::LINK_STR_NONE, {""});
    }
    LoadManager::getInstance().LoadSceneBundle(
        bodyPath, loadCompletion(), {}, LoadRequest::ErrorDelegate::bind(this, &Thing::loadError),
        {}, 2, bodyKeepTime(), false);
}

void Thing::_loadBodyComplete(LoadRequest& request, const std::any& param) {
    // dispose empties root, so a completion that still arrives afterwards ends here, before
    // anything is borrowed.
    if (!root) return;
    // The completion callback and the Lua listeners run inside the next call and may let go of the
    // entity, which hideParticls still needs.
    const std::shared_ptr<Thing> keep = weak_from_this().lock();
    loadBodyComplete(request, param);
    // Tints the new body from the stored flag. setAlpha would not do it, as it skips an unchanged
    // value unless forced.
    hideParticls();
}

BundleLoadParam* Thing::borrowLoadedBundle(LoadRequest& request) {
    // Set even if no resource or model turns up below, so the frame script does not ask for the
    // same body again.
    loadState = 2;
    if (engine::GameObject* old = _avatar.get()) engine::Object::destroy(old);
    _avatar = nullptr;
    // Borrowed under kOwnerTag; clearRes has to return it under the same tag.
    bodyRes = LoadManager::getInstance().getResource(request, kOwnerTag);
    return dynamic_cast<BundleLoadParam*>(bodyRes.get());
}

void Thing::loadBodyComplete(LoadRequest& request, const std::any&) {
    BundleLoadParam* bundle = borrowLoadedBundle(request);
    if (bodyRes) {
        const std::string model = _data->modelSrc().value_or("");
        if (bundle) _avatar = bundle->getSceneObject(model, -1);
        bodySrc = bodyRes->url;
        if (!_avatar) engine::Log::info("模型不存在: " + bodyRes->url + " " + model);
    }
    // The steps from here on also run when no model was found. Those that need the body test for
    // it themselves.
    initAvatarPos();
    if (engine::Transform* body = transformOf(_avatar)) QOR_EffectUitl::resetShader(body, 1);
    initBoxCollider();
    initBody();
    if (root) {
        // The facing is taken from the record and set at once, without a turn.
        _currDir = _data->dir;
        setDir(_data->dir);
    }
    checkLoadBodyComplete();
    // Sent last, when the body is in place. The id goes as text, so it does not depend on how Lua
    // stores large numbers.
    MsgUtil::dispatchToLua({engine::Value("LOADBODY_COMPLETE"), engine::Value(_data->kind),
                            engine::Value(_data->CharId()),
                            engine::Value(std::to_string(_data->roleId))});
}

// loadState stays 1, so a failed body is not requested again on every frame.
void Thing::loadError(LoadRequest& request) {
    engine::Log::info("loadError:" + request.requestURl());
}

void Thing::initAvatarPos() {
    engine::Transform* body = transformOf(_avatar);
    if (!body) return;
    body->setParent(root ? root->transform() : nullptr, false);
    // The scale comes before the height, because setHeightPos multiplies by it. The height applied
    // is the stored one, which may have been set before there was a body.
    body->setLocalScale(_data->scale());
    setHeightPos(_jumpPos);
    body->setLocalEulerAngles({0, 0, 0});
}

// The flag is ignored here; ThingPlayer reads it to keep or destroy its head container.
void Thing::clearRes(bool) {
    LoadManager& loader = LoadManager::getInstance();
    if (bodyRes) {
        if (engine::GameObject* body = _avatar.get()) {
            // Back to plain white first, so the see-through tint does not stay on a body that is
            // handed back.
            QOR_EffectUitl::setColor(body->transform(), engine::Color(1, 1, 1, 1), false);
            loader.returnResource(bodyRes, kOwnerTag, body->name(), body);
            _avatar = nullptr;
        } else {
            loader.returnResource(bodyRes, kOwnerTag);
        }
        bodyRes = nullptr;
    }
    if (!bodyPath.empty()) {
        // The path is the key for cancelling, so it is cleared only afterwards.
        loader.removeLoad(bodyPath, loadCompletion());
        bodyPath.clear();
    }
}

void Thing::doWhileHideShield() {
    clearRes(true);
    // Lets checkLoadRes request the body again once the settings allow it and the entity is in
    // view.
    loadState = 0;
    // clearRes has already emptied _avatar if there was a bundle, so this catches only a body
    // without one.
    if (engine::GameObject* body = _avatar.get()) engine::Object::destroy(body);
    _avatar = nullptr;
}

// Works in one direction only; bringing a body back is left to checkLoadRes.
void Thing::hideShield() {
    if (checkIsShield()) doWhileHideShield();
}

void Thing::applyRotation(float degrees) {
    if (engine::Transform* t = transformOf(root)) {
        // Facing 0 is the RIGHT orientation, and the angle is negated for the turn about y: 90
        // gives euler(0, -90, 0) * RIGHT.
        t->setLocalRotation(engine::Quaternion::euler(0, -degrees, 0) * QOR_Direction2D::RIGHT);
    }
}

// Jumps to the angle without a turn and leaves _currDir to the caller.
void Thing::setDir(std::int32_t degrees) {
    if (!root) return;
    applyRotation(static_cast<float>(degrees));
    realDir = static_cast<float>(degrees);
}

void Thing::direction(std::int32_t degrees) {
    if (!root) return;
    _currDir = degrees;
    // A dead entity takes the new direction into its fields, but its root is not turned.
    if (_data && _data->isDead()) {
        realDir = static_cast<float>(_currDir);
        return;
    }
    faceDir(degrees);
}

void Thing::faceDir(std::int32_t degrees) {
    if (!root || !_avatar) return;
    // Less than one degree from the angle shown, such as 89.5 against 90, starts no turn.
    if (std::fabs(static_cast<float>(_currDir) - curRot) < 1) return;
    if (_data && _data->kind == AnKind::NPC) {
        applyRotation(static_cast<float>(degrees));
        realDir = curRot = static_cast<float>(degrees);
        return;
    }
    // Only starts the turn; frameScript carries it out. A new direction in mid-turn begins again
    // from the angle now shown, so the body does not jump.
    rotTime = kTurnSeconds;
    realDir = curRot;
}

// Interpolates along the shorter way round. From 350 to 10 the difference is -340, so the path is
// 350 + 20 * t: 360 at t = 0.5, and 370, brought back to 10, at t = 1.
float Thing::clerp(float start, float end, float t) {
    const float diff = end - start;
    float result;
    if (diff < -180) {
        result = start + (360 - start + end) * t;
    } else if (diff > 180) {
        result = start - (360 - end + start) * t;
    } else {
        result = start + diff * t;
    }
    if (result < -360) result += 360;
    if (result > 360) result -= 360;
    return result;
}

void Thing::setPosPoint(float x, float y) {
    _currentPoint = {x, y};
    if (_data) {
        _data->px = x;
        _data->py = y;
    }
    // The map's y is the scene's z; the root stays at height 0 and the height offset belongs to
    // the body.
    if (engine::Transform* t = transformOf(root)) t->setLocalPosition({x, 0, y});
    if (!_data) return;
    const engine::Vector2 cell = MapUtil::getCellPoint(x, y);
    const std::int32_t value = MapUtil::getPointValue(truncToInt(cell.x), truncToInt(cell.y));
    // -1 has all its bits set, so without this test each flag below would read as on. The flags
    // keep their last values instead.
    if (value != -1) {
        _data->map_force_state = gridBit(value, eFly) ? 1 : 0;
        _data->map_swim_state = gridBit(value, eSwin) ? 1 : 0;
        if (_avatar) {
            setAlpha(gridBit(value, eMask), false);
            if (auto* hero = dynamic_cast<RolePlayer*>(this)) hero->setState(false);
        }
    }
    _data->safeArea = _data->kind == AnKind::PLAYER && MapUtil::hasMask(x, y, eSafe);
    auto* user = dynamic_cast<UserPlayer*>(this);
    if (user && loadState != 2 && !root && value != -1) {
        // Replaces the swim flag from above for a user that has no root yet: on an eSwin cell it
        // becomes 0 while a jump is running.
        const bool jumping = user->actionControl.isDoingAction(ActionSlot::STATE_JUMP);
        _data->map_swim_state = gridBit(value, eSwin) && !jumping ? 1 : 0;
    }
}

void Thing::setHeightPos(float height) {
    _jumpPos = height;
    engine::Transform* body = transformOf(_avatar);
    if (!body) return;
    // The offset grows with the body: height 2 at scale 1.5 moves it by 3. upSide then picks the
    // axis, and the other two are set to 0.
    const float offset = height * body->localScale().x;
    switch (upSide) {
        case -1:
            body->setLocalPosition({-offset, 0, 0});
            break;
        case 1:
            body->setLocalPosition({offset, 0, 0});
            break;
        case 2:
            body->setLocalPosition({0, offset, 0});
            break;
        default:
            body->setLocalPosition({0, 0, offset});
            break;
    }
}

void Thing::doFlash(engine::Color32 color, float duration) {
    engine::Transform* body = transformOf(_avatar);
    if (!body) return;
    // Bytes become fractions: 255 gives 1 and 51 gives 0.2.
    flashColor = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    QOR_EffectUitl::setShader(body, shaderDic, engine::Shader::find(kFlashShader), 1,
                              [this](engine::Material& material) { onSetShaderParam(material); });
    // A second flash during the first just moves the end time and changes the colour.
    flashEndTime = engine::Time::realtimeSinceStartup() + duration;
}

void Thing::PlayDeadEffect() {
    if (flashEndTime != -1) endFlash();
}

void Thing::doSetAlpha(bool isAlpha) {
    // All four channels are halved, so the body gets darker as well as see-through. Both callers
    // check that there is a body.
    const float channel = isAlpha ? 0.5f : 1.0f;
    const bool hide = isAlpha || PlayerData::getInstance().getSettingState(kHideParticlesBit);
    QOR_EffectUitl::setColor(transformOf(_avatar),
                             engine::Color(channel, channel, channel, channel), hide);
}

void Thing::hideParticls() {
    if (_avatar) doSetAlpha(_isAlpha);
}

void Thing::setAlpha(bool isAlpha, bool force) {
    if (isAlpha == _isAlpha && !force) return;
    // Leaves before the flag is stored, so _isAlpha does not record a state that no body was
    // given.
    if (!transformOf(_avatar)) return;
    _isAlpha = isAlpha;
    doSetAlpha(isAlpha);
}

void Thing::addEffect(const std::shared_ptr<AttachedEffect>& effect) {
    if (std::find(effectList.begin(), effectList.end(), effect) == effectList.end()) {
        effectList.push_back(effect);
    }
}

void Thing::clearEffect() {
    while (!effectList.empty()) {
        // Taken off the list before it is disposed, and held here meanwhile, so an effect that
        // changes the list during its own teardown cannot upset the loop.
        const std::shared_ptr<AttachedEffect> first = effectList.front();
        effectList.erase(effectList.begin());
        if (first) first->disposeObject();
    }
}

void Thing::onSetShaderParam(engine::Material& material) const {
    material.setColor("_RimColor", flashColor);
}

void Thing::onSetShaderBackParam(engine::Material& material) {
    material.setColor("_RimColor", engine::Color(1, 1, 1, 1));
    material.setColor("_Color", engine::Color(1, 1, 1, 1));
}

std::int64_t Thing::thingId() const {
    return _data ? _data->roleId : 0;
}

engine::Vector2 Thing::targetTilePoint() const {
    return MapUtil::getCellPoint(_currentPoint.x, _currentPoint.y);
}

// The order matters: tweens stop before their transform goes, the timer stops before the fields
// are emptied, and clearRes returns the body before the root, its parent, is destroyed.
void Thing::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (engine::Transform* t = transformOf(root)) engine::Tweens::kill(t);
    stop();
    clearRes(false);
    loadState = 0;
    if (engine::GameObject* go = root.get()) engine::Object::destroy(go);
    root = nullptr;
    clearEffect();
    shaderDic.clear();
}
