/*
 * Adds what surrounds an entity's body: shadow, selection ring, head container with name, pop text
 * and health bar, extra effects and the action state. initData starts the shadow and the head
 * container, which do not wait for the body; loadBodyComplete later moves the container to the
 * body's name pivot and builds the animation control. forceUpdate sets an action, and
 * OnExitAnimation counts its plays down until actionEnd starts the follow-up. What is borrowed has
 * to go back under the same owner or pool name: clearRes handles the body's effects and the ring,
 * dispose the shadows.
 */
#include "entities/core/ThingPlayer.h"

#include <array>

#include "combat/HookControl.h"
#include "combat/effects/QOR_AnimationResidueData.h"
#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "data/JsonUtil.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/motion/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/UsData.h"
#include "entities/world_objects/NpcPlayer.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/SpriteManager.h"
#include "ui/QOR_TextTweenDelay.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

namespace {

constexpr std::int32_t kDeathAction = 4;
constexpr std::int32_t kSpritePoolMax = 500;
constexpr float kNoBodyHeadHeight = 2;
constexpr float kBodyHeadHeight = 0.2f;
constexpr const char* kLongMaiOwner = "longmai_di";
constexpr const char* kEffectOwner = "CharEffect";
constexpr const char* kGoneLog = "回调时自己已销毁2";
constexpr std::array<DupType, 7> kBossHateDungeons{
    DupType::eBossDup,     DupType::eBossHome,     DupType::eBossWild, DupType::eBossKF,
    DupType::eKFWorldBoss, DupType::eWorldBossNew, DupType::eBMBoss};

double now() {
    return engine::Time::realtimeSinceStartup();
}

engine::Transform* transformOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* go = object.get();
    return go ? go->transform() : nullptr;
}

engine::GameObject* childOf(const engine::Ref<engine::GameObject>& object, std::string_view path) {
    engine::Transform* t = transformOf(object);
    engine::Transform* found = t ? t->find(path) : nullptr;
    return found ? found->gameObject() : nullptr;
}

template <typename T>
T* componentAt(const engine::Ref<engine::GameObject>& object, std::string_view path) {
    engine::GameObject* go = childOf(object, path);
    return go ? go->getComponent<T>() : nullptr;
}

// Overwrites the whole local transform, so it belongs after parenting; whatever pose the
// reparenting left is replaced.
void place(engine::GameObject* go, engine::Vector3 position, engine::Vector3 euler,
           engine::Vector3 scale) {
    engine::Transform* t = go->transform();
    t->setLocalPosition(position);
    t->setLocalEulerAngles(euler);
    t->setLocalScale(scale);
}

// A sprite of the common atlas from the named pool, or a new one, active under the parent.
engine::SpriteRenderer* takePoolSprite(engine::GameObject* parent, const std::string& spriteName,
                                       const char* pool) {
    QOR_PoolManager::initTypePool<engine::SpriteRenderer>(kSpritePoolMax);
    auto* renderer = QOR_PoolManager::getFromPool<engine::SpriteRenderer>(pool);
    if (renderer) {
        // Taken out explicitly, so the next caller does not get the same renderer.
        QOR_PoolManager::removeOne<engine::SpriteRenderer>(renderer, pool);
    } else {
        renderer = engine::GameObject::create(spriteName)->addComponent<engine::SpriteRenderer>();
    }
    // A pooled renderer may still carry another sprite and name, as the two ring kinds share one
    // pool, so both are set again.
    renderer->setSprite(SpriteManager::find(MyUISettings::newcommon(), spriteName));
    engine::GameObject* go = renderer->gameObject();
    go->setName(spriteName);
    go->transform()->setParent(parent->transform(), false);
    go->setActive(true);
    return renderer;
}

// Deactivated and unparented into its pool; destroyed when the pool is full.
void returnPoolSprite(const engine::Ref<engine::SpriteRenderer>& sprite, const char* pool) {
    engine::SpriteRenderer* renderer = sprite.get();
    if (!renderer) return;
    engine::GameObject* go = renderer->gameObject();
    go->setActive(false);
    // Detached from the entity, otherwise the sprite would be destroyed together with the root.
    go->transform()->setParent(nullptr, false);
    if (!QOR_PoolManager::returnToPool<engine::SpriteRenderer>(renderer, pool)) {
        engine::Object::destroy(go);
    }
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.get()) go->setActive(active);
}

// The fill of hp out of maxHp; an empty maximum shows an empty bar.
float fillOf(std::int32_t hp, std::int32_t maxHp) {
    // The cast comes before the division: 50 of 200 gives 0.25, where whole numbers would give 0.
    // The result is not clamped.
    return maxHp > 0 ? static_cast<float>(hp) / static_cast<float>(maxHp) : 0.0f;
}

}  // namespace

ThingPlayer::ThingPlayer()
    : bossshadowpath("effects/gw/gw_jiaodi"),
      bossshadowname("GW_jiaodi"),
      LongMaiDiPath("effects/scene/longmai_di"),
      swimDivingPath("effects/swim/diving"),
      swimIdlePath("effects/swim/idle"),
      swimSwimingPath("effects/swim/swiming") {}

