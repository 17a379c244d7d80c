/*
 * Dresses a player entity on top of AnimalPlayer with weapon, wing, Morvath, mount, halo, jump
 * trails and head labels. A finished body load drops the old parts and builds new ones from the
 * UsData record. A part loads by itself and then calls back through a weak reference, upon which
 * its model is hung on the body, or the body is seated on it. UpdateDisplay writes the record
 * first and then rebuilds what shows it, since the builders read the record. Parts need a body,
 * and a swimmer is given none.
 */
#include "entities/player/UserPlayer.h"

#include <utility>

#include "combat/HookControl.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_EffectUitl.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/utility.h"
#include "data/QOR_RoleConfigUtil.h"
#include "data/TextMgr.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/player/Morvath.h"
#include "entities/player/Mount.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "entities/records/ActorScript.h"
#include "entities/records/AnKind.h"
#include "entities/records/MorvathData.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/UsData.h"
#include "resources/LoadManager.h"
#include "resources/SpriteManager.h"
#include "resources/UrlManager.h"
#include "ui/BillBoard.h"
#include "ui/SimpleBg.h"

namespace {

constexpr std::int32_t kHideParticlesBit = 2;
constexpr std::int32_t kSmallOrnamentsBit = 10;
constexpr std::int32_t kTianGangSystem = 10;
constexpr float kKeepSeconds = 5;
constexpr float kOffMountHeadHeight = 0.15f;

// Null when the reference holds nothing, so a caller tests one pointer.
engine::Transform* transformOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* go = object.get();
    return go ? go->transform() : nullptr;
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.get()) go->setActive(active);
}

// Under the parent keeping its local placement, then at the parent's origin, unturned, unit size.
void attachAt(engine::GameObject* model, engine::Transform* parent) {
    engine::Transform* t = model->transform();
    t->setParent(parent, false);
    t->setLocalScale({1, 1, 1});
    t->setLocalPosition({0, 0, 0});
    t->setLocalRotation(engine::Quaternion::identity());
}

// Null both for a part never made and for one without a model, so one test covers the two.
engine::GameObject* modelOf(const std::shared_ptr<OtherBase>& part) {
    return part ? part->sceneObject() : nullptr;
}

// Disposes before letting go of the pointer, since someone else may still share the part and its
// dispose has to run now. An absent part is skipped, so clearing twice does nothing more.
template <typename Part>
void disposePart(std::shared_ptr<Part>& part) {
    if (!part) return;
    part->dispose();
    part.reset();
}

engine::GameObject* childOf(const engine::Ref<engine::GameObject>& object, std::string_view path) {
    engine::Transform* t = transformOf(object);
    engine::Transform* found = t ? t->find(path) : nullptr;
    return found ? found->gameObject() : nullptr;
}

// Ride ids of the mount, seat and flying-sword classes.
bool isRideId(std::int32_t id) {
    return id >= UsData::kFirstMount;
}

// Swim comes from a ride id too, yet no mount part is built for it, so it does not count here.
bool isRiding(RideState state) {
    return state == RideState::Mount || state == RideState::Sword || state == RideState::Sit;
}

}  // namespace

// A player dropped without dispose still gives up its parts and jump trails here.
UserPlayer::~UserPlayer() {
    UserPlayer::dispose();
}

// Null when there is no record or it is of another class, so the result is tested wherever it is
// used.
std::shared_ptr<UsData> UserPlayer::usData() const {
    return std::dynamic_pointer_cast<UsData>(data());
}

// The order of the tests matters: 0 and the swim id are taken out before the ranges are compared.
// Any other id below kFirstSeat yields Mount, even one under kFirstMount, and it is initMount that
// refuses to build a part for such an id.
RideState UserPlayer::CalRideState(std::int32_t id) {
    if (id == 0) return RideState::None;
    if (id == UsData::kSwimRide) return RideState::Swim;
    if (id < UsData::kFirstSeat) return RideState::Mount;
    if (id < UsData::kFirstFlyingSword) return RideState::Sit;
    return RideState::Sword;
}

// Worked out from the record's mount id on each call, so the answer changes as soon as mountsData
// is written. Code that needs the old state has to read it before that.
RideState UserPlayer::getRideState() const {
    const std::shared_ptr<UsData> record = usData();
    return record ? CalRideState(record->mountsData) : AnimalPlayer::getRideState();
}

engine::Transform* UserPlayer::bodyTransform() const {
    return transformOf(_avatar);
}

bool UserPlayer::hidesSmallParts() const {
    return PlayerData::getInstance().getSettingState(kSmallOrnamentsBit) ||
           GlobalVar::defaultHideSmallTing;
}

// The player is held weakly because a part's load may finish after the player is gone; the lock
// then gives null and nothing is called. weak_from_this stays empty until the player is
// shared-owned, so a part built earlier than that would never be attached.
std::function<void()> UserPlayer::partCallback(void (UserPlayer::*attach)()) {
    return [weak = weak_from_this(), attach] {
        const std::shared_ptr<Thing> self = weak.lock();
        if (auto* player = dynamic_cast<UserPlayer*>(self.get())) (player->*attach)();
    };
}

void UserPlayer::loadBody() {
    AnimalPlayer::loadBody();
    // Notes the ride id in force when the body is asked for. SetMountId takes an id equal to this
    // one as unchanged, so after a body load it is loadBodyComplete that builds the mount.
    if (const std::shared_ptr<UsData> record = usData()) curMountId = record->mountsData;
}

void UserPlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    if (engine::GameObject* old = _avatar.get()) {
        // The old body's parts use the animation control that the new body replaces.
        clearParts();
        engine::Object::destroy(old);
    }
    // Nulled so that, should the base bring no new body, the weapon, mount, wing and Morvath
    // builders below find none and stop.
    _avatar = nullptr;
    AnimalPlayer::loadBodyComplete(request, param);
    // Read from the record now, not when the load began, so a ride change made during the load
    // decides what is built.
    if (getRideState() != RideState::Swim) {
        initWeapons();
        initMount();
        initWing();
        initMorvath();
        initHaloEffect();
    }
    initEffects();
    setState(true);
    if (_data && _data->map_swim_state == 0) {
        updateSwordPool();
        updateTianGang();
    }
    initJumpEffect();
}

// Finds or makes the faceCamCon node, so a second call on the same body adds no second node. A
// node that came with the model is taken as it is; one made here gets its placement and a
// BillBoard.
void UserPlayer::initEffects() {
    engine::Transform* body = bodyTransform();
    if (!body) return;
    engine::Transform* node = body->find("faceCamCon");
    if (!node) {
        engine::GameObject* made = engine::GameObject::create("faceCamCon");
        node = made->transform();
        node->setParent(body, false);
        node->setLocalPosition({0, 0, 0});
        node->setLocalScale({1, 1, 1});
        made->addComponent<BillBoard>()->faceMain = true;
    }
    faceCamObj = node->gameObject();
    updateEffectPos();
}

// The old weapon goes before the record is looked at, so a negative id leaves the hand empty,
// while 0 still builds a part. Without a body, or when swimming, nothing is touched, not even the
// old weapon.
void UserPlayer::initWeapons() {
    if (!bodyTransform() || getRideState() == RideState::Swim) return;
    clearWeapons();
    const std::shared_ptr<UsData> record = usData();
    if (!record || record->shenbing_id() < 0) return;
    buildWeapon(record->shenbing_id());
}

// Reads _data untested and assigns over the old pointer, so a caller must have a record and a body
// and must have cleared the previous weapon, whose dispose would otherwise be skipped here.
void UserPlayer::buildWeapon(std::int32_t weaponId) {
    weapon = std::make_shared<Weapon>(weaponId, bodyTransform(), _data->gender);
    weapon->playerType = _data->kind;
    // Set before init, so that a load that finishes at once still finds its callback.
    weapon->initCallback = partCallback(&UserPlayer::onWeaponInit);
    weapon->init();
}

void UserPlayer::onWeaponInit() {
    engine::Transform* body = bodyTransform();
    engine::GameObject* model = modelOf(weapon);
    if (!body || !model) return;
    engine::Transform* hand = QOR_ContainerUtil::findBoneTransform(body, "R_wuqi");
    // setParent is called here for its answer: false means the model cannot go under the hand
    // bone. A weapon that cannot be held is dropped, and the load check still runs. On success
    // attachAt parents it again and resets its placement.
    if (!hand || !model->transform()->setParent(hand, false)) {
        clearWeapons();
        checkLoadBodyComplete();
        return;
    }
    attachAt(model, hand);
    checkLoadBodyComplete();
}

// Clears first, so the old wing goes even when the player swims or has no body and nothing new is
// built.
void UserPlayer::initWing() {
    clearWing();
    if (!_avatar || getRideState() == RideState::Swim) return;
    buildWing();
}

void UserPlayer::buildWing() {
    const std::shared_ptr<UsData> record = usData();
    if (!record || !record->hasWing() || !root || !animationControl()) return;
    // Starts out under root; onWingInit moves the model to the back bone once it is there.
    wing = std::make_shared<Wing>(record->wingData, root->transform(), animationControl());
    wing->playerType = _data->kind;
    wing->initCallback = partCallback(&UserPlayer::onWingInit);
    wing->init();
}

void UserPlayer::onWingInit() {
    engine::GameObject* model = modelOf(wing);
    engine::Transform* body = bodyTransform();
    if (!model || !body) return;
    // Without this bone the wing stays under its owner node, whereas a weapon without its bone is
    // dropped.
    if (engine::Transform* back = QOR_ContainerUtil::findBoneTransform(body, "B_chibang")) {
        attachAt(model, back);
    }
    checkLoadBodyComplete();
}

void UserPlayer::initMorvath() {
    clearMorvath();
    if (!_avatar || getRideState() == RideState::Swim) return;
    const std::shared_ptr<UsData> record = usData();
    if (!record || !record->hasMorvath() || !root || !animationControl()) return;
    morvath = std::make_shared<Morvath>(record->morvathData, root->transform(), animationControl());
    morvath->playerType = _data->kind;
    morvath->initCallback = partCallback(&UserPlayer::onMorvathInit);
    morvath->init();
}

void UserPlayer::onMorvathInit() {
    engine::GameObject* model = modelOf(morvath);
    engine::Transform* body = bodyTransform();
    if (!model || !body) return;
    // Hung on the body itself and not on a bone, so it follows the body as a whole and no single
    // limb.
    attachAt(model, body);
    // The model arrives late, so the current default is applied to it here; checkIsShield applies
    // it again on each call.
    model->setActive(!GlobalVar::defaultHideSmallTing);
    checkLoadBodyComplete();
}

