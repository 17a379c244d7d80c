/*
 * Textures wait in one shared list between uses: getTemporary() takes out one of exactly the
 * wanted size and depth or makes a new one, and releaseTemporary() puts it back.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

std::vector<std::shared_ptr<RenderTexture>>& pool() {
    static std::vector<std::shared_ptr<RenderTexture>> released;
    return released;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth)
    : Texture(checkedSide(width, height), checkedSide(height, width)), depth_(depth) {}

bool RenderTexture::create() {
    created_ = true;
    return true;
}

void RenderTexture::release() {
    created_ = false;
}

std::shared_ptr<RenderTexture> RenderTexture::getTemporary(int width, int height, int depth) {
    auto& released = pool();
    auto fit = std::find_if(released.begin(), released.end(), [&](const auto& texture) {
        return texture->width() == width && texture->height() == height &&
               texture->depth() == depth;
    });
    if (fit == released.end()) {
        auto made = std::make_shared<RenderTexture>(width, height, depth);
        made->create();
        return made;
    }
    // The pointer is copied out first because erase() invalidates the iterator. The texture comes
    // back with the pixels it was released with.
    auto texture = *fit;
    released.erase(fit);
    return texture;
}

void RenderTexture::releaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    auto& released = pool();
    // A second release of the same texture is ignored, or two later callers could be given the
    // same one.
    if (std::find(released.begin(), released.end(), texture) == released.end())
        released.push_back(texture);
}

void RenderTexture::clearTemporaries() {
    pool().clear();
}

}  // namespace engine
