#include "ui/TweenResize.h"

#include "core/utility.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiValueTween.h"

namespace {

const engine::ComponentRegistration<TweenResize> registration(engine::ComponentModule::MainGame,
                                                              "TweenResize");

}  // namespace

engine::RectTransform* TweenResize::cachedTransform() {
    // The rectangle is part of the object and lives as long as this component.
    if (!mTrans) mTrans = engine::RectTransform::of(gameObject());
    return mTrans;
}

engine::Vector2 TweenResize::value() {
    engine::Rect r = cachedTransform()->rect();
    return {r.width, r.height};
}

void TweenResize::value(engine::Vector2 size) {
    utility::SetRectTransformSize(cachedTransform(), size);
}

void TweenResize::TweenTo(engine::Vector2 totarget) {
    from = value();
    to = totarget;
    ResetToBeginning();
    Play(true);
}

void TweenResize::OnUpdate(float factor, bool) {
    value(from * (1 - factor) + to * factor);
}

TweenResize* TweenResize::Begin(engine::GameObject* go, float duration, engine::Vector3 scale) {
    return beginValueTween<TweenResize>(go, duration, engine::Vector2{scale.x, scale.y});
}