ThingPlayer::~ThingPlayer() {
    // Has to run here, because in ~Thing this class's override is no longer reached. It marks the
    // entity as disposed, so the base destructor's call does nothing.
    ThingPlayer::dispose();
}

bool ThingPlayer::isHero() const {
    // False as long as either record is absent, so early callers treat the entity as someone else.
    const auto& hero = PlayerData::getInstance().data();
    return _data && hero && _data->roleId == hero->roleId;
}

bool ThingPlayer::isBoss() const {
    return _data && _data->isboss() == 1;
}

void ThingPlayer::initData(std::shared_ptr<ThingData> value) {
    // The base goes first: the shadow and the head container both need the root and the record it
    // sets up.
    Thing::initData(std::move(value));
    initShadow();
    initHeadContainer();
}

// One binding for the request in initShadow and for its cancellation in dispose.
QOR_PoolManager::GoCallback ThingPlayer::bossShadowCallback() {
    return QOR_PoolManager::GoCallback::bind(this, &ThingPlayer::onGetBossShadow);
}

void ThingPlayer::initShadow() {
    if (!root || !_data || GlobalVar::MapEditMode) return;
    // Bosses get a pooled decal through a callback, whatever the simple-shadow switch and
    // showShadow say.
    if (isBoss()) {
        QOR_PoolManager::getGoFromPool(bossshadowpath, bossshadowname, bossShadowCallback());
        return;
    }
    // The last test keeps a repeated initData from taking a second sprite and losing the first.
    if (!GlobalVar::useSimpleShadow || !_data->showShadow || shadow) return;
    shadow = takePoolSprite(root.get(), "common_shadow", kShadowPool);
    initShadowPos();
}

void ThingPlayer::onGetBossShadow(engine::GameObject* go) {
    bossshadow = go;
    initShadowPos();
}

void ThingPlayer::initShadowPos() {
    if (GlobalVar::MapEditMode || !root || !_data) return;
    if (isBoss()) {
        if (engine::GameObject* decal = bossshadow.get()) {
            decal->transform()->setParent(root->transform(), true);
            place(decal, {0, 0.15f, 0}, {90, 0, 0}, {1, 1, 1});
        }
        return;
    }
    engine::SpriteRenderer* sprite = shadow.get();
    if (!GlobalVar::useSimpleShadow || !_data->showShadow || !sprite) return;
    engine::GameObject* go = sprite->gameObject();
    go->transform()->setParent(root->transform(), true);
    // Turned 90 degrees about x to lie flat, just above the selection ring at 0.01.
    place(go, {0, 0.02f, 0}, {90, 0, 0}, {1, 1, 1});
    const bool smallThing = _data->kind == AnKind::PET || _data->kind == AnKind::FOLLOWER;
    // Hidden along with the small entity it belongs to; loadBodyComplete switches it on again when
    // a body arrives.
    if (GlobalVar::defaultHideSmallTing && smallThing) go->setActive(false);
}

void ThingPlayer::setHeightPos(float height) {
    Thing::setHeightPos(height);
    if (engine::SpriteRenderer* sprite = shadow.get()) {
        // The shadow shrinks with height: scale 1 on the ground, 0.7 at 250, and 0.4 from 500
        // upwards, where max stops the fall.
        const float k = std::max(0.0f, 500 - height) * 0.6f / 500 + 0.4f;
        sprite->gameObject()->transform()->setLocalScale({k, k, k});
    }
}

void ThingPlayer::initHeadContainer() {
    if (!root || !_data) return;
    if (_data->kind == AnKind::COLLECT || _data->kind == AnKind::SCENE_OBJ) return;
    // Set before the load starts, because _headLoadedSuccess reads it to decide whether the
    // container begins hidden.
    islittlemonster = _data->kind == AnKind::MONSTER && !isBoss();
    LoadManager::getInstance().LoadSync(
        LoadFileType::ATLAS, kHeadContainerUrl,
        LoadRequest::DownCompleteDelegate::bind(this, &ThingPlayer::_headLoadedSuccess), {},
        LoadRequest::ErrorDelegate::bind(this, &ThingPlayer::_headLoadFailed), 60);
}

void ThingPlayer::_headLoadFailed(LoadRequest&) {
    engine::Log::error(std::string(kHeadContainerUrl) + "加载失败");
}

void ThingPlayer::_headLoadedSuccess(LoadRequest& request, const std::any&) {
    LoadManager& loader = LoadManager::getInstance();
    const auto result = loader.getResource(request, kHeadOwner);
    const auto prefab = LoadManager::GetSceneObject(result, "headContainer");
    // Returned before the checks, so the early exit below leaves nothing borrowed.
    if (result) loader.returnResource(result, kHeadOwner);
    // root is empty once the entity has been disposed, and there is then nothing to hang the
    // container on.
    if (!prefab || !root) {
        engine::Log::error("HeadContainer加载失败");
        return;
    }
    engine::GameObject* container = prefab->instantiate();
    container->setName("HC");
    // Before the body is there this is the root; loadBodyComplete moves the container once the
    // real pivot exists.
    engine::Transform* pivot = namepivot();
    container->transform()->setParent(pivot ? pivot : root->transform(), true);
    headContainer = container;
    initHeadContainerPos();
    // An ordinary monster's container stays off until setHpBarState(true) shows it.
    container->setActive(!islittlemonster);
    // The calls from here on look up their parts inside headContainer, so they must follow its
    // assignment.
    initName();
    initPopText();
    initBossHateImg();
    initHpBar();
}

