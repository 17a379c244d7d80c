/*
 * Builds a dropped item's body, watches how near the hero is and, once it is picked up, flies it
 * to the bag button. Glow bundles load separately and are attached to the body by their callbacks.
 * Starting the flight sets waitDispose, which can make dispose return without doing anything, so
 * code that means to end the drop clears that flag first. During the flight a shared list owns the
 * drop, and dispose takes it off again.
 */
#include "entities/world_objects/DropItemThing.h"

#include <algorithm>
#include <vector>

#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/ToolUtil.h"
#include "data/PackConfig.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/RecordRow.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "resources/LoadManager.h"
#include "ui/NumberSprite.h"
#include "ui/UICreate.h"
#include "ui/ViewTree.h"
#include "world/AudioManager.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

namespace {

constexpr int kLabelFontSize = 20;
constexpr float kGlowKeepSeconds = 5;

// Drops flying to the bag button, kept alive until they land even when the registry has let
// them go (the server usually destroys a drop as soon as it is picked up). Never destroyed: a
// drop left at exit must not outlive the engine it draws with.
std::vector<std::shared_ptr<Thing>>& inFlight() {
    static auto* drops = new std::vector<std::shared_ptr<Thing>>();
    return *drops;
}

bool inBossDup() {
    return MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eBossDup);
}

engine::Color colorOf(engine::Color32 c) {
    // Maps bytes to the range 0 to 1: 255 becomes 1 and 51 becomes 0.2.
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

std::int32_t heroSceneId() {
    const auto& hero = PlayerData::getInstance().data();
    return hero ? hero->scene_id : 0;
}

}  // namespace

DropItemThing::DropItemThing() = default;

DropItemThing::~DropItemThing() {
    // With the flag still set, dispose could return early and leave the body behind.
    waitDispose = false;
    DropItemThing::dispose();
}

SceneObjData* DropItemThing::itemData() const {
    return dynamic_cast<SceneObjData*>(_data.get());
}

bool DropItemThing::isCanPickup() const {
    const SceneObjData* item = itemData();
    // A drop already on its way has waitDispose set, so it cannot be picked up twice.
    return _avatar && item && item->canPickup() && !waitDispose;
}

bool DropItemThing::IsClickToSelecte() {
    // While hooking, drops count as selected, though the short click range still applies in
    // frameScript.
    if (GlobalVar::hooking) return true;
    return selected();
}

void DropItemThing::loadBody() {
    if (engine::GameObject* container = headContainer.get()) container->setActive(false);
    // Remembered so that finish can tell whether the hero has changed scene since.
    sceneId = heroSceneId();
    if (!_data || !root) return;
    if (engine::GameObject* old = _avatar.get()) engine::Object::destroy(old);
    engine::GameObject* body = engine::GameObject::create(std::to_string(_data->roleId));
    _avatar = body;
    const std::string cid = _data->cid().value_or("");
    PackConfig::Row row = PackConfig::getItemConfig(std::string_view(cid));
    // The cid may belong to either table; gems are asked only when the item table has no row.
    if (!row) row = PackConfig::getGemConfig(cid);
    // A record that is not a scene object counts as a single item. The label joins name and
    // amount, as in "Gemx3".
    const std::int32_t amount = itemData() ? itemData()->amount : 1;
    const std::string text =
        RecordRow::text(row, "Name").value_or("") + "x" + std::to_string(amount);
    color = RecordRow::integer(row, "Quality");

    engine::TextMesh* label = UICreate::createSceneLabel(body, text, 0, 0, 0, 0, kLabelFontSize);
    label->color = colorOf(ToolUtil::getPropsColor(color));
    label->anchor = engine::TextAnchor::MiddleCenter;
    label->transform()->setLocalPosition({0, -0.5f, 0});
    lblItemName = label;
    // The shadow is a copy of the label, made after text, colour and anchor are set so that it
    // matches. It then turns black and shifts slightly. As the label's child it is hidden along
    // with it.
    engine::GameObject* shade =
        engine::GameObject::instantiate(*label->gameObject(), label->transform(), false);
    if (auto* copy = shade->getComponent<engine::TextMesh>()) copy->color = engine::Color::black();
    shade->transform()->setLocalPosition({0.1f, -0.2f, 0.05f});

    if (const auto icon = RecordRow::text(row, "Icon")) {
        UICreate::createSceneSprite(body, *icon, 0, 0, {});
    }
    engine::Transform* rootTransform = root->transform();
    // The record's second coordinate is the world's z, because the ground is the x-z plane.
    rootTransform->setPosition({_data->px, 0, _data->py});
    rootTransform->setEulerAngles({180, 0, 0});
    body->transform()->setParent(rootTransform, true);
    // Angles, scale and position are local to the root, so they are set after the body has its
    // parent.
    body->transform()->setLocalEulerAngles({32, 0, 0});
    body->transform()->setLocalScale(NumberSprite::DEFAULT_NUMSIZE);
    body->transform()->setLocalPosition({0, 0.45f, 0});
    initBoxCollider();
    // Comes after the body is stored in _avatar, because a glow that arrives without a body is
    // only logged as an error.
    CreateEffect(color);
    // Drops in a boss dungeon start their flight without the default wait of 0.1 seconds.
    if (inBossDup()) delayMoveTime = 0;
}

