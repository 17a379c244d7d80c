/*
 * Loads, places and gives back the model of one effect. play stores the placement and, while there
 * is no model, starts a load; loadBodyComplete takes an instance from the bundle and calls play
 * again with the stored values, which then places and shows it. endTime runs on game time and
 * serves both phases, first as a limit on waiting and then as the end of the showing.
 * disposeObject lets go of owner, model and request before the effect returns to its pool.
 */
#include "combat/effects/QOR_EffectBase.h"

#include "combat/effects/QOR_EffectUitl.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Quaternion.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

constexpr const char* kTable = "effect_cfg";

std::int32_t intOr(const engine::Json& row, const char* key, std::int32_t fallback) {
    return row.contains(key) ? ConfigField::getInt(&row, key, kTable) : fallback;
}

float gameTime() {
    return static_cast<float>(engine::Time::time());
}

}  // namespace

std::shared_ptr<const engine::Json> QOR_EffectBase::configRow(const std::string& eid) {
    if (eid.empty()) return nullptr;
    const auto table = QOR_ConfigManager::getInstance().getJsonTable(kTable);
    const engine::Json* row = JsonUtil::getJsonObject(table.get(), eid);
    if (!row || !row->is_object()) return nullptr;
    return std::shared_ptr<const engine::Json>(table, row);
}

QOR_EffectBase::QOR_EffectBase(std::string id) : eId(std::move(id)), epath(eId) {
    const auto row = configRow(eId);
    if (!row) return;
    // Without a row the effect keeps its member defaults and uses its own id as the model name.
    // With a row but no "time" it shows for 45 ms.
    recovery = intOr(*row, "time", 45);
    _deriction = intOr(*row, "direction", 0);
    hang = intOr(*row, "hang", 0);
    limitNum = intOr(*row, "limit_num", -1);
    if (auto path = JsonUtil::getString(row.get(), "path")) epath = *path;
}

const std::string& QOR_EffectBase::effectPath() {
    // Built at the first call and then kept, so a later change of epath would not be seen.
    if (_effectPath.empty()) _effectPath = UrlManager::ModelPath(epath, "effects/fight");
    return _effectPath;
}

bool QOR_EffectBase::canDispose() const {
    return gameTime() > endTime;
}

// Every call makes a new delegate with the same key, which is how clearRes can withdraw the
// request that loadBody made. The weak pointer turns a completion for a destroyed effect into a
// no-op.
LoadRequest::DownCompleteDelegate QOR_EffectBase::completion() {
    return LoadRequest::DownCompleteDelegate::withKey(
        engine::DelegateKey::of(this, &QOR_EffectBase::loadBodyComplete),
        [weak = weak_from_this()](LoadRequest& lr, const std::any& paramObj) {
            if (auto self = weak.lock()) self->loadBodyComplete(lr, paramObj);
        });
}

void QOR_EffectBase::play(const EffectOwnerPtr& self, engine::Vector3 pos,
                          std::optional<QOR_Vec4> rot, engine::Vector3 scale) {
    _self = self;
    _pos = pos;
    _rot = rot;
    _scale = scale;
    // Bounds the wait for a model or an owner: if nothing gets shown, canDispose turns true after
    // kWaitLimit.
    endTime = gameTime() + kWaitLimit;
    engine::GameObject* instance = avatar.get();
    if (!instance) {
        loadBody();
        return;
    }
    // An owner without body or root cannot be placed at; the model is left as it is and the
    // waiting limit stays in force.
    if (!self || !self->ownerBody() || !self->ownerRoot()) return;
    place(*instance, *self);
    instance->transform()->setLocalScale(scale);
    instance->setActive(true);
    // Counted from the showing, so loading time does not shorten it; a recovery of 1500 gives 1.5
    // s.
    endTime = gameTime() + static_cast<float>(recovery) * 0.001f;
}

