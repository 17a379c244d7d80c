/*
 * Checks the component that translates the text on its own object. A test creates a label, adds
 * the translator and runs a frame, after which the label shows its translation and any changes for
 * the current language. The language is therefore set before the frame runs. Started translators
 * stand in the shared list TextMgr::g_textlist, through which a dictionary rebuild reaches them
 * again.
 */
#include "data/TextTranslator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/TextsFixture.h"
#include "engine/render/TextMesh.h"

namespace {

using TextTranslatorTest = TextsTest;

TEST_F(TextTranslatorTest, RussianShrinksLargeFontsOnceAtStart) {
    TextMgr::g_curLan = "ru";
    // Sizes up to 20 stay, 21 and 27 lose two, and 28 and 40 lose four.
    const std::pair<int, int> sizes[] = {{14, 14}, {20, 20}, {21, 19},
                                         {27, 25}, {28, 24}, {40, 36}};
    std::vector<engine::Text*> labels;
    for (auto [authored, expected] : sizes) {
        auto* text = label("size" + std::to_string(authored), "确定");
        text->setFontSize(authored);
        translate(text);
        labels.push_back(text);
    }
    frames(2);
    // A language change shows the texts again but must not shrink them again: a label cut from 28
    // to 24 would otherwise drop to 22.
    TextMgr::OnChangeLanguage();
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i]->fontSize(), sizes[i].second) << "authored " << sizes[i].first;
}

TEST_F(TextTranslatorTest, RussianTightensOnlyTheDefaultLineSpacing) {
    TextMgr::g_curLan = "ru";
    auto* plain = label("plain", "确定");
    auto* wide = label("wide", "确定");
    // A spacing set by hand is kept; the label left at its default goes to 0.8.
    wide->setLineSpacing(1.2f);
    translate(plain);
    translate(wide);
    frame();
    EXPECT_FLOAT_EQ(plain->lineSpacing(), 0.8f);
    EXPECT_FLOAT_EQ(wide->lineSpacing(), 1.2f);
}

TEST_F(TextTranslatorTest, OnlyRussianTurnsElementsOfExactlyEightyByOneHundredTen) {
    struct Case {
        const char* lan;
        engine::Rect rect;
        bool turned;
    };
    // The second row is one unit too tall, which shows that the size must match exactly; the last
    // two have the right size in another language.
    const Case cases[] = {
        {"ru", {0, 0, 80, 110}, true},
        {"ru", {0, 0, 80, 111}, false},
        {"cn", {0, 0, 80, 110}, false},
        {"en", {0, 0, 80, 110}, false},
    };
    for (const auto& c : cases) {
        TextMgr::g_curLan = c.lan;
        auto* text = label("turn", "确定", c.rect);
        text->setFontSize(28);
        translate(text);
        frame();
        const float z = text->transform()->localEulerAngles().z;
        if (c.turned) {
            // Adding 360 before taking the remainder maps both -90 and 270 to 270, so either form
            // of the angle passes.
            EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 270.0f, 0.01f) << c.lan;
        } else {
            EXPECT_NEAR(z, 0.0f, 0.01f) << c.lan << " " << c.rect.height;
            // Russian is left out because 28 shrinks to 24 there, whether or not the element
            // turns.
            if (std::string(c.lan) != "ru") EXPECT_EQ(text->fontSize(), 28) << c.lan;
        }
    }
}

TEST_F(TextTranslatorTest, ShowsTheTranslationAndFormatsArguments) {
    TextMgr::reloadUITranslation(languageFile("确定\nOK\n{0}级\nLevel {0}\n坏\n{0 bad}\n"));
    // The space and carriage return are trimmed before the lookup, so this label still matches
    // "确定".
    auto* ok = label("ok", " 确定\r");
    auto* level = label("level", "{0}级");
    auto* bad = label("bad", "坏");
    translate(ok);
    auto* leveled = translate(level);
    auto* broken = translate(bad);
    frame();
    EXPECT_EQ(ok->text(), "OK");
    // Arguments go into the translation, not the source: "{0}级" becomes "Level {0}" and then
    // "Level 5".
    leveled->Format({"5"});
    EXPECT_EQ(level->text(), "Level 5");
    // Earlier messages are dropped so that the check below sees what this Format call logs.
    problems.clear();
    broken->Format({"5"});
    // A malformed placeholder leaves the translation on screen unformatted.
    EXPECT_EQ(bad->text(), "{0 bad}");
    EXPECT_TRUE(logged("{0 bad}"));
    leveled->SetText("确定");
    EXPECT_EQ(level->text(), "OK");
}

TEST_F(TextTranslatorTest, ARebuildReshowsLiveTranslatorsInRegistrationOrder) {
    auto* first = label("first", "确定");
    auto* second = label("second", "取消");
    auto* third = label("third", "重连");
    // The second label's translator gets a frame of its own, so it registers ahead of the other
    // two, against the order in which the labels were created.
    translate(second);
    frame();
    translate(first);
    translate(third);
    frame();
    engine::Object::destroy(third->gameObject());
    frame();
    // Clearing the journal here leaves just the writes made by the rebuild. The destroyed third
    // label must not be among them.
    journal.clear();
    TextMgr::reloadUITranslation(languageFile("确定\nOK\n取消\nCancel\n重连\nRetry"));
    EXPECT_EQ(journal, (std::vector<std::string>{"second:Cancel", "first:OK"}));
    EXPECT_EQ(TextMgr::g_textlist.size(), 2u);
}

TEST_F(TextTranslatorTest, TextMeshesAreTranslatedAndBareObjectsLoseTheirTranslator) {
    TextMgr::reloadUITranslation(languageFile("确定\nOK"));
    auto* meshObject = engine::GameObject::create("mesh");
    auto* mesh = meshObject->addComponent<engine::TextMesh>();
    // A text mesh has a plain text field instead of a setter, and the translator handles it as
    // well.
    mesh->text = "确定";
    meshObject->addComponent<TextTranslator>();
    auto* bare = engine::GameObject::create("bare");
    bare->addComponent<TextTranslator>();
    frames(2);
    EXPECT_EQ(mesh->text, "OK");
    // With neither kind of text on its object, the translator removes itself and stays out of the
    // shared list.
    EXPECT_EQ(bare->getComponent<TextTranslator>(), nullptr);
    EXPECT_EQ(TextMgr::g_textlist.size(), 1u);
}

TEST_F(TextTranslatorTest, CheckAddTranslateFollowsNonAsciiLabels) {
    auto* panel = add<engine::GameObject>("panel", {0, 0, 300, 300});
    auto* english = add<JournalText>("english", {0, 0, 100, 30}, panel);
    auto* chinese = add<JournalText>("chinese", {0, 0, 100, 30}, panel);
    english->setText("OK");
    chinese->setText("确定");
    TextMgr::checkAddTranslate(panel);
    frame();
    EXPECT_EQ(english->gameObject()->getComponent<TextTranslator>(), nullptr);
    ASSERT_NE(chinese->gameObject()->getComponent<TextTranslator>(), nullptr);
    // The texts swap roles, so the second pass must both add a translator and take one away,
    // leaving one in the list.
    english->setText("取消");
    chinese->setText("OK");
    TextMgr::checkAddTranslate(panel);
    frame();
    EXPECT_NE(english->gameObject()->getComponent<TextTranslator>(), nullptr);
    EXPECT_EQ(chinese->gameObject()->getComponent<TextTranslator>(), nullptr);
    EXPECT_EQ(TextMgr::g_textlist.size(), 1u);
}

}  // namespace
