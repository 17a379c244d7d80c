#pragma once

#include <cstdint>

// What a displayed entity rides on.
enum class RideState : std::int32_t { None = 0, Mount = 1, Sword = 2, Swim = 3, Sit = 4 };
