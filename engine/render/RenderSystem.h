#pragma once

#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

// The main loop's draw step: records the frame, closes the input frame and hands the frame to
// the backend; headless, the off-screen passes still fill their pictures (PostProcessing).
class RenderSystem {
  public:
    static void attach();
    static void setBackend(std::shared_ptr<RenderBackend> backend);
    static const std::shared_ptr<RenderBackend>& backend();
    // Unhooks, drops the backend and forgets every recorded frame (tests).
    static void reset();
};

}  // namespace engine
