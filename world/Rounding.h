#pragma once

#include <climits>
#include <cmath>

// Conversions from floating point to 32-bit integers for map geometry read from files. Values
// beyond the integer range saturate and NaN gives INT_MIN, so a bad coordinate lands outside
// every grid and block instead of being undefined.

inline int saturateToInt(double value) {
    if (std::isnan(value)) return INT_MIN;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

// Truncation toward zero.
inline int truncToInt(double value) {
    return saturateToInt(value);
}

// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
inline int roundHalfEven(double value) {
    return saturateToInt(std::nearbyint(value));
}
