/*
 * Checks how a row of number and mark sprites is put together, laid out and handed back. Calls
 * that add digits or marks append named entries with a width to contents. buildNums uses up those
 * entries and fills list with renderers, and returnPool parks these for the next row. The tests on
 * entries use a bare object, while those on layout need a row that has been started by a frame.
 */
#include "ui/NumberSprite.h"

#include <gtest/gtest.h>

#include <climits>

#include "ui/SceneVisualsFixture.h"
#include "ui/UICreate.h"

namespace {

class NumberSpriteTest : public SceneVisualsTest {
  protected:
    // A started row.
    NumberSprite* row() {
        NumberSprite* made = UICreate::createNumberSprite(nullptr, 0, 0);
        // A frame of no length starts the row without moving time on; before that, buildNums has
        // no visible result.
        frame(0);
        return made;
    }
    static std::vector<std::string> names(const NumberSprite& row) {
        std::vector<std::string> out;
        for (const auto& entry : row.contents) out.push_back(entry.str);
        return out;
    }
    static std::vector<float> centres(const NumberSprite& row) {
        std::vector<float> out;
        for (const auto& sprite : row.list) out.push_back(sprite->transform()->localPosition().x);
        return out;
    }
};

TEST_F(NumberSpriteTest, DigitsSkipLeadingZerosAndKeepInnerOnes) {
    struct Case {
        std::int64_t n;
        std::vector<std::string> digits;
    };
    // Zero gives no entries at all, and the value with nine inner zeros shows that only leading
    // ones are skipped.
    for (const Case& c : {Case{1005, {"smhf_1", "smhf_0", "smhf_0", "smhf_5"}}, Case{0, {}},
                          Case{1000000000,
                               {"smhf_1", "smhf_0", "smhf_0", "smhf_0", "smhf_0", "smhf_0",
                                "smhf_0", "smhf_0", "smhf_0", "smhf_0"}}}) {
        NumberSprite sprite;
        sprite.addNum(1, c.n);
        EXPECT_EQ(names(sprite), c.digits) << c.n;
        for (const auto& entry : sprite.contents) EXPECT_EQ(entry.width, 25);
    }
    NumberSprite fixed;
    // A width set here replaces the one that otherwise comes with the digit style.
    fixed.numWidth = 30;
    fixed.reduceNum(0, 7);
    EXPECT_EQ(fixed.contents.at(0).width, 30);
}

TEST_F(NumberSpriteTest, TheDamageOfTheSmallestIntegerShowsAllTenDigits) {
    NumberSprite sprite;
    // Widening before negating matters: 2147483648 does not fit a 32-bit int, so negating first
    // would overflow.
    sprite.reduceNum(0, -static_cast<std::int64_t>(INT_MIN));
    EXPECT_EQ(names(sprite), (std::vector<std::string>{"sh_2", "sh_1", "sh_4", "sh_7", "sh_4",
                                                       "sh_8", "sh_3", "sh_6", "sh_4", "sh_8"}));
}

TEST_F(NumberSpriteTest, MarksComeFromTheSourceTables) {
    NumberSprite sprite;
    sprite.addPreType(3);
    sprite.addActType(0, 2);
    sprite.addActType(1, 2);
    sprite.addActType(0, 3);
    sprite.addActType(2, 11);
    sprite.addAdd(0);
    sprite.reduceRe(1);
    sprite.reduceRe(0);
    // Eight calls leave six entries, because addActType(0, 2) and reduceRe(1) add nothing.
    EXPECT_EQ(names(sprite), (std::vector<std::string>{"znsh_xj", "bjsh_bj", "sh_sb", "tiaoshan",
                                                       "smhf_+", "sh_-"}));
    std::vector<int> widths;
    for (const auto& entry : sprite.contents) widths.push_back(entry.width);
    EXPECT_EQ(widths, (std::vector<int>{98, 75, 48, 46, 18, 18}));
}

TEST_F(NumberSpriteTest, RowsAreCentredOnTheirOrigin) {
    NumberSprite* damage = row();
    damage->reduceRe(0);
    damage->reduceNum(0, 120);
    damage->buildNums();
    // The entries are used up by building, so a second build would not repeat them.
    EXPECT_TRUE(damage->contents.empty());
    auto at = centres(*damage);
    ASSERT_EQ(at.size(), 4u);
    // Four entries of width 18 take 0.72 at a hundredth of a unit per step. The row therefore
    // starts at -0.36, and its first centre lies half an entry further on, at -0.27.
    for (auto [got, want] :
         {std::pair{at[0], -0.27f}, {at[1], -0.09f}, {at[2], 0.09f}, {at[3], 0.27f}})
        EXPECT_NEAR(got, want, 1e-5f);
    EXPECT_EQ(damage->list[1]->transform()->localPosition().z, -2);
    EXPECT_EQ(spriteName(damage->list[1].get()), "sh_1");

    // Each entry advances by twice its half width.
    NumberSprite* critical = row();
    critical->addActType(1, 2);
    critical->reduceNum(1, 5);
    critical->buildNums();
    at = centres(*critical);
    ASSERT_EQ(at.size(), 2u);
    // The widths 75 and 25 put the start at -0.5, but the halves are whole numbers, 37 and 12. The
    // first centre is -0.5 + 0.37 = -0.13, and the second is -0.5 + 0.74 + 0.12 = 0.36.
    EXPECT_NEAR(at[0], -0.13f, 1e-5f);
    EXPECT_NEAR(at[1], 0.36f, 1e-5f);
}

TEST_F(NumberSpriteTest, ARowIsLaidOutOnceItHasStartedAndParksItsDigits) {
    NumberSprite* fresh = UICreate::createNumberSprite(nullptr, 0, 0);
    fresh->addNum(0, 42);
    fresh->buildNums();
    // The build is held back until the row has started; the next frame carries it out.
    EXPECT_TRUE(fresh->list.empty());
    frame(0);
    ASSERT_EQ(fresh->list.size(), 2u);
    auto* digit = fresh->list[0].get();
    fresh->returnPool();
    EXPECT_TRUE(fresh->list.empty());
    // A returned digit stays active under its row and is only moved far away in z, so visibility
    // must not be judged by activeSelf.
    EXPECT_TRUE(digit->gameObject()->activeSelf());
    EXPECT_EQ(digit->transform()->parent(), fresh->transform());
    EXPECT_EQ(digit->transform()->localPosition().z, -100000);
    // The pool hands out the very renderer that was returned, under the key "num_fly".
    EXPECT_EQ(QOR_PoolManager::getFromPool<engine::SpriteRenderer>("num_fly"), digit);
}

}  // namespace
