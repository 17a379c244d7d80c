#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "combat/effects/EffectOwner.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "entities/AnimationListener.h"
#include "entities/core/QOR_AnimatorControl.h"
#include "entities/core/RideState.h"
#include "entities/core/Thing.h"
#include "resources/QOR_PoolManager.h"
#include "ui/TweenFillAmount.h"

// The displayed entity: a Thing with a head container (name, HP bar, pop text, boss-hate
// icon), a ground shadow, a selection ring, the animator control and animation listener of its
// body with a play count, a ride state, swim effects, the dragon-vein ground effect, an extra
// effect of its record and the delayed removal of the dead; effects and floating texts follow
// it as their owner. Main thread only.
class QOR_AnimationResidueData;

class ThingPlayer : public Thing, public EffectOwner {
  public:
    static constexpr const char* kHeadContainerUrl = "ui/itempref/headcontainer";
    static constexpr const char* kHeadOwner = "ThingPlayer";
    static constexpr const char* kShadowPool = "shadow";
    static constexpr const char* kSelectPool = "select_shadow";
    static constexpr double kExitGuardSeconds = 0.4;
    static constexpr double kDeadStaySeconds = 3;
    static constexpr float kHpRollSeconds = 0.8f;

    ThingPlayer();
    ~ThingPlayer() override;

    void clearRes(bool hide) override;
    void dispose() override;
    void doWhileHideShield() override;
    void faceDir(std::int32_t degrees) override;
    void onfaceDirUpdated() override;
    void frameScript() override;
    void initBoxCollider() override;
    void initData(std::shared_ptr<ThingData> value) override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    void setHeightPos(float height) override;

    virtual void actionEnd();
    virtual void forceUpdate(std::int32_t action, bool isForce, std::int32_t playTime,
                             std::int32_t endAction, bool resetAct);
    virtual RideState getRideState() const { return _rideState; }
    // The body's "root/name", else the root's transform; cached until the body changes.
    virtual engine::Transform* namepivot();
    virtual void initHeadContainerPos();
    virtual void initHeadContainer();
    virtual void _headLoadedSuccess(LoadRequest& request, const std::any& param);
    virtual void initBossHateImg();
    virtual void settitletext(bool isact);
    virtual void initName();
    virtual void initPopText();
    virtual void setHpBarState(bool value);
    virtual void OnAttack() {}
    virtual void OnExitAnimation();
    virtual void OnIntoAnimation() {}
    virtual void setRideState(RideState value) { _rideState = value; }
    virtual bool canBeSelected() const { return true; }

    QOR_AnimatorControl* animationControl() const { return _animationControl.get(); }
    std::int32_t curAction() const { return _curAction; }
    bool IsInBoat() const { return static_cast<bool>(swimBoatGo); }
    // Reading hides the HP bar first, as the target panel takes over.
    bool selected();
    void selected(bool value);
    bool isSelected() const { return _selected; }
    engine::Transform* tfShadowPivot();
    engine::Transform* uiCanvas();

    void setHeadContainer(bool value);
    void updateLife(std::int32_t value, std::int32_t maxValue);
    void sethp(std::int32_t hp, std::int32_t maxHp);
    void refreshName();
    void PopText(const std::string& des, float duration);
    void SetBossHateImg(bool show);
    void SetNamePosition();
    // Seats the body on the boat body's seat node; the name travels with the boat.
    void UpBoat(engine::GameObject* boat, const std::string& guadian);
    // Moves the name canvas under the boat's head container (or back under its own), facing the
    // camera.
    void FixNamePos();
    void DownBoat();
    void SetSwimEffectState(std::int32_t action, std::int32_t oldAction);
    void InitSwimEffect();
    void ClearSwimEffect();
    void initLongMaiDi();
    void initShadow();
    void initShadowPos();
    void initHpBar();
    void AddAnimationListener();
    // The server destroyed the actor: the dead stay 3 s, the others leave through the queue.
    void disappear();
    // Snapshot of the body's pose for an after-image; null without body, animator control or
    // root.
    std::shared_ptr<QOR_AnimationResidueData> getResidueData() const;
    // A floating combat number over this entity; nothing without an attacker with a record.
    void addFightText(std::int32_t type, std::int32_t num, std::int32_t attSource,
                      const ThingPlayer* attacker) const;
    void addSkillFlyTxt(const std::string& wa, const std::string& wn,
                        const ThingPlayer* attacker) const;
    void setLoveIcon(bool, std::int32_t) {}
    void showCamp(std::int32_t) {}

