#pragma once

#include <memory>

#include "engine/assets/Texture.h"

namespace engine {

// A texture that cameras draw into, with the bits of its depth buffer. Temporary ones are
// pooled by size and depth, so effects that need one per frame reuse them.
class RenderTexture : public Texture {
  public:
    // Sizes past the texture limits throw std::invalid_argument.
    RenderTexture(int width, int height, int depth);

    int depth() const { return depth_; }
    bool create();
    void release();
    bool isCreated() const { return created_; }

    static std::shared_ptr<RenderTexture> getTemporary(int width, int height, int depth = 0);
    static void releaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Empties the pool (tests).
    static void clearTemporaries();

  private:
    int depth_;
    bool created_ = false;
};

}  // namespace engine