void ThingPlayer::initHeadContainerPos() {
    engine::Transform* t = transformOf(headContainer);
    if (!t) return;
    // With a body the container sits 0.2 above its parent, normally the name pivot; without one it
    // sits 2 above the root.
    t->setLocalPosition({0, _avatar ? kBodyHeadHeight : kNoBodyHeadHeight, 0});
    // This sets the rotation itself, not the local one, so the title keeps its angle whichever way
    // the entity faces.
    t->setRotation(QOR_Direction2D::TITLE_RATATION);
}

void ThingPlayer::faceDir(std::int32_t degrees) {
    Thing::faceDir(degrees);
    if (engine::Transform* t = transformOf(headContainer)) {
        // The base may have turned an NPC's root at once, taking the container with it, so the
        // title is set straight again.
        t->setRotation(QOR_Direction2D::TITLE_RATATION);
    }
}

// Called by the base after each step of a turn, for the same correction while the root is still
// rotating.
void ThingPlayer::onfaceDirUpdated() {
    if (engine::Transform* t = transformOf(headContainer)) {
        t->setRotation(QOR_Direction2D::TITLE_RATATION);
    }
}

void ThingPlayer::initName() {
    titleText = componentAt<engine::Text>(headContainer, "Canvas/Content/nameAndStage/nameLabel");
    engine::Text* label = titleText.get();
    if (!label || !_data) return;
    // Monsters and entities without a nickname start with the label off. The text is filled in all
    // the same, so settitletext can show it later.
    const bool shown = _data->kind != AnKind::MONSTER && _data->nickname() != "";
    label->gameObject()->setActive(shown);
    refreshName();
}

void ThingPlayer::refreshName() {
    engine::Text* label = titleText.get();
    if (label && _data) label->setText(_data->titleTxt());
}

void ThingPlayer::settitletext(bool isact) {
    if (engine::Text* label = titleText.get()) label->gameObject()->setActive(isact);
}

void ThingPlayer::initPopText() {
    goPop = childOf(headContainer, "Canvas/Pop");
    lblPop = componentAt<engine::Text>(headContainer, "Canvas/Pop/Text");
    // Shows a text that was asked for before the container had loaded; its duration starts now.
    if (!poptextchache.empty()) PopText(poptextchache, poptextdurationchache);
}

void ThingPlayer::PopText(const std::string& des, float duration) {
    engine::Text* label = lblPop.get();
    if (!label) {
        // Without a label the request is parked for initPopText. There is one place, so a later
        // request replaces an earlier one.
        poptextchache = des;
        poptextdurationchache = duration;
        return;
    }
    setActive(goPop, true);
    popTextHideTime = now() + duration;
    label->setText(des);
}

void ThingPlayer::initBossHateImg() {
    BossHateImg = componentAt<engine::Image>(headContainer, "Canvas/Content/BossHateImg");
    engine::Image* icon = BossHateImg.get();
    if (!icon) return;
    // Off by default; for players the hate list then decides whether it comes on.
    icon->gameObject()->setActive(false);
    if (_data && _data->kind == AnKind::PLAYER) {
        SetBossHateImg(!ThingUtil::instance().GetBossHateListByRoldId(_data->roleId).empty());
    }
}

void ThingPlayer::SetBossHateImg(bool show) {
    engine::Image* icon = BossHateImg.get();
    if (!icon) return;
    // The icon needs both the caller's wish and a dungeon from kBossHateDungeons; elsewhere show =
    // true still leaves it off.
    const bool bossDungeon = MapUtil::CheckDupType(GlobalVar::duplicateId, kBossHateDungeons);
    const bool visible = show && bossDungeon;
    icon->gameObject()->setActive(visible);
    // The sprite is assigned on the first showing and kept afterwards.
    if (visible && !icon->sprite()) SpriteManager::SetCommonSprite(icon, "tb_dlgs");
}

void ThingPlayer::initHpBar() {
    hpObj = childOf(headContainer, "RoleHp");
    engine::GameObject* bar = hpObj.get();
    if (!bar) return;
    hpNow = componentAt<engine::Image>(hpObj, "Hp/NowHp");
    hpReduce = componentAt<engine::Image>(hpObj, "Hp/ReduceHp");
    bar->transform()->setLocalPosition({0, 0.12f, 0});
    const auto& hero = PlayerData::getInstance().data();
    const std::int32_t camp = _data ? _data->camp_id() : 0;
    // A camp of 0 or less counts as hostile, and so does any camp while the hero's record is
    // absent. With both in camp 2 the bar keeps the sprites it came with.
    const bool enemyCamp = camp <= 0 || !hero || camp != hero->camp_id();
    if (enemyCamp && _data && _data->kind == AnKind::MONSTER && MyUISettings::newcommon()) {
        SpriteManager::SetCommonSprite(hpNow.get(), "zd_xgxt_01");
        SpriteManager::SetCommonSprite(hpReduce.get(), "zd_xgxt_02");
    }
    temp = bar->getComponent<TweenFillAmount>();
    // Without a tween on the bar itself, one is added to the rear image. If that gives none
    // either, sethp sets the rear fill directly.
    if (!temp && hpReduce) {
        temp = dynamic_cast<TweenFillAmount*>(
            hpReduce->gameObject()->addComponent(std::string_view("TweenFillAmount")));
    }
    if (TweenFillAmount* tween = temp.get()) tween->duration = kHpRollSeconds;
}

