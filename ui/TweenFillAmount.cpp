#include "ui/TweenFillAmount.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

namespace {

const engine::ComponentRegistration<TweenFillAmount> registration(engine::ComponentModule::MainGame,
                                                                  "TweenFillAmount");

}  // namespace

TweenFillAmount::~TweenFillAmount() = default;

void TweenFillAmount::DoRollFillAmount(float from, float to) {
    from_ = from;
    to_ = to;
    elapsed_ = 0;
    rolling_ = duration > 0;
    apply(rolling_ ? from : to);
}

void TweenFillAmount::Update() {
    if (!isRolling()) return;
    elapsed_ = std::min(duration, elapsed_ + static_cast<float>(engine::Time::deltaTime()));
    apply(from_ + (to_ - from_) * (elapsed_ / duration));
    rolling_ = elapsed_ < duration;
}

void TweenFillAmount::apply(float amount) {
    if (auto* image = gameObject()->getComponent<engine::Image>()) image->setFillAmount(amount);
}
