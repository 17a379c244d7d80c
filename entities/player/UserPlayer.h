#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Ref.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/S2CUpdateDescCmd.h"

class Morvath;
class Mount;
class SimpleBg;
class UsData;
class Weapon;
class Wing;
namespace engine {
class Image;
class Text;
}  // namespace engine

// A player character: it rides, swims, wears a weapon, a wing, a worn model and a halo, shows
// its title, guild, spouse and stage in its head container, trails its hands in over-jumps and
// applies the server's display and state updates for players. Main thread only.
class UserPlayer : public AnimalPlayer {
  public:
    // The four map-related states of setState.
    enum class State : std::int32_t { Fight = 1, MapJump = 2, MapForce = 3, MapSwim = 4 };
    // Bits of the server's player-state word.
    enum PlayerState : std::uint32_t { eSitdown = 1, eRiding = 2, eFight = 4 };

    static constexpr const char* jumpOverEffectName = "hand_tailing";
    static constexpr const char* jumpOverEffectPath = "effects/fight/hand_tailing";
    static constexpr const char* kHaloOwner = "UserPlayer";
    static constexpr const char* kJumpOverOwner = "JumpOverEffect";
    static constexpr const char* kFightStateEvent = "ON_FIGHTSTATE_CHANGE";
    static constexpr const char* kCheckTitleEvent = "ON_CHECK_TITLE";
    static constexpr float kScaledRiderSize = 1.25f;
    static constexpr float kHaloScale = 5;

    ~UserPlayer() override;

    bool checkIsShield() override;
    void clearRes(bool hide) override;
    void dispose() override;
    void doFlash(engine::Color32 color, float duration) override;
    void doSetAlpha(bool isAlpha) override;
    void doWhileHideShield() override;
    void loadBody() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    void PlayDeadEffect() override;
    void setSwimState(bool) override {}
    RideState getRideState() const override;
    void initHeadContainerPos() override;
    void initHeadContainer() override;
    void setRideState(RideState value) override;
    // Marks the over-jump and shows the hand trails while it runs.
    void jumpOver(float endX, float endY, std::int32_t actionStep) override;
    void jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                float jumpTime) override;
    void OnCompleteJumping() override;
    // The action effect of the player's own attack, played for this entity.
    void playAttackEffect(const std::shared_ptr<QOR_AttackVO>& vo) override;
    void showHideWing(bool value) override;
    void updateFightState(std::int32_t value) override;

    virtual void loadHaloComplete(LoadRequest& request, const std::any& param);
    // Applies the four states to the body; a plain player ignores them.
    virtual void setState(std::int32_t /*fight_state*/, std::int32_t /*map_jump_state*/,
                          std::int32_t /*map_force_state*/, std::int32_t /*map_swim_state*/,
                          bool /*force*/) {}
    virtual void SetMountId(std::int32_t id);

    // The record's four states, applied again.
    virtual void setState(bool force);
    // The record's states with one replaced; the record keeps its own.
    void setState(State state, std::int32_t value, bool force);

    // The record as a player's; null for another record class.
    std::shared_ptr<UsData> usData() const;
    static RideState CalRideState(std::int32_t id);

    void initWeapons();
    void initWing();
    void initMorvath();
    void initMount();
    void initHaloEffect();
    void clearMount();
    void clearWeapons();
    void clearWing();
    void clearMorvath();
    void clearJumpEffect();
    void updateSwordPool();
    void updateTianGang();
    void updateLuomo() {}
    void rideMount();

    // 11 mount, 12 wing, 13 weapon, 15 worn model, 16 halo; 14 and the others do nothing.
    virtual void UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId);
    // Only the fight bit acts, on its transitions.
    virtual void UpdateState(std::uint32_t state);
    virtual void UpdateGoodEvilNum(std::uint32_t pk_num);
    virtual void setTitle(std::int32_t titleId);
    virtual void setGuildName(const std::optional<std::string>& name);
    virtual void setSpouseName(const std::optional<std::string>& name);
    virtual void setXianWuStageIcon(std::int32_t stage);
    void SetLDXDFlagIcon(bool attack, bool show);

    // Shows another weapon for a while; -1 hides it. The record keeps its weapon id.
    void ChangeWeapon(std::int32_t weaponId);
    // -1 hides the wing, the record's wing id shows it, another id replaces it.
    void ChangeWing(std::int32_t wingId);
    void revive();
    void CheckRivivedNeedHook();

    void initJumpEffect();
    void onDownLoadJumpEffect(LoadRequest& request, const std::any& param);
    void onLoadTitle(const std::string& url);

    std::int32_t curFightState = 0;
    std::int32_t curMapForcetate = 0;
    std::int32_t curMapJumpState = 0;
    std::int32_t curSwimState = 0;
    std::int32_t curMountId = 0;
    engine::Ref<engine::GameObject> faceCamObj;
    bool jumpingToMap = false;
    std::shared_ptr<Mount> mount;
    bool stateCanChange = true;
    std::shared_ptr<Weapon> weapon;
    std::shared_ptr<Wing> wing;
    std::shared_ptr<Morvath> morvath;
    bool isJumpOver = false;
    engine::Ref<engine::GameObject> goJumpOverEffect1;
    engine::Ref<engine::GameObject> goJumpOverEffect2;
    engine::Ref<engine::GameObject> goHaloEffect;
    std::shared_ptr<LoadParam> haloRes;
    std::optional<std::string> haloPath;
    std::int32_t m_CurTitleId = -1;
    engine::Ref<engine::Image> iconXianWuStage;
    engine::Ref<SimpleBg> titleImage;
    engine::Ref<engine::GameObject> goTitle;
    engine::Ref<engine::Text> lblGuildName;
    engine::Ref<engine::Text> lblSpouse;
    std::uint32_t playerState = 0;

  protected:
    engine::Transform* bodyTransform() const;
    // The parts' colour and particle rule for the entity's see-through mode.
    void colourParts(engine::Color color, bool hideParticles);

  private:
    void onWeaponInit();
    void onWingInit();
    void onMorvathInit();
    void onMountInit();
    // Hangs a weapon part of that id on the body.
    void buildWeapon(std::int32_t weaponId);
    // Builds the wing of the record's wing record.
    void buildWing();
    // Weapon, ride, wing and worn model.
    void clearParts();
    void initEffects();
    void initTitle();
    void initGuildName();
    void initSpouseName();
    void initXianWuStage();
    void clearHalo();
    // A dismount or a swim change: the body follows the ride again.
    void applyRide(std::int32_t id);
    void reloadBodyForSwim();
    bool hidesSmallParts() const;
    // A part's callback that skips the call once the entity is gone.
    std::function<void()> partCallback(void (UserPlayer::*attach)());
    LoadRequest::DownCompleteDelegate haloCompletion();
    LoadRequest::DownCompleteDelegate jumpEffectCompletion();
};
