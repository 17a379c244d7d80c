#pragma once

#include <array>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

// Fixed rotations, used as they stand (not normalised), and a far-away position.
class QOR_Direction2D {
  public:
    static constexpr engine::Quaternion ZERO{0, 0, 0, 0};
    static constexpr engine::Quaternion BACK{1, 0, 0, 0};
    static constexpr engine::Quaternion RIGHT_UP{0.9f, 0, 0.4f, 0};
    // Base rotation of a body; a facing is applied on its left.
    static constexpr engine::Quaternion RIGHT{0.7f, 0, 0.7f, 0};
    static constexpr engine::Quaternion RIGHT_DOWN{0.4f, 0, 0.9f, 0};
    static constexpr engine::Quaternion FRONT{0, 0, 1, 0};
    static constexpr engine::Quaternion LEFT_DOWN{0.4f, 0, -0.9f, 0};
    static constexpr engine::Quaternion LEFT{0.7f, 0, -0.7f, 0};
    static constexpr engine::Quaternion LEFT_UP{0.9f, 0, -0.4f, 0};
    // World rotation of head-up name plates and floating combat texts.
    static constexpr engine::Quaternion TITLE_RATATION{0.9f, 0, 0, -0.3f};
    static constexpr engine::Vector3 HIDE_POS{0, 0, -100000};
    // Degrees of the direction numbers 1 to 8; entry 0 is not a direction.
    static constexpr std::array<int, 9> towards{0, -90, -45, 0, 45, 90, 135, 180, -135};
};