// Returns before clearing anything when the player is not riding, so taking a mount away is left
// to SetMountId.
void UserPlayer::initMount() {
    if (!isRiding(getRideState())) return;
    // Before clearMount, as the body may still sit under the old mount's model and must not go
    // down with it.
    initAvatarPos();
    clearMount();
    const std::shared_ptr<UsData> record = usData();
    if (!_avatar || !record || !isRideId(record->mountsData) || !root || !animationControl()) {
        return;
    }
    mount = std::make_shared<Mount>(record->mountsData, root->transform(), animationControl(), 1);
    mount->playerType = _data->kind;
    mount->initCallback = partCallback(&UserPlayer::onMountInit);
    mount->init();
}

void UserPlayer::onMountInit() {
    if (engine::GameObject* model = modelOf(mount)) {
        // Scaled before the rider is seated. rideMount parents the body with its world placement
        // kept, so scaling the model afterwards would scale the rider along with it.
        model->transform()->setLocalScale(_data->scale());
        rideMount();
    }
    checkLoadBodyComplete();
}

// Seats the body on the loaded mount and then redoes whatever depends on the ride: label, heights,
// effect positions and the current action. Does nothing until the model, the body, the control and
// the record are all there.
void UserPlayer::rideMount() {
    engine::GameObject* model = modelOf(mount);
    QOR_AnimatorControl* control = animationControl();
    engine::Transform* body = bodyTransform();
    const std::shared_ptr<UsData> record = usData();
    if (!model || !control || !body || !record) return;
    control->SetMount(model);
    const std::int32_t id = record->mountsData;
    engine::Transform* seat =
        QOR_ContainerUtil::findBoneTransform(model->transform(), "mount_point001");
    // The per-id configuration is asked only when the model lacks the common seat bone.
    if (!seat) {
        const auto configured = QOR_RoleConfigUtil::geRideMountPoint(id);
        if (configured)
            seat = QOR_ContainerUtil::findBoneTransform(model->transform(), *configured);
    }
    // Without a seat bone the rider sits on the model itself.
    body->setParent(seat ? seat : model->transform(), true);
    // Replaces the local size that keeping the world placement worked out with a fixed one for
    // these mounts.
    if (Mount::isScaledInEdition(id)) {
        body->setLocalScale({kScaledRiderSize, kScaledRiderSize, kScaledRiderSize});
    }
    // Set outright, because a parenting that keeps the world placement would leave the rider
    // facing the way he stood. Mounts and seats get no turn; ids from kFirstFlyingSword on get -90
    // degrees about y.
    body->setLocalEulerAngles(id < UsData::kFirstFlyingSword ? engine::Vector3{0, 0, 0}
                                                             : engine::Vector3{0, -90, 0});
    upSide = id < UsData::kFirstFlyingSword ? 1 : 2;
    record->state(2);
    // Before setRideState, which sets the head container's position relative to its parent; the
    // parent is chosen here.
    initHeadContainerPos();
    setRideState(getRideState());
    setHeightPos(_jumpPos);
    updateEffectPos();
    // Passes the current action with its present play time, so that it is taken up again and not
    // begun anew.
    forceUpdate(_curAction, true, _playTime, _endAction, false);
}

// Writes the record first, as getRideState reads it, then compares with curMountId, the id last
// applied. Without a body it stops there and loadBodyComplete builds the mount later. Going from a
// mount to 0, for example, clears the mount, sets upSide to 2 and the record's state to 0, and
// applyRide(0) then stores the new id.
void UserPlayer::SetMountId(std::int32_t id) {
    const std::shared_ptr<UsData> record = usData();
    if (!record) return;
    record->mountsData = id;
    if (!_avatar || curMountId == id) return;
    const RideState state = CalRideState(id);
    // Runs for a player who gets off a ride into None or Swim. From one ride to another it is
    // skipped, since initMount clears the old mount itself.
    if (!isRiding(state) && curMountId != 0 && curMountId != UsData::kSwimRide) {
        initHeadContainerPos();
        initAvatarPos();
        // Before clearMount: the control was handed the mount's model and has to let go of it
        // before the part is disposed.
        if (QOR_AnimatorControl* control = animationControl()) control->removeMount();
        clearMount();
    }
    switch (state) {
        case RideState::Sword:
            initHeadContainerPos();
            [[fallthrough]];
        case RideState::Sit:
        case RideState::Mount:
            // These states return without applyRide, because the model has yet to load; rideMount
            // does the same refresh once onMountInit runs.
            initMount();
            curMountId = id;
            return;
        case RideState::Swim:
            reloadBodyForSwim();
            break;
        case RideState::None: {
            // Read before reloadBodyForSwim, whose loadBody overwrites curMountId. Leaving the
            // water needs another body load; getting off a mount does not.
            const bool wasSwimming = curMountId == UsData::kSwimRide;
            upSide = 2;
            record->state(0);
            if (wasSwimming) reloadBodyForSwim();
            break;
        }
    }
    applyRide(id);
}

// Serves both entering and leaving the water. loadBody takes curMountId from the record, so the
// caller must have written the new id already.
void UserPlayer::reloadBodyForSwim() {
    loadBody();
    clearEffectList();
    upSide = 2;
    if (_data) _data->state(0);
}

