/*
 * Joins the main loop to whatever draws: the draw hook records a frame, closes the input frame and
 * then presents through the shared backend, or headless when none is set.
 */
#include "engine/render/RenderSystem.h"

#include "engine/platform/Input.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderRecorder.h"
#include "engine/scene/MainLoop.h"

namespace engine {

namespace {

std::shared_ptr<RenderBackend>& currentBackend() {
    static std::shared_ptr<RenderBackend> backend;
    return backend;
}

}  // namespace

void RenderSystem::attach() {
    MainLoop::setDrawHook([] {
        const RenderFrame& frame = RenderRecorder::record();
        // Input fed while presenting (window events) belongs to the next frame.
        Input::endFrame();
        // Looked up on every draw, so a backend set after attach() takes effect from the next
        // frame.
        if (currentBackend()) {
            currentBackend()->present(frame);
        } else {
            PostProcessing::presentHeadless(frame);
        }
    });
}

void RenderSystem::setBackend(std::shared_ptr<RenderBackend> backend) {
    currentBackend() = std::move(backend);
}

const std::shared_ptr<RenderBackend>& RenderSystem::backend() {
    return currentBackend();
}

void RenderSystem::reset() {
    MainLoop::setDrawHook(nullptr);
    currentBackend().reset();
    RenderRecorder::reset();
}

}  // namespace engine