void ThingPlayer::setHpBarState(bool value) {
    // The hero's own bar is left alone here, whichever state is asked for.
    if (isHero()) return;
    // An ordinary monster's whole container goes on and off with its bar; for the others just the
    // bar is switched.
    if (islittlemonster) setActive(headContainer, value);
    setActive(hpObj, value);
}

void ThingPlayer::setHeadContainer(bool value) {
    setActive(headContainer, value);
}

void ThingPlayer::updateLife(std::int32_t value, std::int32_t maxValue) {
    engine::Image* now = hpNow.get();
    engine::Image* reduce = hpReduce.get();
    if (!now || !reduce) return;
    setHpBarState(true);
    // Both images jump to the value, with no roll, and the bar is brought into view first.
    now->setFillAmount(fillOf(value, maxValue));
    reduce->setFillAmount(fillOf(value, maxValue));
}

void ThingPlayer::sethp(std::int32_t hp, std::int32_t maxHp) {
    engine::Image* now = hpNow.get();
    engine::Image* reduce = hpReduce.get();
    if (!now || !reduce) return;
    now->setFillAmount(fillOf(hp, maxHp));
    if (TweenFillAmount* tween = temp.get()) {
        // The front image jumps and the rear one follows: from 100 to 60 of 100 the front shows
        // 0.6 at once while the rear rolls from 1 to 0.6. It starts from the fill it has now, so a
        // hit during a roll continues from there.
        tween->DoRollFillAmount(reduce->fillAmount(), fillOf(hp, maxHp));
    } else {
        reduce->setFillAmount(fillOf(hp, maxHp));
    }
}

bool ThingPlayer::selected() {
    // Reading the flag also hides the health bar, so this getter has an effect on the screen.
    setHpBarState(false);
    return _selected;
}

void ThingPlayer::selected(bool value) {
    // Without this, selecting twice would take a second ring and lose track of the first.
    if (value == _selected) return;
    _selected = value;
    if (!value) {
        // Deselecting gives back the ring and leaves the health bar as it is.
        returnRing();
        return;
    }
    if (!_data || _data->kind == AnKind::SCENE_OBJ) return;
    // Selecting an NPC switches the bar off; the other kinds that get here have it switched on.
    setHpBarState(_data->kind != AnKind::NPC);
    std::string ring;
    if (_data->kind == AnKind::MONSTER) {
        ring = "common_monster_select";
    } else if (_data->kind == AnKind::NPC) {
        ring = "common_npc_select";
    } else if (_data->kind == AnKind::PLAYER) {
        auto* record = dynamic_cast<AnData*>(_data.get());
        // A player the hero can target gets the same ring as a monster, any other player the NPC
        // one.
        const bool attackable =
            record && HookControl::Instance().isTargetSuit(*record, false, false);
        ring = attackable ? "common_monster_select" : "common_npc_select";
    }
    // Kinds without a ring name, such as pets, are selected without a mark on the ground.
    if (ring.empty() || GlobalVar::MapEditMode || !root) return;
    engine::SpriteRenderer* sprite = takePoolSprite(root.get(), ring, kSelectPool);
    place(sprite->gameObject(), {0, 0.01f, 0}, {90, 0, 0}, {1.5f, 1.5f, 1});
    select_shadow = sprite;
}

void ThingPlayer::returnRing() {
    returnPoolSprite(select_shadow, kSelectPool);
    // The reference must go too: the pool may hand this renderer to another entity, and a second
    // return would take it away there.
    select_shadow = nullptr;
}

void ThingPlayer::returnShadow() {
    returnPoolSprite(shadow, kShadowPool);
    shadow = nullptr;
}

engine::Transform* ThingPlayer::namepivot() {
    if (engine::Transform* cached = _namepivot.get()) return cached;
    engine::Transform* body = transformOf(_avatar);
    engine::Transform* pivot = body ? body->find("root/name") : nullptr;
    // Falls back to the root, and the fallback is cached as well. That is why loadBodyComplete and
    // clearRes empty the cache whenever the body changes.
    if (!pivot) pivot = transformOf(root);
    _namepivot = pivot;
    return pivot;
}

engine::Transform* ThingPlayer::tfShadowPivot() {
    engine::Transform* body = transformOf(_avatar);
    // The root stands in only while there is no body. A body without "root/shadow" gives null, so
    // callers must check.
    if (!body) return transformOf(root);
    if (engine::Transform* cached = _tfShadowPivot.get()) return cached;
    _tfShadowPivot = body->find("root/shadow");
    return _tfShadowPivot.get();
}

