/*
 * Draws helper lines for jump points and skill areas on top of a camera's picture. While enabled,
 * the component hangs a callback on the camera of its own object; after each render that callback
 * collects world-space segments from the two managers and adds them to the pass as screen-space
 * line commands.
 */
#include "tools/EditHelpRender.h"

#include <string>

#include "core/TimeManager.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "tools/MapEditManager.h"

namespace {
const engine::ComponentRegistration<EditHelpRender> registration(engine::ComponentModule::MainGame,
                                                                 "EditHelpRender");

void addLine(engine::Camera& camera, engine::CameraPass& pass, const engine::Material& mat,
             engine::Vector3 from, engine::Vector3 to, engine::Color color) {
    engine::DrawCommand line;
    line.kind = engine::DrawKind::Line;
    line.object = "EditHelpRender";
    line.material = mat.name();
    line.shader = mat.shaderName();
    line.color = color;
    // The end points are projected here, so the command depends on the camera's position at this
    // moment.
    line.positions = {camera.worldToScreenPoint(from), camera.worldToScreenPoint(to)};
    pass.commands.push_back(std::move(line));
}
}  // namespace

void EditHelpRender::readFields(const engine::ComponentFields& fields) {
    std::string shader;
    // An absent field leaves mat as it was.
    if (fields.read("mat", shader)) mat = engine::Material::fromShader(shader);
}

void EditHelpRender::OnEnable() {
    if (auto* camera = gameObject()->getComponent<engine::Camera>()) {
        // The camera holds the callback, so it captures a reference that can be tested instead of
        // a bare this, which could dangle once the component is destroyed.
        camera->setPostRender([self = engine::Ref<EditHelpRender>(this)](engine::Camera& eye,
                                                                         engine::CameraPass& pass) {
            if (self && self->enabled()) self->OnPostRender(eye, pass);
        });
    }
}

void EditHelpRender::OnDisable() {
    if (auto* camera = gameObject()->getComponent<engine::Camera>()) camera->setPostRender({});
}

void EditHelpRender::OnPostRender(engine::Camera& camera, engine::CameraPass& pass) {
    // Both loops dereference mat, so nothing is drawn without it.
    if (!mat) {
        engine::Log::error("Please Assign a material on the inspector");
        return;
    }
    for (const auto& line : MapEditManager::Instance().DrawJumpPoint(*mat)) {
        addLine(camera, pass, *mat, line.from, line.to, line.color);
    }
    for (const auto& segment : TimeManager::Instance().DrawSkillArea()) {
        // Skill areas are always opaque blue, while jump point lines bring their own colour.
        addLine(camera, pass, *mat, segment.from, segment.to, {0, 0, 1, 1});
    }
}
