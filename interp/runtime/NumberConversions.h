#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Conversions between the box kinds that are defined for every input: truncation toward zero
// saturating at the target's limits, NaN giving 0, and wrap-around to narrower integers.
class NumberConversions {
  public:
    template <typename T>
    static T truncate(double d) {
        if (std::isnan(d)) return 0;
        const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (d >= upper) return std::numeric_limits<T>::max();
        if (std::is_signed_v<T> ? d <= -upper : d <= 0) return std::numeric_limits<T>::min();
        return static_cast<T>(d);
    }

    // Rounds to the nearest single, out-of-range values becoming infinite as IEEE rounding does.
    static float toSingle(double d) {
        const double max = std::numeric_limits<float>::max();
        if (std::isfinite(d) && std::fabs(d) > max) {
            const double halfUlp = std::ldexp(1.0, 103);
            float limit = std::fabs(d) >= max + halfUlp ? std::numeric_limits<float>::infinity()
                                                        : std::numeric_limits<float>::max();
            return d < 0 ? -limit : limit;
        }
        return static_cast<float>(d);
    }
};
