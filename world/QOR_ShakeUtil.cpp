/*
 * Holds two separate shakes in static state. beginShake hands the camera's object to a tween,
 * while onFrame moves cam around camPos by random offsets that shrink each frame until endShake
 * stops it. endShake leaves shakeSwitch false and shake at 0, so both must be set again before
 * onFrame can run another shake.
 */
#include "world/QOR_ShakeUtil.h"

#include <algorithm>

#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Random.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/GameObject.h"
#include "world/CameraControl.h"

namespace {

// A random offset up to `limit`, negated when its coin is below 6 of 10.
float offset(float limit) {
    const int coin = engine::Random::range(0, 10);
    const float value = engine::Random::range(0.0f, limit);
    return coin < 6 ? -value : value;
}

void stopTweens() {
    if (engine::GameObject* object = QOR_ShakeUtil::camera.get())
        engine::Tweens::kill(object->transform());
}

}  // namespace

QOR_FrameTimeItem::OnTick0 QOR_ShakeUtil::onFrameCallback() {
    return QOR_FrameTimeItem::OnTick0(&QOR_ShakeUtil::onFrame);
}

void QOR_ShakeUtil::beginShake(float time, float gapPos, float delay) {
    if (!camera) {
        if (CameraControl* control = CameraControl::Instance())
            camera = engine::Ref<engine::GameObject>(control->gameObject());
    }
    engine::GameObject* object = camera.get();
    if (!object) return;
    // The zero in z keeps the shake in the x and y axes, and a delay of 0 is raised to 0.01.
    engine::Tweens::shakePosition(object->transform(), time, {gapPos, gapPos, 0})
        .setDelay(std::max(delay, kMinDelay));
}

void QOR_ShakeUtil::stopShake() {
    // Ends the tween shake alone; a shake driven by onFrame goes on until endShake.
    stopTweens();
}

void QOR_ShakeUtil::onFrame() {
    if (!shakeSwitch) return;
    isShaking = true;
    const float limit = shake * static_cast<float>(gap);
    const float x = offset(limit);
    const float y = offset(limit);
    // The offset is added to camPos, not to the current position, so the offsets do not add up
    // over frames.
    if (engine::Transform* target = cam.get())
        target->setLocalPosition(camPos + engine::Vector3{x, y, 0});
    // From the start values the first limit is 2 * 5 = 10, and shake drops below 0.1 on the 102nd
    // frame.
    shake /= kDecay;
    if (shake < kEndStrength) endShake();
}

void QOR_ShakeUtil::endShake() {
    shakeSwitch = false;
    shake = 0;
    isShaking = false;
    QOR_FrameTimerManager::getInstance("default")->remove(onFrameCallback());
    if (engine::Transform* target = cam.get()) {
        // A zero camPos counts as no stored position, and cam is then left where it is. Because
        // camPos is cleared below, a second call does not move cam either.
        if (!(camPos == engine::Vector3{0, 0, 0})) target->setLocalPosition(camPos);
    }
    camPos = {0, 0, 0};
    stopTweens();
}

void QOR_ShakeUtil::reset() {
    cam.reset();
    camera.reset();
    camPos = {0, 0, 0};
    gap = 5;
    isShaking = false;
    shake = 2;
    shakeSwitch = true;
}
