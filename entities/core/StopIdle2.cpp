#include "entities/core/StopIdle2.h"

#include "entities/core/Hero2Idle.h"

namespace {

const bool registered = (engine::StateBehaviour::registerClass<StopIdle2>("StopIdle2"), true);

}  // namespace

void StopIdle2::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                              int) {
    Hero2Idle::backToStand(animator, info);
}