// The part of rideMount's refresh that needs no mount model, used for Swim and None. It relies on
// mountsData being written, since getRideState is worked out from it.
void UserPlayer::applyRide(std::int32_t id) {
    setRideState(getRideState());
    setHeightPos(_jumpPos);
    updateEffectPos();
    forceUpdate(_curAction, true, _playTime, _endAction, false);
    curMountId = id;
}

void UserPlayer::setRideState(RideState value) {
    AnimalPlayer::setRideState(value);
    // After the base call, so that this height is the one that stays: 0 for Mount and 0.15 for the
    // other states, Sit and Sword included, measured from the container's current parent.
    if (engine::Transform* t = transformOf(headContainer)) {
        t->setLocalPosition(value == RideState::Mount ? engine::Vector3{0, 0, 0}
                                                      : engine::Vector3{0, kOffMountHeadHeight, 0});
    }
}

// While the record has a mount and its model is there, the container hangs on the model's "name"
// node, or on the model if there is no such node. Otherwise it returns to namepivot at unit size.
void UserPlayer::initHeadContainerPos() {
    engine::Transform* t = transformOf(headContainer);
    if (!t) return;
    engine::GameObject* model = modelOf(mount);
    const std::shared_ptr<UsData> record = usData();
    if (model && record && record->hasMount()) {
        engine::Transform* label = model->transform()->find("name");
        t->setParent(label ? label : model->transform(), false);
        // The same size that rideMount gives the rider on these mounts.
        if (Mount::isScaledInEdition(record->mountsData)) {
            t->setLocalScale({kScaledRiderSize, kScaledRiderSize, kScaledRiderSize});
        }
    } else {
        t->setParent(namepivot(), false);
        t->setLocalScale({1, 1, 1});
    }
    AnimalPlayer::initHeadContainerPos();
}

void UserPlayer::clearMount() {
    if (!mount) return;
    engine::GameObject* model = mount->sceneObject();
    engine::Transform* body = bodyTransform();
    // The rider must not go down with the ride's model.
    if (model && body && body->isChildOf(model->transform())) initAvatarPos();
    // The head container may hang under the mount's model too, so it is moved away before the part
    // is disposed.
    if (engine::Transform* t = transformOf(headContainer)) {
        t->setParent(namepivot(), false);
        // The base method is named on purpose: mount is still set here, so the override could hang
        // the container straight back on the model that is about to go.
        AnimalPlayer::initHeadContainerPos();
    }
    disposePart(mount);
}

void UserPlayer::clearWeapons() {
    disposePart(weapon);
}

void UserPlayer::clearWing() {
    disposePart(wing);
}

void UserPlayer::clearMorvath() {
    disposePart(morvath);
}

void UserPlayer::updateSwordPool() {
    const std::shared_ptr<UsData> record = usData();
    if (!record) return;
    if (record->sword_pool == 0) {
        // A value of 0 passes no model name for this hanger.
        addHangerEffect(QOR_PlayerEffect::SWORD_EFFECT, std::nullopt);
        return;
    }
    // The zero is a fixed part of the prefix: 3 gives JC_03, and 12 would give JC_012.
    addHangerEffect(QOR_PlayerEffect::SWORD_EFFECT, "JC_0" + std::to_string(record->sword_pool));
}

void UserPlayer::updateTianGang() {
    const std::shared_ptr<UsData> record = usData();
    if (!record) return;
    if (record->tian_gang == 0) {
        addHangerEffect(QOR_PlayerEffect::TINAGANG_EFFECT, std::nullopt);
        return;
    }
    // Unlike the sword pool's, this name is looked up in the role configuration, under system 10
    // and the record's value.
    addHangerEffect(QOR_PlayerEffect::TINAGANG_EFFECT,
                    QOR_RoleConfigUtil::getModel2(kTianGangSystem, record->tian_gang));
}

// Built afresh on each call from the same object and method, so that the removal in clearHalo
// names the same completion as the request in initHaloEffect. jumpEffectCompletion serves its load
// in the same way.
LoadRequest::DownCompleteDelegate UserPlayer::haloCompletion() {
    return LoadRequest::DownCompleteDelegate::bind(this, &UserPlayer::loadHaloComplete);
}

// The bundle goes back under the owner tag it was borrowed with. haloPath stays set after a load
// completes, so the removal may also be asked for a load that is already done.
void UserPlayer::clearHalo() {
    LoadManager& loader = LoadManager::getInstance();
    if (haloRes) {
        loader.returnResource(haloRes, kHaloOwner);
        haloRes = nullptr;
    }
    if (haloPath) {
        loader.removeLoad(*haloPath, haloCompletion());
        haloPath.reset();
    }
}

void UserPlayer::initHaloEffect() {
    if (engine::GameObject* old = goHaloEffect.get()) engine::Object::destroy(old);
    goHaloEffect = nullptr;
    // A halo still loading is withdrawn and the last borrow given back, so that only the
    // newest halo arrives.
    clearHalo();
    const std::shared_ptr<UsData> record = usData();
    // Tested after the clearing above, so a halo id of 0, or a swimmer, ends with no halo at all.
    if (getRideState() == RideState::Swim || !record || record->halo_id == 0 || !root ||
        !animationControl()) {
        return;
    }
    haloPath = UrlManager::ModelPath(std::to_string(record->halo_id), "roles/halo");
    LoadManager::getInstance().LoadSceneBundle(*haloPath, haloCompletion(), {}, {}, {}, 2,
                                               kKeepSeconds, false);
}

