#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector3.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "entities/living/AnimalPlayer.h"

class LoadParam;
class SceneObjData;

// An item lying on the ground. Its body is built in code (icon, name with amount, quality
// glow) rather than loaded; the hero takes it automatically or after selecting it, the scripts
// are told, and it flies to the bag button and vanishes. It stays registered until the server
// destroys it.
class DropItemThing : public AnimalPlayer {
  public:
    static constexpr const char* kEffectOwner = "DropItemEffect";
    static constexpr const char* kSpecialEffectOwner = "DropItemSpEffect";
    static constexpr const char* kPickupFunction = "ActorFunc.PickupDrop";
    static constexpr const char* kPickSound = "pick_goods";
    static constexpr const char* kGoneError = "回调时自己已销毁";
    static constexpr float kAutoPickupRange = 10;
    static constexpr float kClickPickupRange = 0.5f;
    static constexpr float kFlightSpeed = 10;
    static constexpr float kFlightEndStep = 0.1f;
    static constexpr float kDefaultDelayMove = 0.1f;

    DropItemThing();
    ~DropItemThing() override;

    void clearRes(bool hide) override;
    // Nothing while the item flies to the bag button, or waits registered for one.
    void dispose() override;
    void frameScript() override;
    void loadBody() override;

    // The record as a scene object, or null.
    SceneObjData* itemData() const;
    bool isCanPickup() const;
    bool IsClickToSelecte();
    // Tells the scripts, then starts the flight.
    void pickup();
    void play();
    void finish();
    void onFinished();
    // A UI point through the UI camera to the screen and back into the world with the main
    // camera, at the depth of the point's z.
    static engine::Vector3 UIToWorld(engine::Vector3 position);

    void CreateEffect(std::int32_t quality);
    void onLoadedEffect(LoadRequest& request, const std::any& param);
    void InitEffect();
    void onLoadedSpecialEffect(LoadRequest& request, const std::any& param);
    void InitSpecialEffect();
    void MoveToBag();

    std::int32_t color = 0;
    engine::Ref<engine::TextMesh> lblItemName;
    std::int32_t sceneId = 0;
    bool waitDispose = false;
    engine::Ref<engine::GameObject> m_Bag;
    bool m_StartMove = false;
    std::shared_ptr<LoadParam> m_EffectRes;
    engine::Ref<engine::GameObject> m_EffectGo;
    std::shared_ptr<LoadParam> m_SEffectRes;
    engine::Ref<engine::GameObject> m_SpecialEffectGo;
    float delayMoveTime = kDefaultDelayMove;
    float delay_move_tiemr = 0;
    float tempDis = 0;
    std::string EffectName = "drop_";
    std::string EffectPath = "effects/scene/drop_";
    std::string EffectSpecialName = "drop_s_";
    std::string EffectSpecialPath = "effects/scene/drop_s_";

  private:
    // A glow of the drop: its bundle path, asset name, owner tag and where it sits.
    struct Glow {
        const std::string& path;
        const std::string& name;
        const char* owner;
        std::shared_ptr<LoadParam>& res;
        engine::Ref<engine::GameObject>& go;
        engine::Vector3 position;
    };
    Glow glow(bool special);
    void takeGlow(bool special, LoadRequest& request);
    void placeGlow(bool special);
    void returnGlow(bool special);
    LoadRequest::DownCompleteDelegate glowCompletion(bool special);
    void endFlight();
    void releaseFlight();
    bool isRegistered() const;
};
