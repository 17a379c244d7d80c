/*
 * Moves an image's fill amount between from and to: OnUpdate turns the tween's factor into an
 * amount, and value writes it to the image found by Cache.
 */
#include "ui/TweenFillAmount.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "ui/UiValueTween.h"

namespace {

const engine::ComponentRegistration<TweenFillAmount> registration(engine::ComponentModule::MainGame,
                                                                  "TweenFillAmount");

}  // namespace

void TweenFillAmount::Cache() {
    mCached = true;
    mSrValue = gameObject()->getComponent<engine::Image>();
}

float TweenFillAmount::value() {
    if (!mCached) Cache();
    // The amount last set here, not the image's own: before the first write or roll it is 0 even
    // for a full image.
    return mSrValue ? mCurValue : 0;
}

void TweenFillAmount::value(float amount) {
    if (!mCached) Cache();
    engine::Image* image = mSrValue.get();
    if (!image) return;
    image->setFillAmount(amount);
    mCurValue = amount;
}

void TweenFillAmount::DoRollFillAmount(float start, float end) {
    from = start;
    to = end;
    mCurValue = start;
    ResetToBeginning();
    Play(true);
}

void TweenFillAmount::OnUpdate(float factor, bool) {
    // The factor is held to 0..1: from 0.2 to 1, a factor of 0.5 gives 0.6 and 1.2 gives 1.
    value(from + (to - from) * std::clamp(factor, 0.0f, 1.0f));
}

TweenFillAmount* TweenFillAmount::Begin(engine::GameObject* go, float duration, float destval) {
    return beginValueTween<TweenFillAmount>(go, duration, destval);
}