// The result holds references to this drop's own members: writing to res or go through it changes
// the drop. It must not outlive the drop.
DropItemThing::Glow DropItemThing::glow(bool special) {
    if (special) {
        return {EffectSpecialPath, EffectSpecialName, kSpecialEffectOwner,
                m_SEffectRes,      m_SpecialEffectGo, {0, 0, -1}};
    }
    return {EffectPath, EffectName, kEffectOwner, m_EffectRes, m_EffectGo, {0, 0, 0.1f}};
}

// Loading and cancelling both take their delegate from here, so that removeLoad is given the same
// binding the load was started with.
LoadRequest::DownCompleteDelegate DropItemThing::glowCompletion(bool special) {
    return special ? LoadRequest::DownCompleteDelegate::bind(this,
                                                             &DropItemThing::onLoadedSpecialEffect)
                   : LoadRequest::DownCompleteDelegate::bind(this, &DropItemThing::onLoadedEffect);
}

void DropItemThing::CreateEffect(std::int32_t quality) {
    // Below 2 there is no glow, 2 and 3 get the plain one, and from 4 on the special one is added.
    // Quality 4 asks for "effects/scene/drop_s_4" and "effects/scene/drop_4".
    if (quality < 2) return;
    const std::string suffix = std::to_string(quality);
    // The full names stay in the members because attaching, returning and cancelling the glow read
    // them again later.
    EffectPath += suffix;
    EffectName += suffix;
    LoadManager& loader = LoadManager::getInstance();
    if (quality > 3) {
        EffectSpecialPath += suffix;
        EffectSpecialName += suffix;
        loader.LoadSceneBundle(EffectSpecialPath, glowCompletion(true), {}, {}, {}, 2,
                               kGlowKeepSeconds, false);
    }
    loader.LoadSceneBundle(EffectPath, glowCompletion(false), {}, {}, {}, 2, kGlowKeepSeconds,
                           false);
}

void DropItemThing::takeGlow(bool special, LoadRequest& request) {
    Glow g = glow(special);
    LoadManager& loader = LoadManager::getInstance();
    // Kept even when the bundle lacks the named object, so that returnGlow can still hand the
    // resource back under the same owner tag.
    g.res = loader.getResource(request, g.owner);
    if (const auto prefab = LoadManager::GetSceneObject(g.res, g.name))
        g.go = prefab->instantiate();
    placeGlow(special);
}

void DropItemThing::placeGlow(bool special) {
    Glow g = glow(special);
    engine::GameObject* body = _avatar.get();
    // The bundle can finish after the body is gone; the glow then stays unattached.
    if (!body) {
        engine::Log::error(kGoneError);
        return;
    }
    engine::GameObject* go = g.go.get();
    if (!go) return;
    go->transform()->setParent(body->transform(), true);
    go->transform()->setLocalPosition(g.position);
}

void DropItemThing::onLoadedEffect(LoadRequest& request, const std::any&) {
    takeGlow(false, request);
}

void DropItemThing::InitEffect() {
    placeGlow(false);
}

void DropItemThing::onLoadedSpecialEffect(LoadRequest& request, const std::any&) {
    takeGlow(true, request);
}

void DropItemThing::InitSpecialEffect() {
    placeGlow(true);
}

void DropItemThing::frameScript() {
    // Runs before the pickup checks, because a flying drop fails isCanPickup and would never move
    // if this came after them.
    MoveToBag();
    SceneObjData* item = itemData();
    if (!isCanPickup() || GlobalVar::roleId == 0 || !item) return;
    const auto hero = ThingUtil::instance().getThingById(GlobalVar::roleId);
    if (!hero) return;
    tempDis = engine::Vector2::distance(hero->currentPoint(), _currentPoint);
    // At distance 3 only an automatic drop is taken; a selected one needs the hero closer than
    // 0.5. Both limits are exclusive.
    if ((item->isAutoPickUp() && tempDis < kAutoPickupRange) ||
        (IsClickToSelecte() && tempDis < kClickPickupRange)) {
        pickup();
    }
}

void DropItemThing::pickup() {
    if (_data) {
        // The scripts get the id before the flight starts, while the record is certainly there.
        LuaManager::instance().playLua("", kPickupFunction, {engine::Value(_data->CharId())});
    }
    play();
}