    void _headLoadFailed(LoadRequest& request);
    void onDownLoadEffect(LoadRequest& request, const std::any& param);
    void _loadSwimDivingComplete(LoadRequest& request, const std::any& param);
    void _loadSwimIdleComplete(LoadRequest& request, const std::any& param);
    void _loadSwimSwimingComplete(LoadRequest& request, const std::any& param);
    void _loadLongMaiDiComplete(LoadRequest& request, const std::any& param);
    void onGetBossShadow(engine::GameObject* go);

    ThingData* ownerData() const override { return _data.get(); }
    engine::Vector2 ownerPoint() const override { return _currentPoint; }
    engine::GameObject* ownerBody() const override { return _avatar.get(); }
    engine::GameObject* ownerRoot() const override { return root.get(); }
    std::int32_t ownerDirection() const override { return _currDir; }

    double actSetTime = 0;
    engine::Ref<AnimationListener> animationListener;
    engine::Ref<engine::GameObject> headContainer;
    engine::Ref<engine::SpriteRenderer> select_shadow;
    engine::Ref<engine::SpriteRenderer> shadow;
    engine::Ref<engine::GameObject> bossshadow;
    std::string bossshadowpath;
    std::string bossshadowname;
    engine::Ref<engine::Image> BossHateImg;
    double disappearTime = 0;
    engine::Ref<engine::GameObject> hpObj;
    engine::Ref<engine::Image> hpNow;
    engine::Ref<engine::Image> hpReduce;
    bool islittlemonster = false;
    std::shared_ptr<LoadParam> LongMaiDiRes;
    engine::Ref<engine::GameObject> LongMaiDi;
    std::string LongMaiDiPath;
    engine::Ref<TweenFillAmount> temp;
    std::string swimDivingPath;
    std::shared_ptr<LoadParam> swimDivingRes;
    engine::Ref<engine::GameObject> swimDivingGo;
    std::string swimIdlePath;
    std::shared_ptr<LoadParam> swimIdleRes;
    engine::Ref<engine::GameObject> swimIdleGo;
    std::string swimSwimingPath;
    std::shared_ptr<LoadParam> swimSwimingRes;
    engine::Ref<engine::GameObject> swimSwimingGo;
    engine::Ref<engine::GameObject> swimBoatGo;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::GameObject> goPop;
    engine::Ref<engine::Text> lblPop;
    double popTextHideTime = 0;
    std::string poptextchache;
    float poptextdurationchache = 0;

  protected:
    std::unique_ptr<QOR_AnimatorControl> _animationControl;
    std::int32_t _curAction = 0;
    std::int32_t _endAction = 0;
    std::int32_t _playTime = -1;
    RideState _rideState = RideState::None;
    bool _selected = false;
    engine::Ref<engine::Transform> _tfShadowPivot;
    engine::Ref<engine::Transform> _namepivot;
    engine::Ref<engine::Transform> _uiCanvas;

  private:
    // One swim effect: its path, borrow and instance, and where it sits under the root.
    struct SwimEffect {
        std::string* path;
        std::shared_ptr<LoadParam>* res;
        engine::Ref<engine::GameObject>* go;
        const char* owner;
        engine::Vector3 position;
    };
    SwimEffect swimEffect(int which);
    void takeSwimEffect(int which, LoadRequest& request);
    void clearSwimEffect(int which);
    LoadRequest::DownCompleteDelegate swimCompletion(int which);
    void returnRing();
    void returnShadow();
    bool isHero() const;
    bool isBoss() const;
    QOR_PoolManager::GoCallback bossShadowCallback();
};
