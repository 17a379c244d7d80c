/*
 * The age of the animation, counted in frames, selects a cell of the sheet, and the texture window
 * is moved onto it. Awake must run first, with row and line already read, because Update relies on
 * the cell size, frame count and target it prepares.
 */
#include "ui/SequenceFrame.h"

#include "engine/core/Rect.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/RawImage.h"

namespace {

const engine::ComponentRegistration<SequenceFrame> registration(engine::ComponentModule::MainGame,
                                                                "SequenceFrame");

}  // namespace

void SequenceFrame::readFields(const engine::ComponentFields& fields) {
    fields.read("speed", speed);
    fields.read("row", row);
    fields.read("line", line);
    fields.read("loop", loop);
}

void SequenceFrame::Awake() {
    timeTemp = 0;
    // A sheet of no rows or columns shows one frame.
    row = row > 0 ? row : 1;
    line = line > 0 ? line : 1;
    totalIndex = row * line;
    // line counts the columns and row the rows: 2 rows of 4 give a cell of {0.25, 0.5} and 8
    // frames.
    scale = {1.0f / static_cast<float>(line), 1.0f / static_cast<float>(row)};
    image = gameObject()->getComponent<engine::RawImage>();
    if (engine::RawImage* raw = image.get()) {
        mat = raw->material();
        raw->setUvRect({0, 0, scale.x, scale.y});
        return;
    }
    _renderer = gameObject()->getComponent<engine::Renderer>();
    if (engine::Renderer* renderer = _renderer.get()) {
        if (renderer->material()) {
            mat = renderer->sharedMaterials().front();
            mat->setMainTextureScale(scale);
        }
    }
}

void SequenceFrame::OnEnable() {
    // A sheet that disabled itself at its end plays again from the first frame when enabled.
    timeTemp = 0;
}

void SequenceFrame::Update() {
    timeTemp += static_cast<float>(engine::Time::deltaTime()) * speed;
    const int t = static_cast<int>(timeTemp);
    // Without looping, the last frame drawn stays visible once the component is disabled.
    if (!loop && t >= totalIndex) {
        setEnabled(false);
        return;
    }
    const int i = t % totalIndex;
    const int column = i % line;
    const int rowNumber = i / line;
    // The vertical offset counts from the bottom, hence the subtraction. In a sheet of 2 rows by 4
    // columns, frame 5 is column 1 of row 1 and gives {0.25, 0}; frame 0 gives {0, 0.5}.
    offset = {static_cast<float>(column) / static_cast<float>(line),
              1 - scale.y - static_cast<float>(rowNumber) / static_cast<float>(row)};
    if (engine::RawImage* raw = image.get()) {
        const engine::Rect uv = raw->uvRect();
        raw->setUvRect({offset.x, offset.y, uv.width, uv.height});
    } else if (_renderer && mat) {
        mat->setMainTextureOffset(offset);
    }
}
