#pragma once

#include <cstdint>

#include "engine/ui/RawImage.h"

// A raw image drawn as a filled regular polygon (a disc with many sides) over its rectangle,
// the texture spread across the polygon's bounding box. Avatars use it.
class PolygonImage : public engine::RawImage {
  public:
    static constexpr int FILL_PERCENT = 100;

    float thickness = 5;

    std::int32_t Segments() const { return segments; }
    void Segments(std::int32_t value);

  protected:
    void onRectTransformDimensionsChange() override;
    void onPopulateMesh(engine::VertexHelper& mesh) override;

  private:
    std::int32_t segments = 36;
};
