#pragma once

#include <any>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "combat/effects/QOR_AnimationResidueData.h"
#include "combat/effects/QOR_EffectUitl.h"
#include "engine/scene/Ref.h"
#include "resources/LoadRequest.h"

class LoadParam;
class ThingData;
namespace engine {
class GameObject;
class Material;
class Shader;
}  // namespace engine

// One after-image: a displayed copy of an entity's body, frozen in a snapshot's pose and drawn
// with the outline shader, whose outline fades. It is never registered with the entity
// registry, never hidden by the display settings and never made see-through, and its root
// carries no collider: taps pass through it. Shared-owned by the after-image manager.
class QOR_ResidueShadowObj : public std::enable_shared_from_this<QOR_ResidueShadowObj> {
  public:
    static constexpr const char* kOwnerTag = "Thing";

    QOR_ResidueShadowObj() = default;
    QOR_ResidueShadowObj(const QOR_ResidueShadowObj&) = delete;
    QOR_ResidueShadowObj& operator=(const QOR_ResidueShadowObj&) = delete;

    // A record of the snapshot's model under a random id 10000-89999, then the body's load.
    void copyFrom(std::shared_ptr<QOR_AnimationResidueData> ard, std::mt19937& random);
    // Places and freezes the body in the snapshot's pose and starts its fade; without a body
    // only the snapshot is kept.
    void setResidueData(std::shared_ptr<QOR_AnimationResidueData> ard);
    void updateAlpha();
    void initShader();
    void onSetOutLineShaderParam(engine::Material& m);
    // Shows or hides the root.
    void setActive(bool value);
    bool checkIsShield() const { return false; }
    void doSetAlpha(bool) {}
    void loadBodyComplete(LoadRequest& lr, const std::any& paramObj);
    // The body back to the loader, a pending load withdrawn, the root destroyed.
    void dispose();

    std::shared_ptr<QOR_AnimationResidueData> _ard;
    // Real time of the placement; 0 until the body has been placed once.
    float bornTime = 0;
    // Materials whose outline fades; they belong to the body's renderers.
    std::vector<engine::Material*> ms;

    std::shared_ptr<ThingData> data;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> avatar;
    QOR_EffectUitl::ShaderDic shaderDic;
    std::shared_ptr<LoadParam> bodyRes;
    std::optional<std::string> bodyPath;

  private:
    LoadRequest::DownCompleteDelegate completion();
    void createRoot();
    void loadBody(std::mt19937& random);
    void clearRes();
};