void UserPlayer::loadHaloComplete(LoadRequest& request, const std::any&) {
    if (!root) return;
    // Stays borrowed while the halo shows and is given back by clearHalo. It is stored before the
    // prefab is looked up, so a bundle without that prefab is given back as well.
    haloRes = LoadManager::getInstance().getResource(request, kHaloOwner);
    const std::shared_ptr<UsData> record = usData();
    const std::string name = record ? std::to_string(record->halo_id) : "";
    const auto prefab = LoadManager::GetSceneObject(haloRes, name);
    if (!prefab) return;
    if (engine::GameObject* old = goHaloEffect.get()) engine::Object::destroy(old);
    engine::GameObject* halo = prefab->instantiate();
    engine::Transform* t = halo->transform();
    t->setParent(root->transform(), false);
    t->setLocalPosition({0, 0.01f, 0});
    t->setLocalEulerAngles({0, 0, 0});
    t->setLocalScale({kHaloScale, kHaloScale, kHaloScale});
    goHaloEffect = halo;
}

LoadRequest::DownCompleteDelegate UserPlayer::jumpEffectCompletion() {
    return LoadRequest::DownCompleteDelegate::bind(this, &UserPlayer::onDownLoadJumpEffect);
}

// Each call goes on from what is already there. With no right trail it starts a load, whose
// completion calls this again; with the right one alone it copies it for the left and hangs both;
// with both it switches them on. Once isJumpOver is false the trails are hidden but kept for the
// next jump.
void UserPlayer::initJumpEffect() {
    if (!isJumpOver) {
        setActive(goJumpOverEffect1, false);
        setActive(goJumpOverEffect2, false);
        return;
    }
    engine::Transform* body = bodyTransform();
    if (!body) return;
    engine::GameObject* right = goJumpOverEffect1.get();
    if (!right) {
        LoadManager::getInstance().LoadSceneBundle(jumpOverEffectPath, jumpEffectCompletion(), {},
                                                   {}, {}, 2, kKeepSeconds, false);
        return;
    }
    if (engine::GameObject* left = goJumpOverEffect2.get()) {
        right->setActive(true);
        left->setActive(true);
        return;
    }
    engine::GameObject* left = engine::GameObject::instantiate(*right);
    goJumpOverEffect2 = left;
    const auto hang = [body](engine::GameObject* trail, std::string_view bone) {
        engine::Transform* hand = QOR_ContainerUtil::findBoneTransform(body, bone);
        // A body without the finger bone carries the trail itself.
        trail->transform()->setParent(hand ? hand : body, false);
        trail->transform()->setLocalPosition({0, 0, 0});
    };
    hang(right, "Bip001 R Finger1");
    hang(left, "Bip001 L Finger1");
}

void UserPlayer::onDownLoadJumpEffect(LoadRequest& request, const std::any&) {
    LoadManager& loader = LoadManager::getInstance();
    const auto result = loader.getResource(request, kJumpOverOwner);
    const auto prefab = LoadManager::GetSceneObject(result, jumpOverEffectName);
    // Given back before the test for a missing prefab, so the loan ends on both paths.
    if (result) loader.returnResource(result, kJumpOverOwner);
    if (!prefab) return;
    goJumpOverEffect1 = prefab->instantiate();
    // With the right trail now set, this second pass makes the left one, or hides the right one if
    // the jump ended during the load.
    initJumpEffect();
}

void UserPlayer::clearJumpEffect() {
    if (engine::GameObject* trail = goJumpOverEffect1.get()) engine::Object::destroy(trail);
    if (engine::GameObject* trail = goJumpOverEffect2.get()) engine::Object::destroy(trail);
    goJumpOverEffect1 = nullptr;
    goJumpOverEffect2 = nullptr;
    // A load still under way is withdrawn too, as its completion would make a new trail after the
    // clearing.
    LoadManager::getInstance().removeLoad(jumpOverEffectPath, jumpEffectCompletion());
}

// The cases write the new value to the record before rebuilding, because the builders read it from
// there. A wing or Morvath id of 0 leaves the data empty, so the rebuild only takes the old part
// away. Other commands are ignored.
void UserPlayer::UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId) {
    const std::shared_ptr<UsData> record = usData();
    if (!record) return;
    // A value beyond the signed range turns negative: 4294967295 becomes -1, which initWeapons
    // takes as no weapon, while the log keeps the unsigned text.
    const auto id = static_cast<std::int32_t>(displayId);
    const std::string idText = std::to_string(displayId);
    switch (cmd) {
        case S2CUpdateDescCmd::Mount:
            engine::Log::info("坐骑变更:" + idText);
            SetMountId(id);
            return;
        case S2CUpdateDescCmd::Wing:
            record->wingData.reset();
            if (id != 0)
                record->wingData = std::make_shared<QOR_WingData>(id, S2CUpdateDescCmd::Wing);
            initWing();
            engine::Log::info("翅膀变更:" + idText);
            return;
        case S2CUpdateDescCmd::Weapon:
            record->shenbing_id(id);
            initWeapons();
            engine::Log::info("武器变更:" + idText);
            return;
        case S2CUpdateDescCmd::Morvath:
            record->morvathData.reset();
            if (id != 0) record->morvathData = std::make_shared<MorvathData>(id);
            initMorvath();
            engine::Log::info("神剑变更:" + idText);
            return;
        case S2CUpdateDescCmd::Halo:
            engine::Log::info("光环变更:" + idText);
            // An unchanged halo is not loaded again. Wing, weapon and Morvath have no such test
            // and are rebuilt even for the same id.
            if (id == record->halo_id) return;
            record->halo_id = id;
            initHaloEffect();
            return;
        default:
            return;
    }
}

