#pragma once

// A rotation record for effect playback: sx, sy, sz as Euler angles in degrees, or all four as
// a rotation (x, y, z, w), by the effect's placement mode.
class QOR_Vec4 {
  public:
    QOR_Vec4() = default;
    QOR_Vec4(float x, float y, float z, float w) : sw(w), sx(x), sy(y), sz(z) {}

    float sw = 0;
    float sx = 0;
    float sy = 0;
    float sz = 0;
};
