/*
 * Checks what a buff record derives from its table row and from the clock: display settings, whole
 * seconds left and display order. SetUp() moves the clock on by 50 s before buff() initialises a
 * record, so a remaining time measured from zero instead of from initData() would fail.
 */
#include "combat/effects/QOR_BuffData.h"

#include <gtest/gtest.h>

#include "CombatFixture.h"

namespace {

class BuffDataTest : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        loadFixtureTables();
        elapse(50);
    }
    static std::shared_ptr<QOR_BuffData> buff(std::int32_t id, std::int32_t lastTick = 10) {
        auto data = std::make_shared<QOR_BuffData>();
        data->initData(id, lastTick);
        return data;
    }
    static std::vector<std::int32_t> idsOf(const std::vector<std::shared_ptr<QOR_BuffData>>& list) {
        std::vector<std::int32_t> ids;
        for (const auto& data : list) ids.push_back(data->buffId());
        return ids;
    }
};

TEST_F(BuffDataTest, DisplaySettingsFromTheRow) {
    auto shield = buff(1);
    EXPECT_EQ(shield->show_sort(), 2);
    EXPECT_EQ(shield->effect(), "fx_shield");
    EXPECT_EQ(shield->effectShowEveryOne(), 1);
    EXPECT_EQ(shield->attackor, 0);
    // An id without a row is accepted and reads as 0 or nullopt.
    auto unknown = buff(42);
    EXPECT_EQ(unknown->show_sort(), 0);
    EXPECT_EQ(unknown->effect(), std::nullopt);
    EXPECT_EQ(unknown->effectShowEveryOne(), 0);
}

TEST_F(BuffDataTest, LeftTimeCountsWholeSecondsOnRealTime) {
    auto slow = buff(2, 10);
    // With game time frozen, only real time can bring the count down. After 2.5 s of 10, the 7.5 s
    // left read as 7.
    engine::Time::setTimeScale(0);
    elapse(2.5);
    EXPECT_EQ(slow->leftTime(), 7);
    elapse(7.4);
    EXPECT_EQ(slow->leftTime(), 0) << "0.1 s left";
    elapse(100);
    EXPECT_EQ(slow->leftTime(), 0) << "never negative";
}

TEST_F(BuffDataTest, SortByShowSortThenId) {
    std::vector<std::shared_ptr<QOR_BuffData>> list{buff(5), buff(42), buff(3), buff(1), buff(2)};
    // The unknown id 42 has sort value 0 and comes first. Buff 1 has sort value 2 and follows 2
    // and 3, so the sort value outranks the id.
    EXPECT_EQ(idsOf(QOR_BuffData::sort(list)), (std::vector<std::int32_t>{42, 2, 3, 1, 5}));
    std::vector<std::shared_ptr<QOR_BuffData>> one{buff(5)};
    EXPECT_EQ(idsOf(QOR_BuffData::sort(one)), std::vector<std::int32_t>{5});
    std::vector<std::shared_ptr<QOR_BuffData>> none;
    EXPECT_TRUE(QOR_BuffData::sort(none).empty());
}

}  // namespace
