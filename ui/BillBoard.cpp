/*
 * Recomputes the rotation in Update from the target's current position, so a moving camera is
 * followed without any stored state.
 */
#include "ui/BillBoard.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace {

const engine::ComponentRegistration<BillBoard> registration(engine::ComponentModule::MainGame,
                                                            "BillBoard");

}  // namespace

void BillBoard::readFields(const engine::ComponentFields& fields) {
    fields.read("faceMain", faceMain);
    fields.read("x", x);
    fields.read("y", y);
    fields.read("z", z);
}

void BillBoard::Update() {
    if (!faceMain) {
        transform()->lookAt({x, y, z});
        return;
    }
    // Without a main camera the object keeps its last rotation, and facing resumes once there is
    // one.
    if (engine::Camera* camera = engine::Camera::main())
        transform()->lookAt(camera->transform()->position());
}