// Acts on changes of the eFight bit against the playerState of the last call; the other bits are
// merely stored. Bit set after clear starts the fight, clear after set ends it, and a repeat of
// the same bit changes no display.
void UserPlayer::UpdateState(std::uint32_t state) {
    const bool fighting = (state & eFight) != 0;
    const bool wasFighting = (playerState & eFight) != 0;
    // Only the hero's own fight state is the game's; others' updates change their display only.
    const bool hero = isHeroEntity();
    if (_data && wasFighting && !fighting) {
        _data->fight_state = 0;
        setHpBarState(false);
        if (hero) {
            MsgUtil::dispatchToLua({engine::Value(kFightStateEvent), engine::Value(false)});
            // Cleared after the event goes out, whereas on entering a fight the flag is set before
            // it. The order matters to a handler that reads the flag during the dispatch.
            GlobalVar::fighting = false;
        }
        setState(false);
    } else if (_data && fighting && !wasFighting) {
        _data->fight_state = 1;
        setState(false);
        if (hero) {
            GlobalVar::fighting = true;
            MsgUtil::dispatchToLua({engine::Value(kFightStateEvent), engine::Value(true)});
        }
        setHpBarState(true);
    }
    playerState = state;
}

// Applies the four values as the record holds them, so a caller writes the record first, as
// UpdateState and jumpTo do.
void UserPlayer::setState(bool force) {
    if (!_data) return;
    setState(_data->fight_state, _data->map_jump_state, _data->map_force_state,
             _data->map_swim_state, force);
}

// Swaps one of the four values for this call and passes the others from the record, which is not
// written. MapJump with 1 during a fight, for instance, passes fight 1 and jump 1 with flying and
// swim as recorded. A state outside the four is ignored.
void UserPlayer::setState(State state, std::int32_t value, bool force) {
    if (!_data) return;
    std::int32_t fight = _data->fight_state;
    std::int32_t jump = _data->map_jump_state;
    std::int32_t flying = _data->map_force_state;
    std::int32_t swim = _data->map_swim_state;
    switch (state) {
        case State::Fight:
            fight = value;
            break;
        case State::MapJump:
            jump = value;
            break;
        case State::MapForce:
            flying = value;
            break;
        case State::MapSwim:
            swim = value;
            break;
        default:
            return;
    }
    setState(fight, jump, flying, swim, force);
}

void UserPlayer::initHeadContainer() {
    // The base goes first, since the labels below are looked up inside the head container.
    AnimalPlayer::initHeadContainer();
    initTitle();
    initGuildName();
    initSpouseName();
    initXianWuStage();
}

void UserPlayer::initTitle() {
    goTitle = childOf(headContainer, "Canvas/Content/title");
    engine::GameObject* title = goTitle.get();
    engine::Transform* iconNode = title ? title->transform()->find("iconTitle") : nullptr;
    if (iconNode) {
        auto* picture = iconNode->gameObject()->getComponent<SimpleBg>();
        if (!picture) {
            engine::Log::info("user add SimpleBg");
            picture = iconNode->gameObject()->addComponent<SimpleBg>();
        }
        titleImage = picture;
    }
    if (_data) setTitle(_data->titleId);
    MsgUtil::dispatchToLua({engine::Value(kCheckTitleEvent)});
}

void UserPlayer::setTitle(std::int32_t titleId) {
    SimpleBg* picture = titleImage.get();
    if (!picture || titleId == m_CurTitleId) return;
    if (titleId == 0) {
        // Forgets the address too, so that the same title loads again later.
        picture->setUrl("");
        setActive(goTitle, false);
        m_CurTitleId = 0;
        return;
    }
    const std::optional<engine::Value::Array> icon =
        ActorScript::GetConf({"designation_cfg", titleId, "icon"});
    if (!icon || icon->size() != 1) {
        engine::Log::error("未找到称号配置:" + std::to_string(titleId));
        // m_CurTitleId is left as it was, so a later call with this id looks the configuration up
        // again.
        setActive(goTitle, false);
        return;
    }
    const engine::Value& name = icon->front();
    const std::string file = name.kind() == engine::ValueKind::Text ? name.asText() : "";
    // Set before setUrl, so that a picture that is ready at once still reports. The title is
    // switched on by onLoadTitle and not here, and the weak hold covers a picture that outlasts
    // the player.
    picture->loadOverFun = [weak = weak_from_this()](const std::string& url) {
        const std::shared_ptr<Thing> self = weak.lock();
        if (auto* player = dynamic_cast<UserPlayer*>(self.get())) player->onLoadTitle(url);
    };
    picture->setUrl("/images/title/" + file);
    m_CurTitleId = titleId;
}

