/*
 * Drives the two shader floats that blend one slice's background pictures. Each frame Update
 * derives the due picture from the clock, starts the countdown in changTimeTmp when that picture
 * changes, and passes the previous index with the fade progress to ChangeBg. Start resets
 * _curIndex to -1, so the first picture appears without a fade.
 */
#include "world/MapMoveBg.h"

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "world/QOR_MapItem.h"

namespace {

const engine::ComponentRegistration<MapMoveBg> registration(engine::ComponentModule::MainGame,
                                                            "MapMoveBg");

}  // namespace

void MapMoveBg::Start() {
    _curIndex = -1;
}

engine::Material* MapMoveBg::material() {
    if (!_material) {
        auto* renderer = gameObject()->getComponent<engine::MeshRenderer>();
        if (renderer) _material = renderer->sharedMaterial();
    }
    return _material.get();
}

void MapMoveBg::Update() {
    engine::Material* m = material();
    if (!m || m->shaderName() != QOR_MapItem::kMovingLook || bgCount == 0 || duration <= 0) return;
    // The index depends on the clock alone, so slices with equal settings change together:
    // duration 5 and bgCount 3 at second 12 give floor(2.4) % 3 = 2.
    const auto due = static_cast<std::int32_t>(
        static_cast<std::int64_t>(std::floor(engine::Time::realtimeSinceStartup() / duration)) %
        bgCount);
    float t = 0;
    if (due == _curIndex) {
        t = changTimeTmp;
    } else if (_curIndex == -1) {
        ChangeBg(due, 0);
        _curIndex = due;
        t = changTimeTmp;
    } else {
        _curIndex = due;
        changTimeTmp = lerpTime;
        t = lerpTime;
    }
    if (!(t >= 0)) return;
    changTimeTmp = t - static_cast<float>(engine::Time::deltaTime());
    const std::int32_t previous = _curIndex - 1 < 0 ? bgCount - 1 : _curIndex - 1;
    // With lerpTime 2, half a second into a change gives (2 - 1.5) / 2 = 0.25.
    ChangeBg(previous, (lerpTime - changTimeTmp) / lerpTime);
    if (changTimeTmp < 0) changTimeTmp = 0;
}

void MapMoveBg::ChangeBg(std::int32_t index, float d) {
    engine::Material* m = material();
    if (!m) return;
    switch (index) {
        case 0:
            m->setFloat("_Lerp1", d);
            m->setFloat("_Lerp2", 0);
            break;
        case 1:
            m->setFloat("_Lerp1", 1);
            m->setFloat("_Lerp2", d);
            break;
        // At d = 1 both floats are 0, the same state as index 0 at d = 0, so the cycle closes
        // without a jump.
        case 2:
            m->setFloat("_Lerp1", 0);
            m->setFloat("_Lerp2", 1 - d);
            break;
        default:
            break;
    }
}
