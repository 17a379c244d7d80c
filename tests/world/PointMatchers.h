#pragma once

#include <gmock/gmock.h>

#include <ostream>
#include <vector>

#include "engine/core/Vector2.h"
#include "world/SamePoint.h"

namespace engine {

// Lets GoogleTest print points in failure messages (found by argument-dependent lookup).
inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << v.toString();
}

}  // namespace engine

// Points compare as the world code compares them, within samePoint's tolerance.
MATCHER_P(IsPoint, expected, (negation ? "is not " : "is ") + expected.toString()) {
    return samePoint(arg, expected);
}

// A list of points, each matched with IsPoint.
inline auto ArePoints(const std::vector<engine::Vector2>& expected) {
    std::vector<::testing::Matcher<engine::Vector2>> points;
    for (engine::Vector2 point : expected) points.push_back(IsPoint(point));
    return ::testing::ElementsAreArray(points);
}
