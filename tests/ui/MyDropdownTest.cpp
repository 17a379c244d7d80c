/*
 * Drives a dropdown through its public fields and checks its label, its rows, its list height and
 * the changes it reports. SetUp wires a small object tree into the dropdown and calls Init, and
 * the tests then add rows, set values or click. Reported indexes gather in one vector, so a test
 * can tell a silent update from a reported one.
 */
#include "ui/MyDropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "support/UiFixture.h"
#include "ui/UIEventListener.h"

// A dropdown on the overlay with a list view whose item template is 40 high.
class MyDropdownTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* root = add<engine::GameObject>("Dropdown", {0, 100, 200, 40});
        dropdown = root->addComponent<MyDropdown>();
        dropdown->selectText = engine::Ref<engine::Text>(add<engine::Text>("Label", {}, root));
        dropdown->arrow =
            engine::Ref<engine::GameObject>(add<engine::GameObject>("Arrow", {}, root));
        // The list starts 80 high, which is the height the growth test begins from.
        auto* list = add<engine::GameObject>("List", {0, -60, 200, 80}, root);
        dropdown->listViewTrans =
            engine::Ref<engine::RectTransform>(engine::RectTransform::of(list));
        auto* content = add<engine::GameObject>("Content", {0, 0, 200, 80}, list);
        dropdown->contentTrans = engine::Ref<engine::Transform>(content->transform());
        auto* item = add<engine::GameObject>("Item", {0, 0, 200, 40}, content);
        item->addComponent<engine::Toggle>();
        dropdown->itemLabel = engine::Ref<engine::Text>(add<engine::Text>("ItemLabel", {}, item));
        dropdown->onValueChanged = [this](std::int32_t index) { changes.push_back(index); };
        // Init comes last because the item template and the references it works on are created
        // after the component is added.
        dropdown->Init();
    }
    void rows(int count) {
        for (int i = 0; i < count; ++i) dropdown->AddItem("row" + std::to_string(i));
    }
    std::string shown() const { return dropdown->selectText->text(); }
    float listHeight() const { return dropdown->listViewTrans->sizeDelta().y; }

    MyDropdown* dropdown = nullptr;
    std::vector<std::int32_t> changes;
};

TEST_F(MyDropdownTest, AValueSetBeforeTheRowsIsShownWhenItsRowArrives) {
    // SetUp assigns neither item nor itemHeight, so the dropdown itself has to find the template,
    // hide it and take over its height.
    EXPECT_FALSE(dropdown->item->activeSelf());
    EXPECT_FLOAT_EQ(dropdown->itemHeight, 40);
    // Without rows there is nothing to clamp to, so 2 is kept as it is and the label stays empty
    // until the third row arrives. Catching up at that point is not reported as a change.
    dropdown->value(2);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(shown(), "");
    rows(3);
    EXPECT_TRUE(dropdown->itemList[2].toggle->isOn());
    EXPECT_FALSE(dropdown->itemList[1].toggle->isOn());
    EXPECT_EQ(shown(), "row2");
    EXPECT_EQ(dropdown->itemList[2].item->name(), "item: row2");
    EXPECT_TRUE(changes.empty());
}

TEST_F(MyDropdownTest, ASelectedValueIsClampedToTheRowsAndOnlyAChangeIsReported) {
    rows(5);
    dropdown->value(1);
    // The first value set is silent even though rows exist; reports begin with the next change.
    EXPECT_TRUE(changes.empty());
    // With five rows the highest index is 4, so 9 is clamped to 4 and the clamped index is what
    // the callback receives.
    dropdown->value(9);
    EXPECT_EQ(dropdown->value(), 4);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(shown(), "row4");
    dropdown->value(4);
    // The repeated 4 before this adds no report, while -3 is clamped up to 0 and does.
    dropdown->value(-3);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{4, 0}));

    dropdown->Clear();
    EXPECT_TRUE(dropdown->itemList.empty());
    // After Clear the value is again stored without clamping or a report, as it was before the
    // first row.
    dropdown->value(3);
    EXPECT_EQ(dropdown->value(), 3);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(MyDropdownTest, TheListGrowsWithItsRowsBetweenItsBounds) {
    EXPECT_FLOAT_EQ(listHeight(), 80);
    // Each row adds its 40 to the initial 80: one row gives 120 and three give 200. Four would
    // give 240, but the upper bound in this layout stops the list at 206.
    const std::vector<std::pair<int, float>> heights = {{1, 120}, {3, 200}, {4, 206}};
    for (auto [count, height] : heights) {
        dropdown->Clear();
        rows(count);
        EXPECT_FLOAT_EQ(listHeight(), height) << count;
    }
}

TEST_F(MyDropdownTest, ARowClosesTheListAndTheBlockerClosesItWithoutAChange) {
    rows(3);
    // This uses up the silent first selection, so that picking row 2 below is the first change
    // reported.
    dropdown->value(0);
    dropdown->OnClick();
    EXPECT_TRUE(dropdown->isOpen());
    ASSERT_NE(dropdown->blocker.get(), nullptr);
    EXPECT_TRUE(dropdown->blocker->activeSelf());
    dropdown->itemList[2].toggle->setIsOn(true);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(dropdown->isOpen());
    // Closing only deactivates the blocker; the object stays.
    EXPECT_FALSE(dropdown->blocker->activeSelf());

    dropdown->OnClick();
    UIEventListener::Get(dropdown->blocker.get())->onClick({});
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(MyDropdownTest, RefreshItemRenamesARowInRangeOnly) {
    rows(2);
    dropdown->value(1);
    dropdown->RefreshItem(1, "renamed");
    EXPECT_EQ(dropdown->itemList[1].value, "renamed");
    EXPECT_EQ(shown(), "renamed");
    // With two rows, 2 is one past the end and -1 lies before the start. Both calls must leave the
    // rows and the label alone.
    dropdown->RefreshItem(2, "nothing");
    dropdown->RefreshItem(-1, "nothing");
    EXPECT_EQ(dropdown->itemList.size(), 2u);
    EXPECT_EQ(shown(), "renamed");
}

TEST_F(MyDropdownTest, TheBlockerGoesWithTheDropdown) {
    dropdown->OnClick();
    engine::GameObject* blocker = dropdown->blocker.get();
    ASSERT_NE(blocker, nullptr);
    // The Ref reads as null once its object is destroyed, which the raw pointer could not show.
    engine::Ref<engine::GameObject> watch(blocker);
    engine::Object::destroyImmediate(dropdown->gameObject());
    EXPECT_EQ(watch.get(), nullptr);
}
