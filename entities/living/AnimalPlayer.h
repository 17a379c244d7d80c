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

    // The record as a living one; null for another record class.
    std::shared_ptr<AnData> anData() const;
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
    std::optional<std::string> skillBanner;
    // Hangers worn, in the order they were hung.
    std::vector<std::shared_ptr<QOR_PlayerEffect>> effectList;
    // Requests made without a body, replayed once it loads.
    std::vector<std::pair<std::int32_t, std::string>> chacheHangerList;
};