void UserPlayer::onLoadTitle(const std::string&) {
    setActive(goTitle, true);
    SimpleBg* picture = titleImage.get();
    if (!picture) return;
    picture->gameObject()->setActive(true);
    engine::RawImage* image = picture->texture();
    // The rectangle takes the texture's own size, so a 256 by 64 texture is shown at 256 by 64 and
    // not stretched.
    if (const auto& texture = image->texture()) {
        utility::SetRectTransformSize(
            engine::RectTransform::of(image->gameObject()),
            {static_cast<float>(texture->width()), static_cast<float>(texture->height())});
    }
}

void UserPlayer::initGuildName() {
    engine::GameObject* node = childOf(headContainer, "Canvas/Content/guildLabel");
    lblGuildName = node ? node->getComponent<engine::Text>() : nullptr;
    if (_data) setGuildName(_data->guildName);
}

void UserPlayer::setGuildName(const std::optional<std::string>& name) {
    engine::Text* label = lblGuildName.get();
    if (!label) return;
    // A missing name and an empty one both hide the label, whose old text is then left in place.
    const bool shown = name && !name->empty();
    label->gameObject()->setActive(shown);
    if (shown) label->setText(*name);
}

void UserPlayer::initSpouseName() {
    engine::GameObject* node = childOf(headContainer, "Canvas/Content/spouseLabel");
    lblSpouse = node ? node->getComponent<engine::Text>() : nullptr;
    if (_data) setSpouseName(_data->spouseName);
}

void UserPlayer::setSpouseName(const std::optional<std::string>& name) {
    engine::Text* label = lblSpouse.get();
    if (!label) return;
    const bool shown = name && !name->empty();
    label->gameObject()->setActive(shown);
    if (!shown) return;
    // The label reads as the spouse's name followed by what this player is to them, so the
    // player's own gender picks the ending: 1 gives the husband, any other value the wife.
    const bool husband = _data && _data->gender == 1;
    label->setText(*name + TextMgr::getUITranslation(husband ? "的丈夫" : "的妻子"));
}

void UserPlayer::initXianWuStage() {
    engine::GameObject* node = childOf(headContainer, "Canvas/Content/nameAndStage/xianwustage");
    iconXianWuStage = node ? node->getComponent<engine::Image>() : nullptr;
    if (_data) setXianWuStageIcon(_data->xianwuStage);
}

void UserPlayer::setXianWuStageIcon(std::int32_t stage) {
    engine::Image* icon = iconXianWuStage.get();
    if (!icon) return;
    std::optional<std::string> sprite;
    // A stage of 0 or less, or one without a configured icon, leaves the sprite empty, which hides
    // the icon.
    if (stage > 0) sprite = ActorScript::GetConfText({"xianwu_shenjie_cfg", stage, "scene_icon"});
    icon->gameObject()->setActive(sprite.has_value());
    if (sprite) SpriteManager::SetIconSprite(icon, *sprite);
}

void UserPlayer::UpdateGoodEvilNum(std::uint32_t) {
    refreshName();
}

void UserPlayer::SetLDXDFlagIcon(bool attack, bool show) {
    engine::GameObject* flag = childOf(headContainer, "Canvas/Content/nameAndStage/LDXDFlag");
    if (!flag) return;
    // Hiding leaves the last sprite in place; the next showing picks one again.
    if (show) {
        SpriteManager::SetCommonSprite(flag->getComponent<engine::Image>(),
                                       attack ? "s_sjf_lue" : "s_sjf_shou");
    }
    flag->setActive(show);
}

bool UserPlayer::checkIsShield() {
    const bool hidden = AnimalPlayer::checkIsShield();
    // The wing is adjusted only when the base reports hidden, and only for kind PLAYER. Morvath is
    // set on each call, and the base's answer is returned unchanged.
    if (_data && _data->kind == AnKind::PLAYER && hidden) {
        if (engine::GameObject* model = modelOf(wing)) model->setActive(!hidesSmallParts());
    }
    if (engine::GameObject* model = modelOf(morvath)) {
        model->setActive(!GlobalVar::defaultHideSmallTing);
    }
    return hidden;
}

void UserPlayer::doWhileHideShield() {
    AnimalPlayer::doWhileHideShield();
    // The parts are disposed and not merely hidden, so bringing them back means building them
    // anew.
    clearParts();
}

// Parts already gone are passed over, so callers need not know which are left. The halo and the
// jump trails are not included and have their own clearing.
void UserPlayer::clearParts() {
    clearWeapons();
    clearMount();
    clearWing();
    clearMorvath();
}

// Parts whose model has not loaded are passed over, so one that arrives later does not get this
// colour. Morvath is not coloured here.
void UserPlayer::colourParts(engine::Color color, bool hideParticles) {
    for (engine::GameObject* model : {modelOf(mount), modelOf(wing), modelOf(weapon)}) {
        if (model) QOR_EffectUitl::setColor(model->transform(), color, hideParticles);
    }
}

void UserPlayer::doSetAlpha(bool isAlpha) {
    AnimalPlayer::doSetAlpha(isAlpha);
    // Goes into all four channels, so a half-transparent part is darkened by half as well.
    const float channel = isAlpha ? 0.5f : 1.0f;
    const bool player = _data && _data->kind == AnKind::PLAYER;
    // While see-through, particles are hidden for any kind of entity; otherwise only for kind
    // PLAYER, when one of the settings asks for it.
    const bool hide =
        isAlpha || (player && (PlayerData::getInstance().getSettingState(kHideParticlesBit) ||
                               hidesSmallParts()));
    colourParts(engine::Color(channel, channel, channel, channel), hide);
}

