#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/Text.h"

class UIAniImag;

namespace engine {
class RectTransform;
}

// A text with inline pictures (<quad name=.. size=.. width=.. height=.. />, shown by pooled
// UIAniImag children over their placeholders) and links (<a href=name color=c>text</a>, drawn
// in their colour with an underline; a click on one reports its name).
class MyRichText : public engine::Text, public engine::EventHandler {
  public:
    struct HrefInfo {
        // Mesh vertices of the first and the last visible character.
        std::int32_t startIndex = 0;
        std::int32_t endIndex = 0;
        std::string name;
        // One per laid-out line, in the text's local space.
        std::vector<engine::Rect> boxes;
    };
    using HrefClick = std::function<void(const std::string&)>;
    using LoadSprite = std::function<void(UIAniImag*, const std::string&)>;

    // One ideographic space.
    std::string strspace = "\u3000";
    HrefClick onHrefClick;
    LoadSprite funLoadSprite;

    void setVerticesDirty() override;
    void UpdateQuadImage();
    // `text` with every link turned into a colour span; refills the link list.
    virtual std::string GetOutputText(std::string_view text);
    // The length the user sees: a picture counts two characters, a link its visible text.
    static std::int32_t GetStringInputLen(std::string_view inputStr);
    void showTextWithSpace(const std::string& str);
    float preferredWidth() const override;
    float preferredHeight() const override;

    bool handlesEvent(engine::EventType type) const override;
    void onEvent(engine::EventType type, engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data);

    engine::Routine DelaySetPosition(engine::Ref<engine::RectTransform> rt, engine::Vector2 pos);

    const std::string& outputText() const { return m_OutputText; }
    const std::vector<HrefInfo>& hrefInfos() const { return m_HrefInfos; }
    std::vector<UIAniImag*> imagesPool() const;

  protected:
    void onPopulateMesh(engine::VertexHelper& mesh) override;

  private:
    // Reads a tag number; a trailing "%" is dropped and the number read as it stands.
    static float tagNumber(std::string_view number);
    UIAniImag* poolImage(std::size_t count);
    void placeImages(engine::VertexHelper& mesh);
    void findBoxes(const engine::VertexHelper& mesh);
    void addUnderlines(engine::VertexHelper& mesh, const engine::TextGenerationSettings& settings);

    std::string m_OutputText;
    std::vector<engine::Ref<UIAniImag>> m_ImagesPool;
    std::vector<std::int32_t> m_ImagesVertexIndex;
    std::vector<HrefInfo> m_HrefInfos;
    static inline std::string s_TextBuilder;
    engine::UIVertex m_TempVerts[4];
    engine::TextLayout m_UnderlineLayout;
};
