#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Ray.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/Component.h"

namespace engine {

// A camera's mapping from world points to screen points, read once for many points.
struct CameraProjection {
    Vector3 position;
    Quaternion inverseRotation;
    Rect pixels;
    bool orthographic = false;
    // Half the view's height: absolute (orthographic) or per unit of distance (perspective).
    float halfHeight = 1;
    float aspect = 1;

    Vector3 toViewport(Vector3 world) const;
    Vector3 toScreen(Vector3 world) const;
};

// Looks along its object's forward axis. Screen points are in pixels from the bottom left of
// the screen, with z the distance in front of the camera.
class Camera : public Component {
  public:
    static constexpr int kEverything = -1;
    // Depth buffer bits of the target textures cameras make for themselves.
    static constexpr int kTargetDepth = 16;
    void readFields(const ComponentFields& fields) override;

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Half the view's height in world units.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size) { orthographicSize_ = size; }
    // Vertical, in degrees.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float distance) { far_ = distance; }

    // The viewport as fractions of the screen (of the target texture when there is one).
    Rect rect() const { return viewport_; }
    void setRect(Rect viewport) { viewport_ = viewport; }
    Rect pixelRect() const;

    // An off-screen picture the camera renders into instead of the screen; none: the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> texture) { target_ = std::move(texture); }
    // The enabled post-processing steps on the camera's object, in component order.
    std::vector<ImageEffect*> imageEffects() const;
    // Width over height of the viewport unless set.
    float aspect() const;
    void setAspect(float aspect) { aspect_ = aspect; }
    void resetAspect() { aspect_ = 0; }

    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = color; }
    // Bit n set: objects on layer n are drawn.
    int cullingMask() const { return cullingMask_; }
    void setCullingMask(int mask) { cullingMask_ = mask; }
    bool seesLayer(int layer) const;
    // Cameras draw in rising depth order.
    float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }

    // Objects are drawn with the replacement shader when their shader's tag `tag` has a value
    // (every object when `tag` is empty).
    void setReplacementShader(std::shared_ptr<const Shader> shader, std::string tag);
    void resetReplacementShader();
    const std::shared_ptr<const Shader>& replacementShader() const { return replacement_; }
    // The shader name this camera draws a material's shader with.
    std::string shaderFor(const std::string& shaderName) const;

    // Called after this camera's pass is recorded, with the pass.
    void setPostRender(std::function<void(Camera&, CameraPass&)> hook) {
        postRender_ = std::move(hook);
    }
    void runPostRender(CameraPass& pass);

    CameraProjection projection() const;
    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;
    Vector3 worldToViewportPoint(Vector3 world) const;
    Ray screenPointToRay(Vector3 screen) const;

    // The first enabled camera tagged "MainCamera".
    static Camera* main();
    // Enabled cameras on active objects, in depth order.
    static std::vector<Camera*> allCameras();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // Half extents of the view at distance 1 (perspective) or absolute (orthographic).
    float halfHeightAt(float distance) const;

    bool orthographic_ = false;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    Rect viewport_{0, 0, 1, 1};
    float aspect_ = 0;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color background_{0.19f, 0.3f, 0.47f, 0};
    int cullingMask_ = kEverything;
    float depth_ = 0;
    std::shared_ptr<const Shader> replacement_;
    std::string replacementTag_;
    std::shared_ptr<RenderTexture> target_;
    std::function<void(Camera&, CameraPass&)> postRender_;
};

}  // namespace engine
