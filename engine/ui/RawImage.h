#pragma once

#include "engine/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A whole texture, or the part of it that uvRect picks, over the rectangle.
class RawImage : public Graphic {
  public:
    void readFields(const ComponentFields& fields) override;
    const std::shared_ptr<const PixelImage>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<const PixelImage> texture);
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect uv);

    std::shared_ptr<const PixelImage> mainTexture() const override;

  protected:
    void onPopulateMesh(VertexHelper& mesh) override;

  private:
    std::shared_ptr<const PixelImage> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
