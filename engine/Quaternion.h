#pragma once

namespace engine {

// A rotation as (x, y, z, w), kept as given (not normalised).
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    friend bool operator==(Quaternion, Quaternion) = default;
};

}  // namespace engine
