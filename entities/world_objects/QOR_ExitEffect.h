#pragma once

#include <any>

#include "core/MsgUtil.h"
#include "entities/core/ThingPlayer.h"

class QOR_ExitData;

// The portal of a scene exit. Each time the hero is placed it checks whether the hero stands
// within 1.5 units while idle or walking and then asks for the transfer to the exit's target
// scene, once per stay; a hero that starts inside has to leave first.
class QOR_ExitEffect : public ThingPlayer {
  public:
    static constexpr float TRIGGER_RANGE = 1.5f;
    static constexpr float SQR_TRIGGER_RANGE = 2.25f;
    // Whether new portal bodies show.
    static inline bool showEffect = true;

    QOR_ExitEffect();
    ~QOR_ExitEffect() override;

    void dispose() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    void initName() override;
    bool canBeSelected() const override { return false; }

    void onCheckRolePlayerPos(const std::any& evt);
    bool isInExitArea() const;
    void doTrance();

    bool bornInArea = false;
    bool firstCheck = true;
    bool InAreaNotChange = false;

  private:
    QOR_ExitData* exitData() const;

    MsgUtil::funcDelegate checkListener_;
};
