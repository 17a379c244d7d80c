#pragma once

#include <cstdint>
#include <string_view>

#include "engine/motion/AnimatorController.h"

namespace engine {

// The state a layer is in, as of the call.
struct AnimatorStateInfo {
    std::int32_t fullPathHash = 0;
    std::int32_t shortNameHash = 0;
    // Whole cycles done plus the fraction of the current one; past 1 once a clip that does not
    // loop has ended.
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;

    // The short name or the full path ("Base Layer.idle").
    bool isName(std::string_view name) const {
        auto hash = AnimatorController::stringToHash(name);
        return hash == shortNameHash || hash == fullPathHash;
    }
};

}  // namespace engine
