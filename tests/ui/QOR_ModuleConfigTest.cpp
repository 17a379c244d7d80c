/*
 * Checks a registry of windows that finds them by name, stacks them within a layer, counts the
 * open ones and closes them. Fake windows stand in for real ones and record the depth, mask and
 * destroy calls they receive. The registry is a single shared instance, so it is reset before and
 * after each test.
 */
#include "ui/QOR_ModuleConfig.h"

#include <gtest/gtest.h>

#include "support/EngineTestFixture.h"

namespace {

// Holds plain values and does no window work. Since showBlackMask is always true, the mask flag
// shows only what the registry decided.
struct FakeWindow : QOR_IWindow {
    FakeWindow(int layer, int index, bool modal, bool shown = true)
        : layer_(layer), index_(index), modal_(modal), shown_(shown) {}
    // Only sets a flag, so the object can still be examined after it has been closed.
    void destroy() override { destroyed = true; }
    int getWindowDepth() const override { return depth; }
    void setBlackMaskFun(bool value) override { mask = value; }
    void show(const QOR_WinParam&) override {}
    void updateWindowDepth(int d) override { depth = d; }
    int childIndex() const override { return index_; }
    void setChildIndex(int index) override { index_ = index; }
    bool isFullSizeWin() const override { return false; }
    bool isModel() const override { return modal_; }
    bool isShow() const override { return shown_; }
    void setIsShow(bool show) override { shown_ = show; }
    int layer() const override { return layer_; }
    bool showBlackMask() const override { return true; }

    int layer_, index_;
    bool modal_, shown_;
    int depth = 0;
    bool mask = false;
    bool destroyed = false;
};

}  // namespace

class QOR_ModuleConfigTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        QOR_ModuleConfig::reset();
    }
    void TearDown() override {
        QOR_ModuleConfig::reset();
        EngineTest::TearDown();
    }
    QOR_ModuleConfig& config() { return QOR_ModuleConfig::getInstance(); }
};

TEST_F(QOR_ModuleConfigTest, EmptyRegistryMissesAndCountsNothing) {
    EXPECT_EQ(config().getModule("MAP_WINDOW"), nullptr);
    // A lookup that fails returns null and also leaves a log entry with the name.
    EXPECT_TRUE(logged("No Window MAP_WINDOW"));
    EXPECT_EQ(config().theTotelOpenNumber("", false), 0);
    EXPECT_FALSE(config().isShowing("MAP_WINDOW"));
    EXPECT_FALSE(config().hasOtherFullSizeWin(""));
    // With no windows registered, sorting and closing must simply pass.
    config().resortLayer(2);
    config().closeAll();
}

TEST_F(QOR_ModuleConfigTest, ResortStacksTheLayerByChildIndexAndMasksOnlyTheTopModal) {
    // The names low and high do not tell the stacking order: low has child index 5 and ends up on
    // top of high, which has 1.
    auto low = std::make_shared<FakeWindow>(2, 5, true);
    auto high = std::make_shared<FakeWindow>(2, 1, true);
    auto other = std::make_shared<FakeWindow>(3, 0, false);
    auto hidden = std::make_shared<FakeWindow>(2, 0, true, false);
    config().registerModule("low", low);
    config().registerModule("high", high);
    config().registerModule("other", other);
    config().registerModule("hidden", hidden);
    config().resortLayer(2);
    // Depth is the layer plus 100 for each shown window beneath: 2 for the first and 2 + 100 = 102
    // for the second. The hidden window has the lowest child index, yet takes no place and keeps
    // its depth of 0.
    EXPECT_EQ(high->depth, 2);
    EXPECT_EQ(low->depth, 102);
    EXPECT_EQ(hidden->depth, 0);
    // Both shown windows are modal, but only the topmost gets the mask.
    EXPECT_TRUE(low->mask);
    EXPECT_FALSE(high->mask);
    EXPECT_FALSE(hidden->mask);

    low->depth = high->depth = 7;
    // Layer 0 has no windows and does not stand for all layers, so the depths in layer 2 stay at
    // 7.
    config().resortLayer(0);
    EXPECT_EQ(low->depth, 7);
}

TEST_F(QOR_ModuleConfigTest, OpenCountSkipsTheGuideTheExcludedAndNonModalWhenAsked) {
    config().registerModule("GUIDE_WINDOW", std::make_shared<FakeWindow>(1, 0, true));
    config().registerModule("a", std::make_shared<FakeWindow>(1, 0, true));
    config().registerModule("b", std::make_shared<FakeWindow>(1, 0, false));
    config().registerModule("c", std::make_shared<FakeWindow>(1, 0, true, false));
    // Of the four, the guide is skipped by name and c is not shown, which leaves a and b.
    EXPECT_EQ(config().theTotelOpenNumber("", false), 2);
    EXPECT_EQ(config().theTotelOpenNumber("a", false), 1);
    // Asking for modal windows only drops b, so a alone is counted.
    EXPECT_EQ(config().theTotelOpenNumber("", true), 1);
}

TEST_F(QOR_ModuleConfigTest, CloseAllDestroysEveryWindow) {
    // The test keeps its own shared pointer, so the flag can be read whatever the registry does
    // with its copy.
    auto a = std::make_shared<FakeWindow>(1, 0, true);
    config().registerModule("a", a);
    config().closeAll();
    EXPECT_TRUE(a->destroyed);
}
