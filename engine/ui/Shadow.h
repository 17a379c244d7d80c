#pragma once

#include <span>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/BaseMeshEffect.h"

namespace engine {

// Draws a copy of the graphic's mesh beneath it, moved by the effect distance and tinted by the
// effect colour (its alpha times the graphic's when useGraphicAlpha).
class Shadow : public BaseMeshEffect {
  public:
    void readFields(const ComponentFields& fields) override;

    Color effectColor() const { return effectColor_; }
    void setEffectColor(Color color);
    Vector2 effectDistance() const { return effectDistance_; }
    void setEffectDistance(Vector2 distance);
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void setUseGraphicAlpha(bool use);

    void ModifyMesh(VertexHelper& mesh) override;

  protected:
    // One tinted copy per offset, then the mesh as it was on top.
    void addCopies(VertexHelper& mesh, std::span<const Vector2> offsets) const;

  private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
};

}  // namespace engine
