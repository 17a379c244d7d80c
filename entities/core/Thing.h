#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/effects/QOR_EffectUitl.h"
#include "engine/core/Color.h"
#include "engine/core/Color32.h"
#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "resources/LoadRequest.h"

namespace engine {
class Material;
}  // namespace engine

class AttachedEffect;
class BundleLoadParam;
class LoadParam;
class ThingData;

// The root of every entity: its record, a root object at its ground position, a body loaded
// once it is in view and not hidden by the display settings, a facing that turns smoothly, a
// height offset, a flash, a see-through mode, attached effects and the teardown of all of it.
// Each entity runs its own frameScript on the "default" frame timer from construction to
// disposal. Main thread only.
class Thing : public std::enable_shared_from_this<Thing> {
  public:
    using LoadBodyCompleteCallBack = std::function<void()>;

    static constexpr const char* kOwnerTag = "Thing";
    static constexpr const char* kFlashShader = "Custom/DiffuseRimlight";
    static constexpr float kTurnSeconds = 0.2f;

    Thing();
    virtual ~Thing();
    Thing(const Thing&) = delete;
    Thing& operator=(const Thing&) = delete;

    // True: the display settings keep the body hidden.
    virtual bool checkIsShield();
    virtual void checkLoadBodyComplete();
    virtual void checkLoadRes();
    virtual void clearRes(bool hide);
    virtual void createRoot();
    // Safe to call again; later calls do nothing.
    virtual void dispose();
    virtual void doFlash(engine::Color32 color, float duration);
    virtual void doSetAlpha(bool isAlpha);
    virtual void doWhileHideShield();
    virtual void setDir(std::int32_t degrees);
    virtual void faceDir(std::int32_t degrees);
    virtual void onfaceDirUpdated() {}
    virtual void frameScript();
    virtual void initAvatarPos();
    virtual void initBody() {}
    virtual void initBoxCollider() {}
    virtual void initData(std::shared_ptr<ThingData> value);
    virtual void loadBody();
    virtual void loadBodyComplete(LoadRequest& request, const std::any& param);
    virtual void loadError(LoadRequest& request);
    virtual void PlayDeadEffect();
    virtual void setFlyMountState(bool) {}
    virtual void setHeightPos(float height);
    // Above the ground, in world units; applied to the body once it loads.
    float heightPos() const { return _jumpPos; }
    virtual void setPosPoint(float x, float y);
    virtual void setSwimState(bool) {}

    const std::shared_ptr<ThingData>& data() const { return _data; }
    void data(std::shared_ptr<ThingData> value) { initData(std::move(value)); }
    std::int32_t direction() const { return _currDir; }
    void direction(std::int32_t degrees);
    // The map grid cell under the entity.
    engine::Vector2 targetTilePoint() const;

    void play();
    void stop();
    void _loadBodyComplete(LoadRequest& request, const std::any& param);
    void hideParticls();
    void setAlpha(bool isAlpha, bool force);
    void hideShield();
    void addEffect(const std::shared_ptr<AttachedEffect>& effect);
    void clearEffect();
    static float clerp(float start, float end, float t);
    void onSetShaderParam(engine::Material& material) const;
    static void onSetShaderBackParam(engine::Material& material);

    std::int64_t thingId() const;
    engine::GameObject* gRoot() const { return root.get(); }
    engine::GameObject* parent() const { return _parent.get(); }
    // Takes effect at the next createRoot.
    void parent(engine::GameObject* value) { _parent = value; }
    engine::GameObject* avatar() const { return _avatar.get(); }
    engine::Vector2 currentPoint() const { return _currentPoint; }
    bool isAlpha() const { return _isAlpha; }
    bool disposed() const { return disposed_; }

    std::string bodyPath;
    std::shared_ptr<LoadParam> bodyRes;
    std::string bodySrc;
    engine::Ref<engine::BoxCollider> boxCollider;
    std::vector<std::shared_ptr<AttachedEffect>> effectList;
    engine::Color flashColor{0, 0, 0, 0};
    // Real time since start-up at which the running flash ends; -1 for none.
    double flashEndTime = -1;
    LoadBodyCompleteCallBack loadBodyCompleteCallBack;
    // 0 body not requested, 1 requested, 2 loaded.
    std::int32_t loadState = 0;
    float realDir = 0;
    float curRot = 1;
    float rotTime = 1;
    engine::Ref<engine::GameObject> root;
    QOR_EffectUitl::ShaderDic shaderDic;
    // Axis of the body's height offset: -1 / 1 along x, 2 up, anything else along z.
    std::int32_t upSide = 2;

  protected:
    bool isHeroEntity() const;
    // The first half of a body load: the old body goes and the loaded result is borrowed into
    // bodyRes; the bundle it is, or null.
    BundleLoadParam* borrowLoadedBundle(LoadRequest& request);
    // The root's rotation for a facing in degrees.
    void applyRotation(float degrees);
    void endFlash();

    engine::Ref<engine::GameObject> _avatar;
    std::int32_t _currDir = 0;
    engine::Vector2 _currentPoint;
    std::shared_ptr<ThingData> _data;
    bool _isAlpha = false;
    float _jumpPos = 0;
    engine::Ref<engine::GameObject> _parent;
    std::string _thingId;

  private:
    // Keeps the entity alive while its own callback runs (it may remove itself).
    void runFrameScript();
    LoadRequest::DownCompleteDelegate loadCompletion();

    engine::Delegate<void()> frameCallback_;
    bool disposed_ = false;
};
