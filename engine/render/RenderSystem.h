#pragma once

#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

// The main loop's draw step: records the frame, closes the input frame and hands the frame to
// the backend (none: headless).
class RenderSystem {
  public:
    static void attach();
    static void setBackend(std::shared_ptr<RenderBackend> backend);
    static const std::shared_ptr<RenderBackend>& backend();
    // Unhooks, drops the backend and forgets every recorded frame (tests).
    static void reset();
};

}  // namespace engine