void DropItemThing::play() {
    // Without a body there is nothing to fly, and leaving waitDispose unset keeps dispose from
    // being held up.
    if (!_avatar) {
        engine::Log::info("avatar is null");
        return;
    }
    waitDispose = true;
    if (engine::TextMesh* label = lblItemName.get()) label->gameObject()->setActive(false);
    m_StartMove = true;
    m_Bag = GlobalVar::BagBtnGo.get();
    AudioManager::play(std::string(kPickSound));
    auto& drops = inFlight();
    auto self = weak_from_this().lock();
    // The lock is empty when no shared pointer owns the drop, which then flies unlisted. The
    // search keeps a second call from listing it twice.
    if (self && std::ranges::find(drops, self) == drops.end()) drops.push_back(std::move(self));
}

void DropItemThing::MoveToBag() {
    if (!m_StartMove) return;
    const auto delta = static_cast<float>(engine::Time::deltaTime());
    delay_move_tiemr += delta;
    if (delay_move_tiemr < delayMoveTime) return;
    // The bag button may only come later (the scripts set it).
    if (!m_Bag) m_Bag = GlobalVar::BagBtnGo.get();
    engine::GameObject* bag = m_Bag.get();
    engine::GameObject* body = _avatar.get();
    if (!bag || !body) return;
    // Worked out anew each frame, so the flight follows the button when it or the camera moves.
    const engine::Vector3 target = UIToWorld(bag->transform()->position());
    const engine::Vector3 from = body->transform()->position();
    // Covers a share of the remaining way: at 0.02 seconds a frame the factor is 0.2, so the drop
    // slows as it nears the button.
    const engine::Vector3 next = engine::Vector3::lerp(from, target, delta * kFlightSpeed);
    // Tests the length of this step, not the distance left. With a factor of 0.2 the flight ends
    // at about 0.5 units from the button.
    if (engine::Vector3::distance(next, from) > kFlightEndStep) {
        body->transform()->setPosition(next);
        return;
    }
    endFlight();
}

void DropItemThing::endFlight() {
    // Cleared first, or dispose would take the drop for one still in flight and return.
    waitDispose = false;
    dispose();
    stop();
}

engine::Vector3 DropItemThing::UIToWorld(engine::Vector3 position) {
    const engine::Camera* ui = ViewTree::layerCamera();
    engine::Vector3 screen = ui ? ui->worldToScreenPoint(position) : position;
    // The projection has put the depth from the UI camera into z; the point's own z goes back in
    // as the depth for the main camera.
    screen.z = position.z;
    const engine::Camera* world = engine::Camera::main();
    return world ? world->screenToWorldPoint(screen) : screen;
}

void DropItemThing::finish() {
    waitDispose = false;
    // A drop of the scene the hero is still in stays; onFinished, in contrast, disposes in either
    // case.
    if (heroSceneId() != sceneId) dispose();
}

void DropItemThing::onFinished() {
    waitDispose = false;
    dispose();
}

void DropItemThing::returnGlow(bool special) {
    Glow g = glow(special);
    LoadManager& loader = LoadManager::getInstance();
    // An instance goes back together with its resource, and a resource without one goes back
    // alone. Clearing both members makes a second call do nothing.
    if (g.res) {
        if (engine::GameObject* go = g.go.get()) {
            loader.returnResource(g.res, g.owner, g.name, go);
        } else {
            loader.returnResource(g.res, g.owner);
        }
    }
    g.res = nullptr;
    g.go = nullptr;
}

void DropItemThing::clearRes(bool hide) {
    returnGlow(false);
    returnGlow(true);
    LoadManager& loader = LoadManager::getInstance();
    // A glow may still be loading at this point, so pending requests are cancelled as well as
    // finished ones returned.
    loader.removeLoad(EffectPath, glowCompletion(false));
    loader.removeLoad(EffectSpecialPath, glowCompletion(true));
    AnimalPlayer::clearRes(hide);
}

void DropItemThing::dispose() {
    // The wait is respected while something can still end it: a bag button to fly to, or the
    // registry that still holds the drop.
    if (waitDispose && (GlobalVar::BagBtnGo || isRegistered())) return;
    // Left by the registry while it waits for a bag button: nothing would ever end the wait.
    waitDispose = false;
    if (!disposed()) {
        if (engine::GameObject* body = _avatar.get()) engine::Object::destroy(body);
        _avatar = nullptr;
        AnimalPlayer::dispose();
    }
    // Runs even for a drop disposed earlier, and comes last because letting go of the list's entry
    // can destroy this object.
    releaseFlight();
}

bool DropItemThing::isRegistered() const {
    // Compares the object itself, since the registry may hold another thing under the same id.
    return _data && ThingUtil::instance().getThingById(_data->roleId).get() == this;
}

void DropItemThing::releaseFlight() {
    auto& drops = inFlight();
    // Searches by plain address because weak_from_this gives no owner once the destructor is
    // running.
    const auto found = std::ranges::find_if(
        drops, [this](const std::shared_ptr<Thing>& drop) { return drop.get() == this; });
    if (found == drops.end()) return;
    // The last owner may be this entry: let it go after the list no longer holds it.
    const std::shared_ptr<Thing> last = std::move(*found);
    drops.erase(found);
}