engine::Transform* ThingPlayer::uiCanvas() {
    // The cache matters beyond speed: FixNamePos moves the canvas out of the container, where the
    // lookup below would no longer find it.
    if (engine::Transform* cached = _uiCanvas.get()) return cached;
    engine::Transform* container = transformOf(headContainer);
    if (container) _uiCanvas = container->find("Canvas");
    return _uiCanvas.get();
}

void ThingPlayer::SetNamePosition() {
    // Works on the cached pivot alone and does nothing until namepivot() has been called.
    engine::Transform* pivot = _namepivot.get();
    if (!pivot || !_data) return;
    if (_data->kind == AnKind::PLAYER) {
        if (auto* record = dynamic_cast<UsData*>(_data.get())) {
            const bool swimming = _rideState == RideState::Swim || _data->map_swim_state == 1;
            pivot->setLocalPosition(record->GetNamePos(swimming));
        }
    } else if (_data->kind == AnKind::NONE) {
        pivot->setLocalPosition({-0.7f, 0, 0.2f});
    }
}

void ThingPlayer::UpBoat(engine::GameObject* boat, const std::string& guadian) {
    engine::Transform* body = transformOf(_avatar);
    if (!body || !boat) return;
    // Stored before FixNamePos, which reads it to find the boat's head container.
    swimBoatGo = boat;
    engine::Transform* seat = boat->transform()->findDeep(guadian);
    // An unknown seat name puts the body on the boat's own transform.
    body->setParent(seat ? seat : boat->transform(), false);
    FixNamePos();
    // Plays action 21 once and then goes on with 21, as the follow-up is the same action.
    forceUpdate(21, false, 1, 21, false);
}

void ThingPlayer::FixNamePos() {
    engine::Transform* canvas = uiCanvas();
    if (!canvas) return;
    if (engine::Camera* camera = engine::Camera::main()) {
        engine::Transform* eye = camera->gameObject()->transform();
        // A stop on the way: the canvas goes under the camera's parent to be given the camera's
        // rotation, and is moved to its target below.
        canvas->setParent(eye->parent(), true);
        canvas->setLocalRotation(eye->rotation());
    }
    engine::Transform* target = transformOf(headContainer);
    engine::GameObject* boat = swimBoatGo.get();
    engine::Transform* boatParent = boat ? boat->transform()->parent() : nullptr;
    // "HC" is the name _headLoadedSuccess gives a container, so this finds one lying beside the
    // boat. If there is none, the entity's own container is used.
    if (engine::Transform* boatHead = boatParent ? boatParent->find("HC") : nullptr) {
        target = boatHead;
    }
    canvas->setParent(target, true);
    canvas->setSiblingIndex(1);
}

void ThingPlayer::DownBoat() {
    engine::Transform* body = transformOf(_avatar);
    if (!body || !root) return;
    if (engine::Transform* canvas = uiCanvas()) {
        // Undoes FixNamePos: back to the own container, with rotation and anchor reset, because
        // both were changed for the boat.
        canvas->setParent(transformOf(headContainer), true);
        canvas->setLocalRotation(engine::Quaternion::identity());
        if (auto* rect = canvas->gameObject()->getComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition({0, 0});
        }
    }
    // The body returns to the root, and the boat is forgotten before the idle action starts.
    body->setParent(root->transform(), false);
    body->setLocalPosition({0, 0, 0});
    swimBoatGo = nullptr;
    forceUpdate(0, false, 1, 0, false);
}

void ThingPlayer::initBoxCollider() {
    engine::GameObject* go = root.get();
    if (!go) return;
    auto* collider = go->getComponent<engine::BoxCollider>();
    // The collider lives on the root and is reused when another body loads, so repeated loads do
    // not pile up colliders.
    if (!collider) collider = go->addComponent<engine::BoxCollider>();
    engine::GameObject* body = _avatar.get();
    auto* own = body ? body->getComponentInChildren<engine::BoxCollider>(true) : nullptr;
    if (own) {
        // The model's own collider hands over its centre and size and is switched off, which
        // leaves the root's as the active one of the two.
        own->setEnabled(false);
        collider->setCenter(own->center());
        collider->setSize(own->size());
    } else {
        collider->setCenter(ThingUtil::Default_Body_Center);
        collider->setSize(ThingUtil::Default_Body_Size);
    }
    boxCollider = collider;
}

void ThingPlayer::AddAnimationListener() {
    engine::GameObject* body = _avatar.get();
    if (!body) return;
    auto* listener = body->getComponent<AnimationListener>();
    // NPCs only get the listener their model brings.
    const bool npc = dynamic_cast<const NpcPlayer*>(this) != nullptr;
    // A listener is added only to a body with an Animator.
    if (!listener && !npc && body->getComponent<engine::Animator>()) {
        listener = body->addComponent<AnimationListener>();
    }
    animationListener = listener;
    // A raw pointer back to this entity; clearRes empties it before the body is handed back.
    if (listener) listener->player = this;
}

void ThingPlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    // The base goes first, since everything below works on the body it creates.
    Thing::loadBodyComplete(request, param);
    if (auto* record = dynamic_cast<AnData*>(_data.get()); record && record->ShowLongMaiDi) {
        initLongMaiDi();
    }
    AddAnimationListener();
    // The cached pivot may be the root from the time without a body. It is dropped so that
    // namepivot() searches the new model.
    _namepivot = nullptr;
    if (engine::GameObject* container = headContainer.get()) {
        container->transform()->setParent(namepivot(), true);
    }
    // The container has a new parent, so its offset changes from 2 to 0.2 if a body was found.
    initHeadContainerPos();
    if (engine::SpriteRenderer* sprite = shadow.get()) sprite->gameObject()->setActive(true);
    // Built anew for each loaded body, replacing the control that belonged to the previous one.
    _animationControl = std::make_unique<QOR_AnimatorControl>(_avatar.get(), *this);
    const std::string effectPath = _data->effectPath().value_or("");
    if (!effectPath.empty()) {
        LoadManager::getInstance().LoadSceneBundle(
            effectPath,
            LoadRequest::DownCompleteDelegate::bind(this, &ThingPlayer::onDownLoadEffect), {}, {},
            {}, 2, 5, false);
    }
    if (getRideState() == RideState::Swim) InitSwimEffect();
}

void ThingPlayer::onDownLoadEffect(LoadRequest& request, const std::any&) {
    const std::string name = _data ? _data->effectName().value_or("") : "";
    if (name.empty()) return;
    LoadManager& loader = LoadManager::getInstance();
    const auto result = loader.getResource(request, kEffectOwner);
    const auto prefab = LoadManager::GetSceneObject(result, name);
    // Given back on every path, before the checks that may end the call.
    if (result) loader.returnResource(result, kEffectOwner);
    if (!prefab || !root) return;
    const std::string pivotName = _data->effectPivot().value_or("");
    engine::Transform* parent = nullptr;
    if (!pivotName.empty()) {
        parent = QOR_ContainerUtil::findBoneTransform(transformOf(_avatar), pivotName);
    }
    // No pivot name, or a bone the body does not have, puts the effect on the root.
    if (!parent) parent = root->transform();
    engine::GameObject* effect = prefab->instantiate();
    effect->transform()->setParent(parent, false);
    effect->transform()->setLocalPosition({0, 0, 0});
}

void ThingPlayer::initLongMaiDi() {
    if (!_avatar) return;
    LoadManager::getInstance().LoadSceneBundle(
        LongMaiDiPath,
        LoadRequest::DownCompleteDelegate::bind(this, &ThingPlayer::_loadLongMaiDiComplete), {}, {},
        {}, 2, 5, false);
}

void ThingPlayer::_loadLongMaiDiComplete(LoadRequest& request, const std::any&) {
    LongMaiDiRes = LoadManager::getInstance().getResource(request, kLongMaiOwner);
    if (auto* bundle = dynamic_cast<BundleLoadParam*>(LongMaiDiRes.get())) {
        LongMaiDi = bundle->getSceneObject(kLongMaiOwner, -1);
    }
    if (!root) {
        engine::Log::error(kGoneLog);
        return;
    }
    engine::GameObject* effect = LongMaiDi.get();
    if (!effect) return;
    effect->transform()->setParent(root->transform(), true);
    effect->transform()->setLocalPosition({0, 0.3f, 0});
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("global_cfg");
    // The configured whole number is scaled by 0.6: an entry of 2 gives a scale of 1.2 on all
    // axes.
    const float scale =
        static_cast<float>(JsonUtil::getInt(table.get(), "BattleDragonView.IntegerValue")) * 0.6f;
    effect->transform()->setLocalScale({scale, scale, scale});
}

// Gathers the fields of one effect: 0 for diving, 1 for idle, anything else for swimming. The
// pointers lead to this entity's own members, so writing through them changes the entity.
ThingPlayer::SwimEffect ThingPlayer::swimEffect(int which) {
    switch (which) {
        case 0:
            return {&swimDivingPath, &swimDivingRes, &swimDivingGo, "swim_diving", {0, 0.1f, 0}};
        case 1:
            return {&swimIdlePath, &swimIdleRes, &swimIdleGo, "swim_idle", {0, 0.1f, 0}};
        default:
            return {&swimSwimingPath,
                    &swimSwimingRes,
                    &swimSwimingGo,
                    "swim_swiming",
                    {-0.004f, 0.035f, 0.362f}};
    }
}

// Loading and cancelling both take their delegate from here, so the binding for an index has to
// stay the same in both.
LoadRequest::DownCompleteDelegate ThingPlayer::swimCompletion(int which) {
    using Completion = LoadRequest::DownCompleteDelegate;
    switch (which) {
        case 0:
            return Completion::bind(this, &ThingPlayer::_loadSwimDivingComplete);
        case 1:
            return Completion::bind(this, &ThingPlayer::_loadSwimIdleComplete);
        default:
            return Completion::bind(this, &ThingPlayer::_loadSwimSwimingComplete);
    }
}

