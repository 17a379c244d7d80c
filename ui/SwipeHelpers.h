#pragma once

#include <any>
#include <cstddef>

#include "engine/motion/Tweens.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIEventListener.h"

// Helpers of the pointer-driven controls: the pointer of a listener's argument array and the
// end of every tween that moves a rectangle.
namespace swipe {

inline const engine::PointerEventData* pointerAt(const UIEventListener::Arguments& list,
                                                 std::size_t index) {
    if (index >= list.size()) return nullptr;
    auto* const* data = std::any_cast<engine::PointerEventData*>(&list[index]);
    return data ? *data : nullptr;
}

// Tweens of its anchored position and of its transform, without completing them.
inline void stopTweens(engine::RectTransform& rect) {
    engine::Tweens::kill(dynamic_cast<const void*>(&rect));
    engine::Tweens::kill(rect.transform());
}

}  // namespace swipe
