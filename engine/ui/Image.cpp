/*
 * Turns a sprite, an image type and a tint into textured quads. Setters and readFields store the
 * state, and onPopulateMesh reads it against the current rectangle: a sliced image whose sprite
 * has a border goes to sliced, while the other cases go to simple, after a filled image has been
 * cut down. mainTexture supplies the texture those UVs refer to.
 */
#include "engine/ui/Image.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

void Image::setSprite(std::optional<Sprite> sprite) {
    sprite_ = std::move(sprite);
    setAllDirty();
}

void Image::setType(ImageType type) {
    change(type_, type);
}

void Image::setFillMethod(FillMethod method) {
    change(fillMethod_, method);
}

void Image::setFillAmount(float amount) {
    change(fillAmount_, std::clamp(amount, 0.0f, 1.0f));
}

void Image::setPreserveAspect(bool preserve) {
    change(preserveAspect_, preserve);
}

// Anchors are collapsed first because a RectTransform's size is the anchor span of the parent plus
// sizeDelta; with no span left, sizeDelta is the size itself.
void Image::setNativeSize() {
    if (!sprite_) return;
    auto* rect = rectTransform();
    rect->setAnchorMax(rect->anchorMin());
    rect->setSizeDelta({static_cast<float>(sprite_->width), static_cast<float>(sprite_->height)});
    setVerticesDirty();
}

std::shared_ptr<const Texture> Image::mainTexture() const {
    if (sprite_ && sprite_->texture) return sprite_->texture;
    return Graphic::mainTexture();
}

void Image::onPopulateMesh(VertexHelper& mesh) {
    Rect r = rectTransform()->rect();
    Rect uv = sprite_ ? sprite_->uvRect() : Rect{0, 0, 1, 1};
    if (type_ == ImageType::Sliced && sprite_ && sprite_->hasBorder()) {
        sliced(mesh, r, uv);
        return;
    }
    // A sliced image without a sprite or border lands here too and is drawn as a plain quad.
    if (type_ == ImageType::Filled) {
        if (fillAmount_ <= 0) return;
        if (fillMethod_ == FillMethod::Horizontal) {
            // Rectangle and UVs shrink by the same fraction from their lower edges, so the sprite
            // is cropped, not squeezed: at 0.25 the left quarter shows.
            r.width *= fillAmount_;
            uv.width *= fillAmount_;
        } else {
            r.height *= fillAmount_;
            uv.height *= fillAmount_;
        }
    }
    simple(mesh, r, uv);
}

void Image::simple(VertexHelper& mesh, Rect r, Rect uv) const {
    if (preserveAspect_ && sprite_ && sprite_->height > 0 && r.height > 0) {
        float spriteAspect = static_cast<float>(sprite_->width) / sprite_->height;
        // The rectangle is too wide for the sprite: a 200x100 sprite in 300x100 becomes 200 wide,
        // and with pivot 0.5 the spare 100 moves it right by 50.
        if (r.width / r.height > spriteAspect) {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * rectTransform()->pivot().x;
            r.width = w;
        } else {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * rectTransform()->pivot().y;
            r.height = h;
        }
    }
    mesh.addRect(r, uv, color());
}

void Image::sliced(VertexHelper& mesh, Rect r, Rect uv) const {
    const Sprite& s = *sprite_;
    // Borders in UI units (one per pixel here), shrunk together when the rectangle is smaller.
    float left = s.borderLeft, bottom = s.borderBottom, right = s.borderRight, top = s.borderTop;
    // With borders 20 and 40 in a width of 30 the factor is 0.5, so they take 10 and 20 and the
    // middle column has no width. UV borders below stay unscaled, so whole corners are squeezed
    // in.
    float fitX = left + right > r.width && left + right > 0 ? r.width / (left + right) : 1;
    float fitY = bottom + top > r.height && bottom + top > 0 ? r.height / (bottom + top) : 1;
    float xs[4] = {r.x, r.x + left * fitX, r.xMax() - right * fitX, r.xMax()};
    float ys[4] = {r.y, r.y + bottom * fitY, r.yMax() - top * fitY, r.yMax()};
    float uw = s.width > 0 ? uv.width / s.width : 0;
    float vh = s.height > 0 ? uv.height / s.height : 0;
    float us[4] = {uv.x, uv.x + left * uw, uv.xMax() - right * uw, uv.xMax()};
    float vs[4] = {uv.y, uv.y + bottom * vh, uv.yMax() - top * vh, uv.yMax()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Empty cells are skipped, such as the middle when the borders use up the rectangle.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            mesh.addRect({xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
                         {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}, color());
        }
    }
}

void Image::readFields(const ComponentFields& fields) {
    MaskableGraphic::readFields(fields);
    readEnumField(fields, "type", type_, 3);
    readEnumField(fields, "fillMethod", fillMethod_, 2);
    // Loaded values bypass setFillAmount, so the range is enforced here.
    if (fields.read("fillAmount", fillAmount_)) fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
    fields.read("preserveAspect", preserveAspect_);
}

}  // namespace engine
