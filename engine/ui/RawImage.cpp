/*
 * Draws one quad with a chosen texture and UV rectangle. A new texture marks the material dirty
 * and a new UV rectangle the vertices, so each setter renews only what it affects.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::setTexture(std::shared_ptr<const Texture> texture) {
    texture_ = std::move(texture);
    setMaterialDirty();
}

void RawImage::setUvRect(Rect uv) {
    if (uv == uvRect_) return;
    uvRect_ = uv;
    setVerticesDirty();
}

std::shared_ptr<const Texture> RawImage::mainTexture() const {
    // Without a texture the base class's one is used.
    return texture_ ? texture_ : Graphic::mainTexture();
}

void RawImage::onPopulateMesh(VertexHelper& mesh) {
    Rect r = rectTransform()->rect();
    mesh.addRect(r, uvRect_, color());
}

void RawImage::readFields(const ComponentFields& fields) {
    MaskableGraphic::readFields(fields);
    Vector2 position{uvRect_.x, uvRect_.y}, size{uvRect_.width, uvRect_.height};
    bool moved = fields.read("uvPosition", position);
    // Either field may be absent: the locals start from the current rectangle, so a lone uvSize
    // keeps the position.
    if (fields.read("uvSize", size) || moved) {
        uvRect_ = {position.x, position.y, size.x, size.y};
    }
}

}  // namespace engine
