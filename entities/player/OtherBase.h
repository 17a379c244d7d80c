#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "resources/LoadRequest.h"

class LoadParam;
class QOR_PlayerEffect;

// A worn part: a model loaded apart from an entity's body and placed under an owner node, with
// the hangers its kind names, the display settings applied and its owner told once the model
// is there. Shared-owned, so that a late load completion finds a part that is gone. Main thread
// only.
class OtherBase : public std::enable_shared_from_this<OtherBase> {
  public:
    using InitCallback = std::function<void()>;

    static constexpr const char* kOwnerTag = "OtherBase";
    static constexpr float kKeepSeconds = 5;

    explicit OtherBase(engine::Transform* owner);
    virtual ~OtherBase();
    OtherBase(const OtherBase&) = delete;
    OtherBase& operator=(const OtherBase&) = delete;

    // Gives back the borrowed bundle and withdraws a pending load.
    virtual void clearRes();
    virtual void dispose();
    // Hanger ids to hang on the model; none by default.
    virtual std::vector<std::string> getEffects() const { return {}; }
    virtual std::string getFilePath() const { return {}; }
    virtual std::string getModelName() const { return {}; }
    // Loads the model afresh; a part without a model name asks for nothing.
    virtual void init();
    virtual void loadModelComplete(LoadRequest& lr, const std::any& param);
    virtual void loadModelError(LoadRequest&) {}
    virtual engine::Transform* effectParent() const { return _owner.get(); }

    void loadEffect();
    engine::GameObject* sceneObject() const { return _go.get(); }
    bool isLoaded() const { return _isLoaded; }

    std::vector<std::shared_ptr<QOR_PlayerEffect>> _effectList;
    std::optional<std::string> bodyPath;
    std::shared_ptr<LoadParam> bodyRes;
    std::optional<std::string> floderPath;
    InitCallback initCallback;
    std::int32_t playerType = 0;

  protected:
    // Runs the owner's attach operation once and forgets it.
    void fireInitCallback();

    engine::Ref<engine::GameObject> _go;
    bool _isDispose = false;
    bool _isLoaded = false;
    engine::Ref<engine::Transform> _owner;

  private:
    LoadRequest::DownCompleteDelegate completion();
    LoadRequest::ErrorDelegate failure();
    // Particles hidden for a player's part while the settings hide small things.
    bool hidesParticles() const;
};
