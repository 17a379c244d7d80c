#pragma once

#include <memory>

#include "engine/assets/Font.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// How a text is laid out: the rectangle's extents (a zero width never wraps, a zero height
// never truncates), its pivot, font, size, spacing, alignment and wrapping.
struct TextGenerationSettings {
    std::shared_ptr<const Font> font = Font::builtIn();
    Vector2 generationExtents;
    Vector2 pivot{0.5f, 0.5f};
    float fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool richText = true;
    Color color = Color::white();
};

}  // namespace engine
