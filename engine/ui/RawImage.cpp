#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::setTexture(std::shared_ptr<const PixelImage> texture) {
    texture_ = std::move(texture);
    setMaterialDirty();
}

void RawImage::setUvRect(Rect uv) {
    if (uv == uvRect_) return;
    uvRect_ = uv;
    setVerticesDirty();
}

std::shared_ptr<const PixelImage> RawImage::mainTexture() const {
    return texture_ ? texture_ : Graphic::mainTexture();
}

void RawImage::onPopulateMesh(VertexHelper& mesh) {
    Rect r = rectTransform()->rect();
    mesh.addRect(r, uvRect_, color());
}

}  // namespace engine
