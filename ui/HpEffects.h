#pragma once

#include <array>
#include <cstdint>

#include "engine/motion/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// The HP bar of a selected monster, of the player, or of a boss in stacked layers (five layer
// images in rotation and a count "X" + layers left), chosen by the name of the parent object.
// Changes show at once (type 0) or roll over 0.8 s (type 1); a rolled bar that reaches 0 hides
// itself and the entity's own head bar and title.
class HpEffects : public engine::Component {
  public:
    static constexpr float kRollSeconds = 0.8f;
    static constexpr int kLayers = 5;

    void SetHp(float hp, float maxhp, std::int32_t type, std::int64_t roleId);
    void SetPlayerHp(float hp, float maxhp, std::int32_t type, std::int64_t roleId);
    void SetBossHp(float nowhp, float maxhp, float bloodnum, std::int32_t type,
                   std::int64_t roleId);

    float shownBossHp() const { return lasthp; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Layers {
        float maxhp, bloodnum;
        // Layers left, fractional; 0 when the maximum is not positive.
        float left(float v) const;
        std::int32_t count(float v) const;
        float remainder(float v) const;
    };

    void setBar(engine::Image* image, engine::GameObject* root, float hp, float maxhp,
                std::int32_t type, std::int64_t roleId);
    void UpdateTween(engine::GameObject* root, float hp, std::int64_t roleId);
    void UpdateBossTween(const Layers& layers, std::int32_t nowbloodnum, float nowamount);
    void UpdateBossDieTween(float nowhp, std::int64_t roleId);
    void resetLayers();
    void BossHpsame(std::int32_t num, std::int32_t nowbloodnum, float amount, float nowamount);
    void showCount(std::int32_t layers);
    bool hasLayers() const;

    engine::Ref<engine::Image> img;
    engine::Ref<engine::Image> playerimg;
    engine::Ref<engine::GameObject> monsterobj;
    engine::Ref<engine::GameObject> bossobj;
    engine::Ref<engine::GameObject> playerobj;
    std::array<engine::Ref<engine::Image>, kLayers> bosshpimg;
    std::array<engine::Ref<engine::Image>, kLayers> debosshpimg;
    engine::Ref<engine::Text> bosshpnum;
    std::int64_t bossid = 0;
    float lasthp = 0;
    engine::TweenHandle temp;
};
