#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/ImageEffect.h"
#include "engine/scene/Ref.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// What one camera drew, in drawing order.
struct CameraPass {
    std::string camera;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
    Rect viewport;
    int depth = 0;
    std::vector<DrawCommand> commands;
    // Where the pass is drawn: a camera's target texture, or the screen when none.
    std::shared_ptr<RenderTexture> target;
    // The camera's post-processing steps, run over its picture in order.
    std::vector<Ref<ImageEffect>> effects;
};

struct RenderFrame {
    std::int64_t frame = 0;
    int width = 0;
    int height = 0;
    std::vector<CameraPass> passes;
    std::vector<DebugLine> debugLines;

    const CameraPass* pass(const std::string& camera) const {
        for (const auto& p : passes) {
            if (p.camera == camera) return &p;
        }
        return nullptr;
    }
};

}  // namespace engine
