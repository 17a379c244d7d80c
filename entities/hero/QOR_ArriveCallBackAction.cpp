/*
 * Stops the automatic walk, then calls the script function it holds.
 */
#include "entities/hero/QOR_ArriveCallBackAction.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"

QOR_ArriveCallBackAction::QOR_ArriveCallBackAction(engine::LuaFunction function,
                                                   ArriveAction nextAction)
    : callBack(std::move(function)) {
    next = std::move(nextAction);
}

void QOR_ArriveCallBackAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    // Without a function, arriving does no more than stop the walk.
    if (callBack.empty()) return;
    // The prefix marks this callback's errors in the log.
    engine::Log::contained([this] { callBack.call({}); },
                           [] { return std::string("arrive callback: "); });
}
