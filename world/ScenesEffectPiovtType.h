#pragma once

#include <cstdint>

// Where an ambient scene effect hangs; any other value counts as Scene.
enum class ScenesEffectPiovtType : std::int32_t { Scene = 1, Camera = 2, UI = 3 };
