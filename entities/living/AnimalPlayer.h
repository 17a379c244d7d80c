#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/core/QOR_ActionControl.h"
#include "entities/core/ThingPlayer.h"

class AnData;
class QOR_PlayerEffect;

// A living entity: monsters, followers, players and the other actors that walk and fight. It
// wears hangers on its body, re-placed by riding state; those asked for before the body is
// there wait until it loads.
class AnimalPlayer : public ThingPlayer {
  public:
    static constexpr const char* kBossHanger = "FZ_boss";

    ~AnimalPlayer() override;

    void clearRes(bool hide) override;
    void dispose() override;
    void doWhileHideShield() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;

    void frameScript() override;

    // The record as a living one; null for another record class.
    std::shared_ptr<AnData> anData() const;
    // One walking step along walkPath at the record's speed.
    virtual void animalMove();
    virtual void animalJump();
    // The end of a walk, jump or rush; the movers run their arrive actions from it.
    virtual void arriveTarget() {}
    bool checkArriveTarget(const std::vector<engine::Vector2>& path) {
        return checkArriveTarget(path, currentPoint(), 0);
    }
    virtual bool checkArriveTarget(const std::vector<engine::Vector2>&, engine::Vector2,
                                   std::int32_t) {
        return false;
    }
    // A jump with the jump skill's timing of that step.
    virtual void jumpOver(float endX, float endY, std::int32_t actionStep);
    // jumpTime -1: until the parabola comes back to the ground.
    virtual void jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                        float jumpTime);
    virtual void OnCompleteJumping();
    // Takes over the points still to walk, replacing any earlier walk.
    virtual void walking(std::vector<engine::Vector2> path);
    // Drops the rest of the walk; the remote flag marks a stop the server ordered.
    virtual void stopMove(bool isNow, bool remote);
    virtual void resetCamp(std::int32_t camp);
    // The skill-name banner over the head: the banner's icon name, or else its text.
    virtual void showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                               std::int64_t attacker);

    // Replaces the hangers of a type; a null id only removes them.
    void addHangerEffect(std::int32_t type, const std::optional<std::string>& str);
    void removeEffect(std::int32_t type);
    void updateEffectPos();
    void clearEffectList();
    virtual void showHideEffect(std::int32_t effectType, bool value);

    QOR_ActionControl actionControl{*this};
    std::vector<engine::Vector2> walkPath;
    bool stoppedByServer = false;
    engine::Vector2 targetPoint{-1, -1};
    engine::Vector2 rushTarget;
    float _jumpAcc = 0;
    float _jumpLastTime = 0;
    engine::Vector2 _jumpStartPos;
    float _jumpStartTime = 0;
    float _jumpV = 0;
    float startHeight = 0;
    std::optional<std::string> skillBanner;
    // Hangers worn, in the order they were hung.
    std::vector<std::shared_ptr<QOR_PlayerEffect>> effectList;
    // Requests made without a body, replayed once it loads.
    std::vector<std::pair<std::int32_t, std::string>> chacheHangerList;
};
