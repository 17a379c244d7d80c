#pragma once

#include "engine/platform/Application.h"

namespace engine {

// The values of the application's sleep time-out that are no number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = Application::kNeverSleep;
    static constexpr int SystemSetting = -2;
};

}  // namespace engine
