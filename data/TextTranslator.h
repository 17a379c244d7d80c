#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

// Shows the current language's form of a label's authored text, formatted with arguments when
// it has them, and shows it again whenever the translations are rebuilt. In the Russian edition
// it also shrinks large fonts, tightens the default spacing and turns 80 x 110 elements.
class TextTranslator : public engine::Component {
  public:
    std::string m_sKey;
    // Text forms of the formatting arguments; none means the text is not formatted.
    std::optional<std::vector<std::string>> m_objs;
    engine::Ref<engine::Text> m_text;
    engine::Ref<engine::TextMesh> m_textMesh;
    std::string m_value;
    engine::Vector2 m_sizeDelta{0, 0};

    void UpdateLanguage();
    void SetText(std::string txt);
    void Format(std::vector<std::string> args);

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void adaptRussianLayout();
    bool started_ = false;
};
