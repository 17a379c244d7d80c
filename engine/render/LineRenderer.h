#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class LineTextureMode { Stretch, Tile };

// A strip through its points, widening from the start width to the end width. The texture is
// stretched over the whole line or repeated once per world unit; the material's texture offset
// and scale move and tile it further.
class LineRenderer : public Renderer {
  public:
    const std::vector<Vector3>& positions() const { return points_; }
    void setPositions(std::vector<Vector3> points) { points_ = std::move(points); }
    std::size_t positionCount() const { return points_.size(); }
    void setPosition(std::size_t index, Vector3 point);
    bool useWorldSpace() const { return worldSpace_; }
    void setUseWorldSpace(bool world) { worldSpace_ = world; }
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    LineTextureMode textureMode = LineTextureMode::Stretch;

    bool record(std::size_t index, DrawCommand& out) const override;

  private:
    std::vector<Vector3> points_;
    bool worldSpace_ = true;
};

}  // namespace engine