// hang picks the parent and the frame of the position. 1 and 2 stay under the owner's root and
// move with it, 3 and 4 use the root only to find their starting point, and other values stand in
// the shared container. Owner, body and root must exist, which play checks beforehand.
void QOR_EffectBase::place(engine::GameObject& instance, EffectOwner& owner) {
    engine::Transform* tf = instance.transform();
    engine::Transform* root = owner.ownerRoot()->transform();
    const float bodyHeight = owner.ownerBody()->transform()->position().y;
    const engine::Vector3 p{_pos.x, _pos.y - 0.1f, _pos.z};
    switch (hang) {
        case 1:
            tf->setParent(root);
            tf->setLocalPosition({0, _pos.y, 0});
            // Here _rot holds Euler degrees, while the default case reads the same fields as a
            // quaternion, so its content has to suit the hang value.
            tf->setRotation(_rot ? engine::Quaternion::euler(_rot->sx, _rot->sy, _rot->sz)
                                 : engine::Quaternion::euler(0, -90, 0));
            return;
        case 2:
            tf->setParent(root);
            // The height is scaled by 0.01 in this case only: 150 with the body at world height
            // 0.5 gives a local y of 1.
            tf->setLocalPosition({0, _pos.y * 0.01f - bodyHeight, 0});
            tf->setLocalRotation(engine::Quaternion::identity());
            return;
        case 3:
        case 4:
            tf->setParent(root);
            tf->setLocalPosition({0, _pos.y - bodyHeight + 0.2f, 0});
            tf->setLocalRotation(engine::Quaternion::identity());
            // Left where it was shown: it does not follow the entity.
            tf->setParent(root->parent());
            // p is meant in the space of the root's parent, so the slide has to start after the
            // reparenting.
            if (hang == 4) engine::Tweens::localMove(tf, p, 0.5f);
            return;
        default: {
            engine::GameObject* container = QOR_ContainerUtil::getConainer("Thing");
            tf->setParent(container ? container->transform() : nullptr);
            tf->setLocalPosition(p);
            // 0 gives a fixed heading and 1 the owner's heading at this moment, which is not
            // updated afterwards. Other values use _rot, and without one the instance keeps the
            // rotation it has.
            if (_deriction == 0)
                tf->setRotation(engine::Quaternion::euler(0, -90, 0) * QOR_Direction2D::RIGHT);
            else if (_deriction == 1)
                tf->setRotation(
                    engine::Quaternion::euler(0, -static_cast<float>(owner.ownerDirection()), 0) *
                    QOR_Direction2D::RIGHT);
            else if (_rot)
                tf->setRotation(engine::Quaternion{_rot->sx, _rot->sy, _rot->sz, _rot->sw});
            return;
        }
    }
}

void QOR_EffectBase::loadBody() {
    // Drops the resource and request of an earlier attempt, so a second play during loading
    // replaces the request instead of adding one.
    clearRes();
    effPath = effectPath();
    LoadManager::getInstance().LoadSceneBundle(*effPath, completion(), {}, {}, {}, 2, 50, false);
}

void QOR_EffectBase::loadBodyComplete(LoadRequest& lr, const std::any&) {
    effRes = LoadManager::getInstance().getResource(lr, kOwnerTag);
    auto* bundle = dynamic_cast<BundleLoadParam*>(effRes.get());
    engine::GameObject* instance = bundle ? bundle->getSceneObject(epath, limitNum) : nullptr;
    // Makes the effect disposable at once if no instance came out of the bundle; otherwise play
    // sets a new end time below.
    endTime = -1;
    if (!instance) return;
    avatar = instance;
    // Hidden until play has placed it. If the owner has gone by now, play returns early and the
    // model stays hidden.
    instance->setActive(false);
    QOR_EffectUitl::resetShader(instance->transform(), 1);
    play(_self.lock(), _pos, _rot, _scale);
}

// Works at any stage and can be repeated: a held resource goes back, together with its instance if
// that still exists, and a remembered path has its load removed. Each is reset afterwards, so
// nothing is given back twice.
void QOR_EffectBase::clearRes() {
    auto& loader = LoadManager::getInstance();
    if (effRes) {
        if (engine::GameObject* instance = avatar.get())
            loader.returnResource(effRes, kOwnerTag, epath, instance);
        else
            loader.returnResource(effRes, kOwnerTag);
        avatar.reset();
        effRes.reset();
    }
    if (effPath) {
        loader.removeLoad(*effPath, completion());
        effPath.reset();
    }
}

void QOR_EffectBase::disposeObject() {
    _self.reset();
    if (engine::GameObject* instance = avatar.get()) {
        // A parked model must not be moved on by the slide of its last showing.
        engine::Tweens::kill(instance->transform());
        instance->transform()->setParent(nullptr);
        instance->setActive(false);
    }
    clearRes();
    // Comes last, since a pooled effect may be played again and must not still hold an owner, a
    // model or a request.
    returnToPool();
}
