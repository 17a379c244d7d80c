#pragma once

#include "engine/core/Rect.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

// A whole texture, or the part of it that uvRect picks, over the rectangle.
class RawImage : public MaskableGraphic {
  public:
    void readFields(const ComponentFields& fields) override;
    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<const Texture> texture);
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect uv);

    std::shared_ptr<const Texture> mainTexture() const override;

  protected:
    void onPopulateMesh(VertexHelper& mesh) override;

  private:
    std::shared_ptr<const Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
