/*
 * Slides a panel between two anchored positions and switches its object off once it is collapsed.
 * ShowView records the wanted state and starts the slide; onTweenBack reads that state when the
 * slide ends. One tween handle serves both directions, so a new slide replaces the running one.
 */
#include "ui/PkCustomView.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

const engine::ComponentRegistration<PkCustomView> registration(engine::ComponentModule::MainGame,
                                                               "PkCustomView");

}  // namespace

void PkCustomView::Awake() {
    // These replace any positions assigned before Awake.
    startpos = {110, 80};
    endpos = {110, -145};
    rtContent =
        engine::Ref<engine::RectTransform>(gameObject()->getComponent<engine::RectTransform>());
    if (!rtContent) engine::Log::error("CustomViewList rtContent 不能为空！！！");
}

void PkCustomView::ShowView(bool isShow) {
    // Set before the slide starts, because a finished slide hides the panel whenever this is
    // false.
    isExpand = isShow;
    if (isShow) {
        onExpand();
    } else {
        onHide();
    }
}

float PkCustomView::getDuration(bool) const {
    const engine::RectTransform* content = rtContent.get();
    if (!content || speed <= 0) return 0;
    const engine::Vector2 at = content->anchoredPosition();
    switch (listType) {
        case ListType::HorLeft:
        case ListType::HorRight:
            // Uses the current position: at speed 500 a vertical panel leaving y = 80 takes 0.16
            // seconds, and one leaving y = -145 takes 0.29.
            return std::abs(at.x) / speed;
        case ListType::VerDown:
        case ListType::VerUp:
            return std::abs(at.y) / speed;
    }
    return 0;
}

void PkCustomView::slide(engine::Vector2 to) {
    engine::RectTransform* content = rtContent.get();
    tweener.kill();
    engine::Ref<PkCustomView> self(this);
    tweener = engine::Tweens::anchorPos(content, to, getDuration(true)).onComplete([self] {
        if (PkCustomView* view = self.get()) view->onTweenBack();
    });
}

void PkCustomView::onExpand() {
    engine::RectTransform* content = rtContent.get();
    if (!content) return;
    tweener.kill();
    // Only an inactive panel is put at startpos; one caught while hiding turns round from where it
    // is.
    if (!content->gameObject()->activeSelf()) {
        content->gameObject()->setActive(true);
        content->setAnchoredPosition(startpos);
    }
    slide(endpos);
}

void PkCustomView::onHide() {
    if (!rtContent) return;
    slide(startpos);
}

void PkCustomView::onTweenBack() {
    if (isExpand) return;
    if (engine::RectTransform* content = rtContent.get()) content->gameObject()->setActive(false);
}
