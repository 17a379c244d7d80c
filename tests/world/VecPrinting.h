#pragma once

#include <ostream>

#include "world/Vec2.h"

// Lets GoogleTest print points in failure messages.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << v.toString();
}
