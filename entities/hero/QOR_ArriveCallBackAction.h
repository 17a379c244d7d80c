#pragma once

#include "engine/lua/LuaFunction.h"
#include "entities/hero/QOR_ArriveActionVo.h"

// Calls a script function once the walk ends; next is not run.
class QOR_ArriveCallBackAction : public QOR_ArriveActionVo {
  public:
    QOR_ArriveCallBackAction(engine::LuaFunction function, ArriveAction nextAction);

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;

    engine::LuaFunction callBack;
};
