/*
 * Rolls a number between from and to and shows it in the object's text, or on its slider if it has
 * no text. Updates go through value, which looks the target up on first use.
 */
#include "ui/TweenNumber.h"

#include <algorithm>
#include <cstdint>

#include "engine/codec/Strings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/UiValueTween.h"

namespace {

const engine::ComponentRegistration<TweenNumber> registration(engine::ComponentModule::MainGame,
                                                              "TweenNumber");

}  // namespace

void TweenNumber::Cache() {
    mCached = true;
    mSr = gameObject()->getComponent<engine::Text>();
    if (!mSr) mSlider = gameObject()->getComponent<engine::Slider>();
}

float TweenNumber::value() {
    if (!mCached) Cache();
    if (mSr) return mCurValue;
    // A slider is asked for its own value, so a change made elsewhere counts; for a text only the
    // stored number is known.
    if (engine::Slider* slider = mSlider.get()) return slider->value();
    return 0;
}

void TweenNumber::value(float number) {
    if (!mCached) Cache();
    if (engine::Text* text = mSr.get()) {
        std::string shown = sFormat;
        // The fraction is cut, not rounded, for display: 12.9 shows as 12, while mCurValue keeps
        // 12.9.
        engine::Strings::replaceAll(shown, "{0}",
                                    std::to_string(static_cast<std::int32_t>(number)));
        text->setText(std::move(shown));
        mCurValue = number;
    } else if (engine::Slider* slider = mSlider.get()) {
        slider->setValue(number);
        mCurValue = number;
    }
}

void TweenNumber::DoRollNumber(float start, float end) {
    from = start;
    to = end;
    // Lets value() report start for a text even before the first update writes it.
    mCurValue = start;
    ResetToBeginning();
    Play(true);
}

void TweenNumber::OnUpdate(float factor, bool) {
    value(from + (to - from) * std::clamp(factor, 0.0f, 1.0f));
}

TweenNumber* TweenNumber::Begin(engine::GameObject* go, float duration, float destval) {
    return beginValueTween<TweenNumber>(go, duration, destval);
}
