#pragma once

#include <string>
#include <vector>

#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "data/TextTranslator.h"
#include "engine/ui/Text.h"
#include "resources/StringCache.h"
#include "support/UiFixture.h"

// A label that notes every text it is given, so tests see the order of re-translation.
class JournalText : public engine::Text {
  public:
    void setText(std::string text) override {
        if (journal) journal->push_back(gameObject()->name() + ":" + text);
        engine::Text::setText(std::move(text));
    }
    std::vector<std::string>* journal = nullptr;
};

inline engine::Bytes languageFile(const std::string& text) {
    return engine::Bytes(text.begin(), text.end());
}

inline void resetTexts() {
    TextMgr::reset();
    QOR_Language::reset();
    StringCache::reset();
}

// The headless UI with the texts back at "cn" and no translations.
class TextsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        resetTexts();
    }
    void TearDown() override {
        UiTest::TearDown();
        resetTexts();
    }

    // A label of the given size under the canvas, with its authored text.
    JournalText* label(const std::string& name, const std::string& text,
                       engine::Rect rect = {0, 0, 160, 30}) {
        auto* text_ = add<JournalText>(name, rect);
        text_->setText(text);
        text_->journal = &journal;
        return text_;
    }
    TextTranslator* translate(engine::Text* text) {
        return text->gameObject()->addComponent<TextTranslator>();
    }

    std::vector<std::string> journal;
};
