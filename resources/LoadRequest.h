#pragma once

#include <any>
#include <cstdint>

#include "engine/core/Delegate.h"

// One pending load of the asset loader. Callbacks are compared by function and bound object.
class LoadRequest {
  public:
    // The load finished; customParam is what the caller passed with the request.
    using DownCompleteDelegate =
        engine::Delegate<void(LoadRequest& request, const std::any& customParam)>;
    // The load failed or timed out.
    using ErrorDelegate = engine::Delegate<void(LoadRequest& request)>;
    // While the load runs: the web request's progress (0 to 1) and the bytes received so far.
    using ProcessDelegate = engine::Delegate<void(float processValue, std::int32_t fileTotalSize)>;
};