void ThingPlayer::InitSwimEffect() {
    if (!_avatar) return;
    // The three are requested together, so a later change of action only has to switch objects on
    // and off.
    for (int which = 0; which < 3; ++which) {
        LoadManager::getInstance().LoadSceneBundle(*swimEffect(which).path, swimCompletion(which),
                                                   {}, {}, {}, 2, 5, false);
    }
}

void ThingPlayer::takeSwimEffect(int which, LoadRequest& request) {
    const SwimEffect effect = swimEffect(which);
    *effect.res = LoadManager::getInstance().getResource(request, effect.owner);
    if (auto* bundle = dynamic_cast<BundleLoadParam*>(effect.res->get())) {
        *effect.go = bundle->getSceneObject(effect.owner, -1);
    }
    if (!root) {
        engine::Log::error(kGoneLog);
        return;
    }
    engine::GameObject* go = effect.go->get();
    if (!go) return;
    // Starts hidden; SetSwimEffectState decides which effect is seen.
    go->setActive(false);
    go->transform()->setParent(root->transform(), true);
    go->transform()->setLocalPosition(effect.position);
    go->transform()->setLocalScale({1, 1, 1});
}

void ThingPlayer::_loadSwimDivingComplete(LoadRequest& request, const std::any&) {
    takeSwimEffect(0, request);
}

void ThingPlayer::_loadSwimIdleComplete(LoadRequest& request, const std::any&) {
    takeSwimEffect(1, request);
    if (!root) return;
    const std::int32_t action = _animationControl ? _animationControl->GetPlayerAction() : 0;
    // Applies the current action once the idle effect is there; otherwise it would stay hidden
    // until the action next changed. Without an animation control, action 0 counts as floating and
    // shows it.
    SetSwimEffectState(action, 0);
}

void ThingPlayer::_loadSwimSwimingComplete(LoadRequest& request, const std::any&) {
    takeSwimEffect(2, request);
}

void ThingPlayer::SetSwimEffectState(std::int32_t action, std::int32_t oldAction) {
    const bool floating = action == 0 || action == 30000;
    const bool swimming = action == 30001;
    const bool diving = action == 30011 || action == 30012;
    if (engine::GameObject* go = swimDivingGo.get()) {
        // Switched off and on again, so a dive restarts its effect on each call. The other two are
        // left running if they are already active.
        go->setActive(false);
        if (diving) go->setActive(true);
    }
    if (engine::GameObject* go = swimIdleGo.get()) {
        if (!floating) go->setActive(false);
        if (floating && !go->activeSelf()) go->setActive(true);
    }
    if (engine::GameObject* go = swimSwimingGo.get()) {
        if (!swimming) go->setActive(false);
        if (swimming && !go->activeSelf()) go->setActive(true);
    }
    // Keeps the dive effect visible through the action that follows it: going from 30011 to 30001
    // leaves both the diving and the swimming effect on.
    if ((oldAction == 30011 || oldAction == 30012) && swimDivingGo) setActive(swimDivingGo, true);
}

void ThingPlayer::clearSwimEffect(int which) {
    const SwimEffect effect = swimEffect(which);
    LoadManager& loader = LoadManager::getInstance();
    if (*effect.res) {
        // If an object was made it goes back along with its resource; otherwise the resource goes
        // back alone.
        if (engine::GameObject* go = effect.go->get()) {
            loader.returnResource(*effect.res, effect.owner, effect.owner, go);
        } else {
            loader.returnResource(*effect.res, effect.owner);
        }
        *effect.go = nullptr;
        *effect.res = nullptr;
    }
    // Runs whether or not the effect has arrived, so a request still on its way is dropped too.
    loader.removeLoad(*effect.path, swimCompletion(which));
}

void ThingPlayer::ClearSwimEffect() {
    for (int which = 0; which < 3; ++which) clearSwimEffect(which);
}

void ThingPlayer::forceUpdate(std::int32_t action, bool isForce, std::int32_t playTime,
                              std::int32_t endAction, bool resetAct) {
    // Once dead, an entity accepts nothing but the death action, so a late movement or skill call
    // cannot raise it.
    if (_data && _data->isDead() && action != kDeathAction) return;
    // Stored before the control is tested, so the fields reflect the request even while no body is
    // loaded.
    _curAction = action;
    _endAction = endAction;
    _playTime = playTime;
    if (!_animationControl) return;
    // Starts the guard period that OnExitAnimation checks.
    actSetTime = now();
    _animationControl->SetAction(action, _data ? _data->state() : 0, isForce, resetAct);
}

void ThingPlayer::actionEnd() {
    // The play count of -1 means no countdown, so the follow-up action runs until something else
    // is set.
    forceUpdate(_endAction, false, -1, 0, false);
}

void ThingPlayer::OnExitAnimation() {
    // An exit so soon after a change can still belong to the animation being left, so it is not
    // counted against the new one.
    if (now() - actSetTime < kExitGuardSeconds) return;
    if (_playTime == -1) return;
    // With a count of 2 the first exit leaves 1 and the second 0, which starts the follow-up
    // action.
    --_playTime;
    if (_playTime == 0) actionEnd();
}