void UserPlayer::doFlash(engine::Color32 color, float duration) {
    AnimalPlayer::doFlash(color, duration);
    // Brings channels of 0 to 255 down to fractions: 255 becomes 1 and 51 becomes 0.2.
    colourParts(
        engine::Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f),
        true);
}

void UserPlayer::PlayDeadEffect() {
    AnimalPlayer::PlayDeadEffect();
    PlayerData::getInstance().setSelectedId(-1);
    if (!jumpingToMap) setState(true);
    // The mount and the halo are not cleared here; revive rebuilds these three parts.
    clearWeapons();
    clearWing();
    clearMorvath();
}

// The builders test body, record and ride state for themselves, so nothing is checked here. The
// mount is not rebuilt, as PlayDeadEffect does not clear it itself.
void UserPlayer::revive() {
    initWeapons();
    initWing();
    initMorvath();
    initHaloEffect();
    updateTianGang();
    updateSwordPool();
    CheckRivivedNeedHook();
}

void UserPlayer::CheckRivivedNeedHook() {
    if (isHeroEntity()) HookControl::Instance().CheckRevivedHook();
}

// Changes what is shown without writing the record, so a later initWeapons brings the recorded
// weapon back. An id of -1 hides the model and keeps the part; another id rebuilds it. Nothing
// happens until the present weapon's model is there.
void UserPlayer::ChangeWeapon(std::int32_t weaponId) {
    engine::GameObject* model = modelOf(weapon);
    if (!model) return;
    if (weaponId == -1) {
        model->setActive(false);
        return;
    }
    model->setActive(true);
    if (!_avatar || getRideState() == RideState::Swim) return;
    clearWeapons();
    buildWeapon(weaponId);
}

// Unlike ChangeWeapon, this writes a new id to the record, so later rebuilds keep it. An id of -1
// only hides the model, and the recorded id shows the same model again without a load.
void UserPlayer::ChangeWing(std::int32_t wingId) {
    const std::shared_ptr<UsData> record = usData();
    if (!modelOf(wing) || !record) return;
    if (wingId == -1) {
        showHideWing(false);
        return;
    }
    if (wingId == record->wingId()) {
        showHideWing(true);
        return;
    }
    clearWing();
    if (!_avatar || getRideState() == RideState::Swim) return;
    record->wingData = std::make_shared<QOR_WingData>(wingId, S2CUpdateDescCmd::Wing);
    buildWing();
}

void UserPlayer::showHideWing(bool value) {
    AnimalPlayer::showHideWing(value);
    if (engine::GameObject* model = modelOf(wing)) model->setActive(value);
}

void UserPlayer::updateFightState(std::int32_t value) {
    AnimalPlayer::updateFightState(value);
    if (!jumpingToMap) setState(false);
}

void UserPlayer::jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                        float jumpTime) {
    // Written before setState, which passes on the jump value it finds in the record.
    if (_data) _data->map_jump_state = 1;
    if (!jumpingToMap) setState(false);
    GlobalVar::jumping = true;
    AnimalPlayer::jumpTo(endPos, jumpSpeed, jumpAcc, action, jumpTime);
}

void UserPlayer::OnCompleteJumping() {
    AnimalPlayer::OnCompleteJumping();
    if (_data) _data->map_jump_state = 0;
    // With jumpingToMap set, the record's jump value is cleared but GlobalVar::jumping and the
    // trails are left as they are.
    if (jumpingToMap) return;
    GlobalVar::jumping = false;
    setState(false);
    if (!isJumpOver) return;
    // Cleared before initJumpEffect, which reads this flag to decide that the trails are to be
    // hidden.
    isJumpOver = false;
    initJumpEffect();
}

void UserPlayer::jumpOver(float endX, float endY, std::int32_t actionStep) {
    // Set before the base call, so that a jump that completes within it still finds the flag and
    // ends the trails.
    isJumpOver = true;
    AnimalPlayer::jumpOver(endX, endY, actionStep);
    initJumpEffect();
}

void UserPlayer::playAttackEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    if (!vo || !vo->skillData || !vo->skillData->data || !canShowAttackEffect(this)) return;
    // The effect belongs to the current attack step; a step without one plays nothing.
    const std::optional<std::string> effect =
        vo->skillData->data->getActionEffect(vo->skillData->attack_step);
    if (!effect || effect->empty()) return;
    // Needs the player to be shared-owned and throws otherwise, whereas weak_from_this in the
    // callbacks would just be empty.
    const auto self = std::dynamic_pointer_cast<ThingPlayer>(shared_from_this());
    QOR_EffectManager::getInstance().playActionEffect(self, *effect, vo->targetPoint.x,
                                                      vo->targetPoint.y, nullptr);
}

void UserPlayer::clearRes(bool hide) {
    // Before the base call, while the body can still be taken off the mount.
    clearParts();
    AnimalPlayer::clearRes(hide);
    if (engine::GameObject* node = faceCamObj.get()) engine::Object::destroy(node);
    faceCamObj = nullptr;
    // Matches neither 0 nor the last title, so the next setTitle runs in full even for the same
    // title.
    m_CurTitleId = -1;
    clearHalo();
}

void UserPlayer::dispose() {
    // Lets a second call, such as the one from the destructor, do nothing.
    if (disposed()) return;
    AnimalPlayer::dispose();
    clearParts();
    clearJumpEffect();
}
