#include "engine/render/RenderRecorder.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldPlacement.h"
#include "engine/ui/CanvasDrawing.h"

namespace engine {

namespace {

RenderFrame& frameStore() {
    static RenderFrame frame;
    return frame;
}

struct Sorted {
    DrawCommand command;
    float depth;
};

void recordRenderers(const Camera& camera, CameraPass& pass) {
    std::vector<Sorted> drawn;
    for (Renderer* renderer : Renderer::active()) {
        if (!camera.seesLayer(renderer->gameObject()->layer())) continue;
        WorldPlacement placement(*renderer->transform());
        float depth = camera.worldToScreenPoint(placement.position).z;
        if (depth < camera.nearClipPlane() || depth > camera.farClipPlane()) continue;
        for (std::size_t i = 0; i < renderer->commandCount(); ++i) {
            Sorted item{{}, depth};
            if (!renderer->record(i, item.command)) continue;
            item.command.shader = camera.shaderFor(item.command.shader);
            if (item.command.shader.empty() && camera.replacementShader()) continue;
            for (auto& p : item.command.positions) {
                p = camera.worldToScreenPoint(placement.apply(p));
            }
            drawn.push_back(std::move(item));
        }
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const Sorted& a, const Sorted& b) {
        if (a.command.sortingOrder != b.command.sortingOrder) {
            return a.command.sortingOrder < b.command.sortingOrder;
        }
        return a.depth > b.depth;
    });
    for (auto& item : drawn) pass.commands.push_back(std::move(item.command));
}

}  // namespace

const RenderFrame& RenderRecorder::record() {
    RenderFrame& frame = frameStore();
    frame.frame = Time::frameCount();
    frame.width = Application::screenWidth();
    frame.height = Application::screenHeight();
    frame.passes.clear();
    for (Camera* camera : Camera::allCameras()) {
        CameraPass pass;
        pass.camera = camera->gameObject()->name();
        pass.clearFlags = camera->clearFlags();
        pass.background = camera->backgroundColor();
        pass.viewport = camera->pixelRect();
        pass.depth = static_cast<int>(camera->depth());
        recordRenderers(*camera, pass);
        CanvasDrawing::recordForCamera(*camera, pass);
        camera->runPostRender(pass);
        frame.passes.push_back(std::move(pass));
    }
    CanvasDrawing::recordOverlay(frame);
    frame.debugLines = DebugDraw::lines();
    DebugDraw::clear();
    return frame;
}

const RenderFrame& RenderRecorder::lastFrame() { return frameStore(); }

void RenderRecorder::reset() { frameStore() = {}; }

}  // namespace engine
