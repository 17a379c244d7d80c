#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/QOR_FrameTimeItem.h"
#include "engine/codec/JsonReader.h"
#include "engine/scene/Ref.h"
#include "resources/LoadRequest.h"
#include "world/ScenesEffectPiovtType.h"

class LoadParam;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// One playing ambient effect: its model loaded under the owner tag "OtherBase", placed by its
// pivot and, with a duration, ended after that many ticks of the "default" timer. Shared-owned
// by its group in the scene effect manager. Main thread only.
class ScenesEffectItem : public std::enable_shared_from_this<ScenesEffectItem> {
  public:
    static constexpr const char* kOwnerTag = "OtherBase";
    using EndCallback = std::function<void(ScenesEffectItem&)>;

    ScenesEffectItem() = default;
    ScenesEffectItem(const ScenesEffectItem&) = delete;
    ScenesEffectItem& operator=(const ScenesEffectItem&) = delete;

    // A new effect rebuilds the instance; the same one restarts its duration (and, with
    // is_reset, its instance).
    void Play(const std::shared_ptr<const engine::Json>& playData);
    void wrapData();
    void Generate();
    void Distroy();
    void ClearRes();
    void startTick();
    void removeTick();
    void onTick();
    void loadModelComplete(LoadRequest& lr, const std::any& paramObj);
    void loadModelError(LoadRequest&) {}
    void onLoadBody();
    // The model bundle path of resourceName in category.
    const std::string& path() const;
    const std::string& GetGroup() const { return group; }

    engine::Ref<engine::GameObject> gameObject;
    engine::Transform* transform = nullptr;
    std::shared_ptr<const engine::Json> data;
    std::optional<std::string> id;
    std::string group;
    std::int32_t duration = 0;
    std::string category;
    std::string resourceName;
    ScenesEffectPiovtType pivotType = ScenesEffectPiovtType::Scene;
    std::int32_t posx = 0, posy = 0, posz = 0;
    std::int32_t rotatex = 0, rotatey = 0, rotatez = 0;
    std::int32_t scale = 100;
    bool isReset = false;
    std::shared_ptr<LoadParam> bodyRes;
    EndCallback onEndBack;

  private:
    LoadRequest::DownCompleteDelegate completion();
    LoadRequest::ErrorDelegate failure();
    QOR_FrameTimeItem::OnTick0 newTick();

    // The duration's timer entry. Each start makes a new one: the timer would revive an entry
    // removed in the same tick with the ticks it had counted, and the duration would not restart.
    QOR_FrameTimeItem::OnTick0 tickEntry_;
    unsigned ticksStarted_ = 0;
};
