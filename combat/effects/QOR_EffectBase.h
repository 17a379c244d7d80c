#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "combat/effects/EffectOwner.h"
#include "core/QOR_Vec4.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"
#include "entities/core/AttachedEffect.h"
#include "resources/LoadRequest.h"

class LoadParam;
namespace engine {
class GameObject;
}

// One effect model on screen: its "effect_cfg" settings, fixed at construction, the model it
// loads under the owner tag "Effect", and its placement by the row's hang mode. Objects are
// shared-owned and recycled in the effect manager's pools by effect id. Main thread only.
class QOR_EffectBase : public AttachedEffect, public std::enable_shared_from_this<QOR_EffectBase> {
  public:
    static constexpr const char* kOwnerTag = "Effect";
    // Seconds an effect may wait for its model or its owner's body before the sweep drops it.
    static constexpr float kWaitLimit = 100;

    explicit QOR_EffectBase(std::string eId);
    ~QOR_EffectBase() override = default;
    QOR_EffectBase(const QOR_EffectBase&) = delete;
    QOR_EffectBase& operator=(const QOR_EffectBase&) = delete;

    // The "effect_cfg" row of an id when it is a key-value object, sharing the table; else null.
    static std::shared_ptr<const engine::Json> configRow(const std::string& eid);

    // Off screen, the model given back, the object back in its pool.
    void disposeObject() override;
    virtual void loadBody();
    virtual void loadBodyComplete(LoadRequest& lr, const std::any& paramObj);
    // Shows the effect for an owner; without a model it loads one and shows once it is there.
    virtual void play(const EffectOwnerPtr& self, engine::Vector3 pos, std::optional<QOR_Vec4> rot,
                      engine::Vector3 scale);
    virtual void returnToPool() {}

    // Game time is past endTime.
    bool canDispose() const;
    // Gives back the model and the borrowed bundle, and withdraws a pending load.
    void clearRes();
    // "effects/fight/" and epath, built once.
    const std::string& effectPath();

    std::int32_t _deriction = 0;
    std::string _effectPath;
    engine::Vector3 _pos;
    std::optional<QOR_Vec4> _rot;
    engine::Vector3 _scale{1, 1, 1};
    std::weak_ptr<EffectOwner> _self;
    engine::Ref<engine::GameObject> avatar;
    std::optional<std::string> effPath;
    std::shared_ptr<LoadParam> effRes;
    const std::string eId;
    float endTime = 0;
    std::string epath;
    std::int32_t hang = 0;
    std::int32_t limitNum = -1;
    // Milliseconds on screen.
    std::int32_t recovery = 45;

  private:
    friend class QOR_EffectManager;

    // The loader's completion, found again by this object's identity; skipped once it is gone.
    LoadRequest::DownCompleteDelegate completion();
    void place(engine::GameObject& instance, EffectOwner& owner);

    // In its pool: a second dispose does not pool it twice.
    bool idle_ = false;
};
