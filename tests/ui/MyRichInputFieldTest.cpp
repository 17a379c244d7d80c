/*
 * Checks an input field that shows links and pictures as short numbered placeholders while keeping
 * the mark-up each one stands for. Adding content appends a placeholder and a block with its
 * inclusive index range, and orgText puts the mark-up back. Edits are imitated by setting the
 * whole text, after which the field has to bring its blocks into line.
 */
#include "ui/MyRichInputField.h"

#include "support/UiFixture.h"

class MyRichInputFieldTest : public UiTest {
  protected:
    MyRichInputField* field() { return add<MyRichInputField>("Input", {0, 0, 300, 30}); }
    // Moves the caret the way a key would and lets the field check it.
    int moveCaret(MyRichInputField* input, int from, int to) {
        // The frame in between makes the field take note of the starting position, since the
        // direction of the next move decides which edge the caret jumps to.
        input->setCaretPosition(from);
        frame();
        input->setCaretPosition(to);
        frame();
        return input->caretPosition();
    }
};

TEST_F(MyRichInputFieldTest, LinkPlaceholderStandsForItsMarkUp) {
    auto* input = field();
    input->AddHref("Sword", "item_1", "#ff0000");
    EXPECT_EQ(input->text(), "[1#Sword]");
    ASSERT_EQ(input->blockList().size(), 1u);
    EXPECT_EQ(input->blockList()[0].startIndex, 0);
    // The placeholder has nine characters, so its last index is 8 and the next one starts at 9.
    EXPECT_EQ(input->blockList()[0].endIndex, 8);
    EXPECT_EQ(input->orgText(), "<a href=item_1 color=#ff0000>Sword</a>");
    input->AddImage({40, 20}, "smile");
    // The larger side becomes the size and both sides are given relative to it: 40 / 40 = 1 and 20
    // / 40 = 0.5.
    EXPECT_EQ(input->blockList()[1].org, "<quad name=smile size=40 width=1 height=0.5 />");
    EXPECT_EQ(input->text(), "[1#Sword][2#smile]");
    EXPECT_EQ(input->blockList()[1].startIndex, 9);
}

TEST_F(MyRichInputFieldTest, SameContentTwiceGetsTwoNumbersAndRestoresEach) {
    auto* input = field();
    input->AddHref("Gem", "a", "red");
    input->setText(input->text() + " & ");
    input->AddHref("Gem", "b", "blue");
    // The number tells equal labels apart, so each placeholder finds its own link again.
    EXPECT_EQ(input->text(), "[1#Gem] & [2#Gem]");
    EXPECT_EQ(input->orgText(), "<a href=a color=red>Gem</a> & <a href=b color=blue>Gem</a>");
}

TEST_F(MyRichInputFieldTest, CaretJumpsOutOfPlaceholders) {
    auto* input = field();
    input->setText("abc");
    input->AddHref("Sword", "x", "red");
    ASSERT_EQ(input->blockList()[0].startIndex, 3);
    ASSERT_EQ(input->blockList()[0].endIndex, 11);
    struct Case {
        int from, to, expected;
    };
    // The placeholder covers 3 to 11, so the caret may rest at 3 or 12 but not between. Moving
    // right from 3 to 4 lands on 12, and moving left from 12 to 11 or 8 lands on 3.
    const Case cases[] = {{3, 4, 12}, {12, 11, 3}, {0, 3, 3}, {0, 12, 12}, {12, 8, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(moveCaret(input, c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST_F(MyRichInputFieldTest, ErasingTheEndErasesThePlaceholderAndTheStartOnlyForgetsIt) {
    auto* input = field();
    input->setText("ab");
    input->AddHref("Sword", "x", "red");
    // Losing the closing bracket removes the rest of the placeholder as well.
    input->setText("ab[1#Sword");
    EXPECT_EQ(input->text(), "ab");
    EXPECT_TRUE(input->blockList().empty());

    input->AddHref("Axe", "y", "red");
    EXPECT_EQ(input->text(), "ab[1#Axe]");
    // Losing the opening bracket leaves the remaining characters as plain text and only drops the
    // block.
    input->setText("ab1#Axe]");
    EXPECT_EQ(input->text(), "ab1#Axe]");
    EXPECT_TRUE(input->blockList().empty());
}

TEST_F(MyRichInputFieldTest, NumberingRestartsOnlyWhenNoPlaceholderIsLeft) {
    auto* input = field();
    input->AddHref("A", "a", "red");
    input->AddHref("B", "b", "red");
    input->setText("[2#B]");
    ASSERT_EQ(input->blockList().size(), 1u);
    // The second block began at 5 behind "[1#A]" and has to move to 0 when that goes.
    EXPECT_EQ(input->blockList()[0].startIndex, 0);
    input->AddHref("C", "c", "red");
    // B still holds number 2, so the next is 3; starting again at 1 waits until the text has no
    // placeholder.
    EXPECT_EQ(input->text(), "[2#B][3#C]");
    input->setText("");
    input->AddHref("D", "d", "red");
    EXPECT_EQ(input->text(), "[1#D]");
}
