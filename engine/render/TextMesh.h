#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"

namespace engine {

// Text in the world: laid out like UI text on one line per line break, anchored at the object,
// characterSize world units per ten points of font size.
class TextMesh : public Renderer {
  public:
    std::string text;
    std::shared_ptr<const Font> font = Font::builtIn();
    int fontSize = 14;
    float characterSize = 1;
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;

    bool record(std::size_t index, DrawCommand& out) const override;
};

}  // namespace engine
