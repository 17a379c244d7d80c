/*
 * Turns a camera's settings into the mapping between world and screen points, and decides which
 * shader names, layers and image effects apply to it. The mapping rests on pixelRect, aspect and
 * halfHeightAt: projection bundles their results for the way from world to screen, while
 * screenToWorldPoint and screenPointToRay use them for the way back. Running cameras sit in
 * ActiveList, which OnEnable and OnDisable keep current and which main and allCameras read.
 */
#include "engine/render/Camera.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/ActiveList.h"
#include "engine/render/ImageEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// A viewport of {0.5, 0, 0.5, 1} on an 800 by 600 screen gives {400, 0, 400, 600}.
Rect Camera::pixelRect() const {
    auto w = static_cast<float>(target_ ? target_->width() : Application::screenWidth());
    auto h = static_cast<float>(target_ ? target_->height() : Application::screenHeight());
    return {viewport_.x * w, viewport_.y * h, viewport_.width * w, viewport_.height * h};
}

float Camera::aspect() const {
    // Zero or less counts as unset, so the ratio then follows the viewport; a viewport without
    // height gives 1 instead of a division by zero.
    if (aspect_ > 0) return aspect_;
    Rect pixels = pixelRect();
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

std::vector<ImageEffect*> Camera::imageEffects() const {
    std::vector<ImageEffect*> effects = gameObject()->getComponents<ImageEffect>();
    std::erase_if(effects, [](const ImageEffect* effect) { return !effect->enabled(); });
    return effects;
}

bool Camera::seesLayer(int layer) const {
    // The range check keeps the shift defined, and the unsigned 1 lets layer 31 be tested too.
    return layer >= 0 && layer < 32 && (cullingMask_ & (1u << layer)) != 0;
}

void Camera::setReplacementShader(std::shared_ptr<const Shader> shader, std::string tag) {
    replacement_ = std::move(shader);
    replacementTag_ = std::move(tag);
}

void Camera::resetReplacementShader() {
    replacement_.reset();
    replacementTag_.clear();
}

std::string Camera::shaderFor(const std::string& shaderName) const {
    if (!replacement_) return shaderName;
    if (replacementTag_.empty()) return replacement_->name();
    // With a tag, the material's own shader decides: if it is unknown or has no value for the tag,
    // the result is an empty name, not the original one.
    auto original = Shader::find(shaderName);
    if (!original || original->tag(replacementTag_).empty()) return {};
    return replacement_->name();
}

void Camera::runPostRender(CameraPass& pass) {
    if (postRender_) postRender_(*this, pass);
}

float Camera::halfHeightAt(float distance) const {
    if (orthographic_) return orthographicSize_;
    // Dividing by 360 halves the angle and converts it to radians in one step: 60 degrees becomes
    // 30, whose tangent is about 0.577, so the half height at distance 10 is about 5.77.
    float radians = fieldOfView_ * std::numbers::pi_v<float> / 360.0f;
    return std::tan(radians) * distance;
}

Vector3 CameraProjection::toViewport(Vector3 world) const {
    Vector3 view = inverseRotation * (world - position);
    // Perspective extents grow with depth. Behind the camera they turn negative and mirror the
    // point, so callers must check the sign of the returned z.
    float halfH = orthographic ? halfHeight : halfHeight * view.z;
    float halfW = halfH * aspect;
    // A point level with a perspective camera has no extent to divide by and is reported at the
    // centre.
    if (halfH == 0 || halfW == 0) return {0.5f, 0.5f, view.z};
    return {view.x / halfW * 0.5f + 0.5f, view.y / halfH * 0.5f + 0.5f, view.z};
}

Vector3 CameraProjection::toScreen(Vector3 world) const {
    Vector3 v = toViewport(world);
    return {pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z};
}

CameraProjection Camera::projection() const {
    // The result is a snapshot: moving the camera or changing its settings afterwards does not
    // affect it.
    const Transform* t = transform();
    return {t->position(), t->rotation().inverse(), pixelRect(),
            orthographic_, halfHeightAt(1),         aspect()};
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    return projection().toViewport(world);
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    return projection().toScreen(world);
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const {
    Rect pixels = pixelRect();
    // Maps pixels to -1..1 across the viewport: x = 600 in a rectangle 800 wide starting at 0
    // gives 0.5. An empty rectangle gives the centre.
    float nx = pixels.width > 0 ? (screen.x - pixels.x) / pixels.width * 2 - 1 : 0;
    float ny = pixels.height > 0 ? (screen.y - pixels.y) / pixels.height * 2 - 1 : 0;
    float halfH = halfHeightAt(screen.z);
    Vector3 view{nx * halfH * aspect(), ny * halfH, screen.z};
    const Transform* t = transform();
    return t->position() + t->rotation() * view;
}

Ray Camera::screenPointToRay(Vector3 screen) const {
    // The ray starts on the near plane. In perspective the near distance must not be zero, or the
    // origin would coincide with the camera and leave no direction.
    Vector3 origin = screenToWorldPoint({screen.x, screen.y, near_});
    if (orthographic_) return {origin, transform()->forward()};
    return {origin, (origin - transform()->position()).normalized()};
}

Camera* Camera::main() {
    // With several tagged cameras the one enabled earliest wins, whatever its depth.
    for (Camera* camera : ActiveList<Camera>::items()) {
        if (camera->gameObject()->compareTag("MainCamera")) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy so the shared list keeps its enabling order, which the stable sort then
    // preserves between cameras of equal depth.
    std::vector<Camera*> sorted = ActiveList<Camera>::items();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](Camera* a, Camera* b) { return a->depth_ < b->depth_; });
    return sorted;
}

void Camera::OnEnable() {
    ActiveList<Camera>::add(this);
}

void Camera::OnDisable() {
    ActiveList<Camera>::remove(this);
}

void Camera::readFields(const ComponentFields& fields) {
    fields.read("orthographic", orthographic_);
    fields.read("orthographicSize", orthographicSize_);
    fields.read("fieldOfView", fieldOfView_);
    fields.read("nearClipPlane", near_);
    fields.read("farClipPlane", far_);
    fields.read("depth", depth_);
    fields.read("cullingMask", cullingMask_);
    fields.read("backgroundColor", background_);
    readEnumField(fields, "clearFlags", clearFlags_, 4);
    // [width, height] of the picture the camera renders into.
    if (Vector2 size; fields.read("targetTexture", size)) {
        try {
            // If construction throws, the assignment never happens and the camera keeps the target
            // it had.
            target_ = std::make_shared<RenderTexture>(static_cast<int>(size.x),
                                                      static_cast<int>(size.y), kTargetDepth);
        } catch (const std::invalid_argument& error) {
            Log::warning(gameObject()->name() + ": target texture: " + error.what());
        }
    }
}

}  // namespace engine
