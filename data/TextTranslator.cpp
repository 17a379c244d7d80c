#include "data/TextTranslator.h"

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
    if (m_objs) {
        if (auto formatted = compositeFormat(m_value, *m_objs)) {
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
    m_objs = std::move(args);
    UpdateLanguage();
}

std::optional<std::string> TextTranslator::compositeFormat(std::string_view pattern,
                                                           const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if (c == '}') {
            if (!doubled) return std::nullopt;
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (doubled) {
            out += '{';
            ++i;
            continue;
        }
        const auto close = pattern.find('}', i);
        if (close == std::string_view::npos || close == i + 1) return std::nullopt;
        std::size_t index = 0;
        for (char digit : pattern.substr(i + 1, close - i - 1)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            index = index * 10 + static_cast<std::size_t>(digit - '0');
            if (index > args.size()) return std::nullopt;
        }
        if (index >= args.size()) return std::nullopt;
        out += args[index];
        i = close;
    }
    return out;
}
