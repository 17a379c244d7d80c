#pragma once

#include <memory>

#include "entities/hero/QOR_ArriveActionVo.h"

class SceneObjData;

// Asks the scripts to collect the collect point the walk led to.
class QOR_CollectArriveAction : public QOR_ArriveActionVo {
  public:
    explicit QOR_CollectArriveAction(std::shared_ptr<SceneObjData> target);

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;

    std::shared_ptr<SceneObjData> data;
};
