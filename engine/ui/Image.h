#pragma once

#include <optional>

#include "engine/assets/Sprite.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

// A sprite over the rectangle: stretched, nine-sliced by its border, or filled to an amount.
class Image : public MaskableGraphic {
  public:
    void readFields(const ComponentFields& fields) override;
    const std::optional<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::optional<Sprite> sprite);
    ImageType type() const { return type_; }
    void setType(ImageType type);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method);
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void setFillAmount(float amount);
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool preserve);
    // The rectangle takes the sprite's size in pixels.
    void setNativeSize();

    std::shared_ptr<const Texture> mainTexture() const override;

  protected:
    void onPopulateMesh(VertexHelper& mesh) override;

  private:
    void simple(VertexHelper& mesh, Rect r, Rect uv) const;
    void sliced(VertexHelper& mesh, Rect r, Rect uv) const;

    std::optional<Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1;
    bool preserveAspect_ = false;
};

}  // namespace engine