void ThingPlayer::disappear() {
    if (!_data) return;
    auto* record = dynamic_cast<AnData*>(_data.get());
    // A dead entity stays for kDeadStaySeconds and is then removed by frameScript; a living one
    // goes to delayed removal at once.
    if (record && record->hp() <= 0) {
        disappearTime = now() + kDeadStaySeconds;
        return;
    }
    ThingUtil::instance().delayRemoveThing(_data->roleId);
}

void ThingPlayer::frameScript() {
    Thing::frameScript();
    if (disappearTime > 0 && now() >= disappearTime && _data) {
        // Reset before the removal is requested, so it is requested once and not on every later
        // frame.
        disappearTime = 0;
        ThingUtil::instance().delayRemoveThing(_data->roleId);
    }
    if (popTextHideTime > 0 && now() >= popTextHideTime) {
        setActive(goPop, false);
        popTextHideTime = 0;
        // The finished text is forgotten, otherwise initPopText would show it again on a new
        // container.
        poptextchache.clear();
    }
}

void ThingPlayer::clearRes(bool hide) {
    LoadManager& loader = LoadManager::getInstance();
    if (LongMaiDiRes) {
        if (engine::GameObject* go = LongMaiDi.get()) {
            loader.returnResource(LongMaiDiRes, kLongMaiOwner, kLongMaiOwner, go);
        } else {
            loader.returnResource(LongMaiDiRes, kLongMaiOwner);
        }
        LongMaiDi = nullptr;
        LongMaiDiRes = nullptr;
    }
    loader.removeLoad(LongMaiDiPath, LoadRequest::DownCompleteDelegate::bind(
                                         this, &ThingPlayer::_loadLongMaiDiComplete));
    ClearSwimEffect();
    // Must come before the base call hands the body back: the listener sits on that body and would
    // keep pointing at this entity.
    if (AnimationListener* listener = animationListener.get()) listener->player = nullptr;
    animationListener = nullptr;
    Thing::clearRes(hide);
    returnRing();
    if (engine::GameObject* container = headContainer.get()) {
        // When the body is only hidden or replaced, the container is kept and moved to the root.
        // On final teardown it is destroyed and the health bar references are emptied.
        if (hide && root) {
            container->transform()->setParent(root->transform(), true);
        } else if (!hide) {
            engine::Object::destroy(container);
            headContainer = nullptr;
            hpNow = nullptr;
            hpReduce = nullptr;
            hpObj = nullptr;
        }
    }
    const std::string effectPath = _data ? _data->effectPath().value_or("") : "";
    if (!effectPath.empty()) {
        loader.removeLoad(effectPath, LoadRequest::DownCompleteDelegate::bind(
                                          this, &ThingPlayer::onDownLoadEffect));
    }
    // The pivot may belong to the body that has just gone, so the next use has to look it up
    // again.
    _namepivot = nullptr;
}

void ThingPlayer::doWhileHideShield() {
    const bool smallThing =
        _data && (_data->kind == AnKind::PET || _data->kind == AnKind::FOLLOWER);
    // Pets and followers lose their shadow with the body; other kinds keep theirs on the ground
    // while hidden.
    if (engine::SpriteRenderer* sprite = shadow.get(); sprite && smallThing) {
        sprite->gameObject()->setActive(false);
    }
    Thing::doWhileHideShield();
}

void ThingPlayer::dispose() {
    if (disposed()) return;
    // Pooled shadows are taken back before the base destroys the root, because they hang under it
    // and would be lost to the pool.
    returnShadow();
    if (engine::GameObject* decal = bossshadow.get()) {
        QOR_PoolManager::returnToGoPool(bossshadowpath, bossshadowname, decal);
    }
    bossshadow = nullptr;
    // The same two conditions under which initShadow asks for the decal; this drops a request that
    // has not been answered yet.
    if (isBoss() && !GlobalVar::MapEditMode) {
        QOR_PoolManager::CancelGetGo(bossshadowpath, bossshadowname, bossShadowCallback());
    }
    Thing::dispose();
    disappearTime = 0;
}

std::shared_ptr<QOR_AnimationResidueData> ThingPlayer::getResidueData() const {
    // Null until the first body has loaded, because the control is created there.
    if (!_animationControl) return nullptr;
    return QOR_AnimationResidueData::of(*this);
}

void ThingPlayer::addFightText(std::int32_t type, std::int32_t num, std::int32_t attSource,
                               const ThingPlayer* attacker) const {
    // Both sides need a record, as the text is filed under the two ids; without an attacker
    // nothing is shown.
    if (!_data || !attacker || !attacker->_data) return;
    QOR_TextTweenDelay::getInstance().addTextTween(_data->roleId, attacker->_data->roleId,
                                                   _currentPoint, attacker->_currentPoint, type,
                                                   num, attSource);
}

void ThingPlayer::addSkillFlyTxt(const std::string& wa, const std::string& wn,
                                 const ThingPlayer* attacker) const {
    // The same conditions as for numbers; this form passes two strings instead of a type, an
    // amount and a source.
    if (!_data || !attacker || !attacker->_data) return;
    QOR_TextTweenDelay::getInstance().addTextTween(_data->roleId, attacker->_data->roleId,
                                                   _currentPoint, attacker->_currentPoint, wa, wn);
}
