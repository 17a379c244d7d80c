#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/core/QOR_ActionControl.h"
#include "entities/core/ThingPlayer.h"

class AnData;
class QOR_AttackVO;
class QOR_BuffData;
class QOR_BuffEffect;
class QOR_PlayerEffect;

// A hanger asked for while no body could carry it.
struct HangerStruct {
    std::int32_t type = 0;
    std::string str;
};

// A living entity: monsters, followers, players and the other actors that walk and fight. Each
// tick it advances one motion (a rush, else a jump, else its walk), and it shows combat: its
// attacks, strikes on it, death and revival, floating numbers, buff effects and the hangers it
// wears on its body, re-placed by riding state. Main thread only.
class AnimalPlayer : public ThingPlayer {
  public:
    static constexpr const char* kBossHanger = "FZ_boss";
    static constexpr float RUSH_SPEED = 15;

    ~AnimalPlayer() override;

    void clearRes(bool hide) override;
    void dispose() override;
    void doWhileHideShield() override;
    void frameScript() override;
    void initData(std::shared_ptr<ThingData> value) override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    void PlayDeadEffect() override;
    void setHpBarState(bool value) override;
    bool canBeSelected() const override;

    virtual void animalJump();
    virtual void animalMove();
    virtual void animalRush();
    // Runs when a walk ends; the hero and the bots run their arrive actions from it.
    virtual void arriveTarget() {}
    // Shows this entity's attack: it stops, faces, animates and plays the skill's effects.
    virtual void attack(const std::shared_ptr<QOR_AttackVO>& vo);
    // A strike of vo on this entity; doHurt false shows it without the hurt animation.
    virtual void attacked(const std::shared_ptr<Thing>& attacker,
                          const std::shared_ptr<QOR_AttackVO>& vo, bool doHurt);
    virtual bool canShowAttackEffect(Thing* attacker);
    bool checkArriveTarget(const std::vector<engine::Vector2>& path);
    // True ends the walk early; the base class walks its path to the end.
    virtual bool checkArriveTarget(const std::vector<engine::Vector2>& path,
                                   engine::Vector2 checkPoint, std::int32_t index);
    virtual void dead();
    // A jump timed by the jump skill's step: it peaks at height 3 half-way.
    virtual void jumpOver(float endX, float endY, std::int32_t actionStep);
    // A parabolic jump; jumpTime -1 lands when the parabola comes back to the ground.
    virtual void jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                        float jumpTime);
    virtual void OnCompleteJumping();
    virtual void OnCompleteRushing();
    virtual void playAttackEffect(const std::shared_ptr<QOR_AttackVO>& vo);
    virtual void playEveryEffect(const std::shared_ptr<QOR_AttackVO>& vo);
    virtual void playEveryHurtEffect(const std::shared_ptr<QOR_AttackVO>& vo);
    virtual void playTargetEffect(const std::shared_ptr<QOR_AttackVO>& vo);
    virtual void resetCamp(std::int32_t camp);
    // A rush to the centre of the target's map cell.
    virtual void Rush(engine::Vector2 targetPos, std::int32_t action);
    virtual bool showEffect(const std::shared_ptr<QOR_AttackVO>& vo);
    // How a strike by attacker on this entity concerns the hero: 0 the hero is struck, 1 the
    // hero struck, 2 its magic item, 3 its pet or sword companion; -1 not at all.
    virtual std::int32_t showFlyText(std::int64_t attacker);
    virtual void showHideEffect(std::int32_t effectType, bool value);
    virtual void showHideWing(bool) {}
    // Drops the rest of the walk; the remote flag marks a stop the server ordered.
    virtual void stopMove(bool isNow, bool remote);
    virtual void updateFightState(std::int32_t value);
    // Takes over the points still to walk, replacing any earlier walk.
    virtual void walking(std::vector<engine::Vector2> path);

    // The record as a living one; null for another record class.
    std::shared_ptr<AnData> anData() const;
    void StartPreWalk();
    void PlayRushing(engine::Vector2 pos, std::int32_t action);
    void stopRush(float posX, float posY);
    // The next walking frame faces the next path point again.
    void invalidDir() { _dirChange = true; }

    // sourceSet -1 takes the source from the attacker's relation to the hero.
    void showFlyText(std::int32_t type, std::int32_t value, std::int64_t attacker,
                     std::int32_t sourceSet);
    void testFlyText();
    // The skill-name art over the head: its atlas and its sprite name.
    virtual void showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                               std::int64_t attacker);
    // The victim's side of the attacker's current attack.
    void OnHurted(AnimalPlayer* attacker);
    // With the record's hp already 0: the death, and a monster's slide away from its killer.
    void checkDead(std::int64_t attackId, std::int32_t skillId);
    void revivid(float posx, float posy);
    void playOneBuff(const std::shared_ptr<QOR_BuffData>& buff);
    void removeOneBuff(std::int32_t buffId);
    void playPlayerBuffList(const std::vector<std::shared_ptr<QOR_BuffData>>* list);

    // Replaces the hangers of a type; a null id only removes them.
    void addHangerEffect(std::int32_t type, const std::optional<std::string>& str);
    void removeEffect(std::int32_t type);
    void updateEffectPos();
    void clearEffectList();

    bool _dirChange = false;
    float _jumpAcc = 0;
    float _jumpLastTime = 0;
    engine::Vector2 _jumpStartPos;
    float _jumpStartTime = 0;
    float _jumpV = 0;
    QOR_ActionControl actionControl{*this};
    std::vector<std::shared_ptr<QOR_BuffEffect>> buffList;
    // Hangers worn, in the order they were hung.
    std::vector<std::shared_ptr<QOR_PlayerEffect>> effectList;
    std::int32_t ff = 1;
    engine::Vector2 rushTarget;
    float startHeight = 0;
    // The path point being walked to; (-1, -1) for none.
    engine::Vector2 targetPoint{-1, -1};
    // The rest of the walk, next point first.
    std::vector<engine::Vector2> walkPath;
    // Requests made without a body, replayed once it loads.
    std::vector<HangerStruct> chacheHangerList;
    float rushMagnitude = 0.2f;

  private:
    AnData* living() const;
    bool isHeroRecord() const;
    // This entity as an effect's owner; null while no shared owner holds it.
    std::shared_ptr<ThingPlayer> self();
    void disposeBuffEffects();
    // Plays when the id is set.
    void playEffect(const EffectOwnerPtr& source, const std::optional<std::string>& eid,
                    engine::Vector2 at, const EffectOwnerPtr& target);
};
