/*
 * Keeps one label or text mesh in the current language. Start finds the component, takes its text
 * as the key and registers with TextMgr; from then on a language change, SetText or Format leads
 * to UpdateLanguage, which redoes the lookup from the key, never from the shown text.
 */
#include "data/TextTranslator.h"

#include "data/LanUtil.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

const engine::ComponentRegistration<TextTranslator> registration(engine::ComponentModule::MainGame,
                                                                 "TextTranslator");

constexpr engine::Vector2 kTurnedSize{80, 110};

bool russian() {
    return TextMgr::g_curLan == "ru";
}

}  // namespace

void TextTranslator::Start() {
    m_text = gameObject()->getComponent<engine::Text>();
    if (russian() && m_text) adaptRussianLayout();
    auto* rect = gameObject()->getComponent<engine::RectTransform>();
    m_sizeDelta = rect ? rect->sizeDelta() : engine::Vector2{0, 0};
    if (auto* label = m_text.get()) {
        m_sKey = label->text();
    } else {
        m_textMesh = gameObject()->getComponent<engine::TextMesh>();
        auto* mesh = m_textMesh.get();
        if (!mesh) {
            // Neither kind of text is present, so the component removes itself; started_ stays
            // false and OnDestroy skips the list.
            engine::Object::destroy(this);
            return;
        }
        m_sKey = mesh->text;
    }
    started_ = true;
    TextMgr::addTranslator(this);
    UpdateLanguage();
}

void TextTranslator::adaptRussianLayout() {
    auto* label = m_text.get();
    const int size = label->fontSize();
    // Size 28 becomes 24 and 24 becomes 22, while 20 stays. This runs once, from Start, since
    // repeating it would shrink the label further.
    if (size > 20) label->setFontSize(size - (size > 27 ? 4 : 2));
    if (label->lineSpacing() == 1.0f) label->setLineSpacing(0.8f);
}

void TextTranslator::OnDestroy() {
    if (started_) TextMgr::removeTranslator(this);
}

void TextTranslator::UpdateLanguage() {
    if (russian() && m_sizeDelta.x == kTurnedSize.x && m_sizeDelta.y == kTurnedSize.y)
        transform()->setLocalEulerAngles({0, 0, -90});
    m_value = TextMgr::getUITranslation(m_sKey);
    // Formatting follows the lookup so that the arguments go into the translated text; on failure
    // the unformatted translation is shown.
    if (m_objs) {
        if (auto formatted = LanUtil::compositeFormat(m_value, *m_objs)) {
            m_value = std::move(*formatted);
        } else {
            engine::Log::warning("译文无法格式化:" + m_value);
        }
    }
    if (auto* label = m_text.get()) label->setText(m_value);
    if (auto* mesh = m_textMesh.get()) mesh->text = m_value;
}

void TextTranslator::SetText(std::string txt) {
    m_sKey = std::move(txt);
    UpdateLanguage();
}

void TextTranslator::Format(std::vector<std::string> args) {
    // The arguments are kept, so later language changes and SetText calls format with them again.
    m_objs = std::move(args);
    UpdateLanguage();
}
