/*
 * Turns the live scene into a RenderFrame: for each camera it records the visible renderers, moves
 * their vertices to the screen, sorts the commands and lets canvases and post-render callbacks
 * follow. One frame object and one set of scratch slots are reused throughout, so a returned frame
 * holds only until the next record or reset.
 */
#include "engine/render/RenderRecorder.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldPlacement.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

RenderFrame& frameStore() {
    static RenderFrame frame;
    return frame;
}

// Commands are recorded into reused slots and swapped into the pass in drawing order, so a
// steady frame allocates nothing.
struct Scratch {
    std::vector<DrawCommand> commands;
    std::vector<std::pair<float, std::size_t>> depths;
    std::vector<std::size_t> order;
};

// Functions set from outside that draw canvases; null means there are none to draw.
struct CanvasDrawing {
    RenderRecorder::CameraCanvasesFn forCamera = nullptr;
    RenderRecorder::OverlayCanvasesFn overlay = nullptr;
};

CanvasDrawing& canvasDrawing() {
    static CanvasDrawing hooks;
    return hooks;
}

Scratch& scratch() {
    static Scratch s;
    return s;
}

// `used` is the number of slots already taken, so the list grows by one at most. The reference is
// good only until the next call, which may move the list.
DrawCommand& nextSlot(std::size_t used) {
    auto& commands = scratch().commands;
    if (used == commands.size()) commands.emplace_back();
    commands[used].reset();
    return commands[used];
}

void recordRenderers(const Camera& camera, CameraPass& pass) {
    Scratch& s = scratch();
    s.depths.clear();
    CameraProjection projection = camera.projection();
    for (Renderer* renderer : Renderer::active()) {
        if (!camera.seesLayer(renderer->gameObject()->layer())) continue;
        WorldPlacement placement(*renderer->transform());
        // The object's origin alone decides both the clipping and the sorting depth, so an object
        // is kept or skipped as a whole and its commands share one depth.
        float depth = projection.toScreen(placement.position).z;
        if (depth < camera.nearClipPlane() || depth > camera.farClipPlane()) continue;
        for (std::size_t i = 0; i < renderer->commandCount(); ++i) {
            DrawCommand& command = nextSlot(s.depths.size());
            // Skipping here adds no depth entry, so the slot still counts as free and the next
            // command resets and reuses it.
            if (!renderer->record(i, command)) continue;
            command.shader = camera.shaderFor(command.shader);
            // With a replacement shader set, an empty name means this command has no counterpart
            // in it and is left out.
            if (command.shader.empty() && camera.replacementShader()) continue;
            for (auto& p : command.positions) p = projection.toScreen(placement.apply(p));
            s.depths.emplace_back(depth, s.depths.size());
        }
    }
    s.order.resize(s.depths.size());
    for (std::size_t i = 0; i < s.order.size(); ++i) s.order[i] = i;
    // Lower sorting orders come first, then farther before nearer: (order 0, depth 4), (1, 20) and
    // (0, 10) are drawn as (0, 10), (0, 4), (1, 20). The stable sort keeps full ties in recording
    // order, so they do not flicker between frames.
    std::stable_sort(s.order.begin(), s.order.end(), [&s](std::size_t a, std::size_t b) {
        int orderA = s.commands[a].sortingOrder, orderB = s.commands[b].sortingOrder;
        if (orderA != orderB) return orderA < orderB;
        return s.depths[a].first > s.depths[b].first;
    });
    // The pass's commands of the last frame go back to the slots in the swap.
    pass.commands.resize(s.order.size());
    // Each slot appears once in `order`, so no command is swapped twice.
    for (std::size_t i = 0; i < s.order.size(); ++i) {
        std::swap(pass.commands[i], s.commands[s.order[i]]);
    }
}

// Debug lines are seen through the main camera, or the first one when none is tagged.
void placeDebugLines(std::vector<DebugLine>& lines) {
    Camera* camera = Camera::main();
    if (!camera) {
        const auto cameras = Camera::allCameras();
        // Without a camera the lines are not placed and onScreen is not set.
        if (cameras.empty()) return;
        camera = cameras.front();
    }
    for (DebugLine& line : lines) {
        line.screenFrom = camera->worldToScreenPoint({line.fromX, line.fromY, line.fromZ});
        line.screenTo = camera->worldToScreenPoint({line.toX, line.toY, line.toZ});
        line.onScreen = true;
    }
}

}  // namespace

const RenderFrame& RenderRecorder::record() {
    RenderFrame& frame = frameStore();
    frame.frame = Time::frameCount();
    frame.width = Application::screenWidth();
    frame.height = Application::screenHeight();
    std::size_t passes = 0;
    for (Camera* camera : Camera::allCameras()) {
        // Passes of the last frame are overwritten in place to keep their buffers, so each field
        // has to be assigned or cleared below or it would show old data.
        if (passes == frame.passes.size()) frame.passes.emplace_back();
        CameraPass& pass = frame.passes[passes++];
        pass.camera = camera->gameObject()->name();
        pass.clearFlags = camera->clearFlags();
        pass.background = camera->backgroundColor();
        pass.viewport = camera->pixelRect();
        pass.depth = static_cast<int>(camera->depth());
        pass.target = camera->targetTexture();
        pass.effects.clear();
        for (ImageEffect* effect : camera->imageEffects()) pass.effects.emplace_back(effect);
        // Must come before the canvas and post-render steps: it resizes and replaces the pass's
        // command list, so commands added earlier would be lost.
        recordRenderers(*camera, pass);
        if (canvasDrawing().forCamera) canvasDrawing().forCamera(*camera, pass);
        camera->runPostRender(pass);
    }
    // Drops passes left over from a frame with more cameras, before the overlay function sees the
    // frame.
    frame.passes.resize(passes);
    if (canvasDrawing().overlay) canvasDrawing().overlay(frame);
    // The lines are taken over before the clear, so each one is shown in a single recorded frame
    // unless it is drawn again.
    frame.debugLines = DebugDraw::lines();
    DebugDraw::clear();
    placeDebugLines(frame.debugLines);
    return frame;
}

const RenderFrame& RenderRecorder::lastFrame() {
    // The same object that record() fills, so it is an empty frame before the first recording and
    // after reset().
    return frameStore();
}

void RenderRecorder::reset() {
    // Empties the frame only; the scratch slots and the canvas functions stay.
    frameStore() = {};
}

void RenderRecorder::setCanvasDrawing(CameraCanvasesFn forCamera, OverlayCanvasesFn overlay) {
    canvasDrawing() = {forCamera, overlay};
}

}  // namespace engine
