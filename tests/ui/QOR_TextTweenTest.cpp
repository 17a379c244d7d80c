/*
 * Follows floating combat texts from queueing to disappearance and checks their timing, limits and
 * sprites. A text enters through addTextTween, waits in delayList until a timer task releases it,
 * then stays in textEffect.proList for its lifetime; addFightText and beginTween skip the wait.
 * Time moves by hand through tick, which runs the timer tasks, while frame(0) lets new components
 * start. The queue, registry and configuration are shared by the whole process, so the fixture
 * empties them around each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "ui/QOR_TextTweenDelay.h"
#include "ui/QOR_TextTweenEffect.h"
#include "ui/SceneVisualsFixture.h"
#include "ui/UICreate.h"

namespace {

using engine::Vector2;

// The queue over a registry holding entities 1 and 2, with the "Thing" container; timer ticks
// are 0.02 s of game and real time.
class TextTweenTest : public SceneVisualsTest {
  protected:
    // The shared stores are emptied before the table, the container and the entities go in; a
    // reset placed later would wipe what the tests rely on.
    void SetUp() override {
        SceneVisualsTest::SetUp();
        QOR_TextTweenDelay::dispose();
        QOR_ContainerUtil::clearAll();
        CommonConfig::reset();
        QOR_ConfigManager::getInstance().putTable("common_cfg", engine::Json::parse(R"({
            "fly_word_dis": {"value": 100}, "cri_fly_word_dis": {"value": 150}})"));
        container = engine::GameObject::create("Thing");
        ThingUtil::reset();
        for (std::int64_t id : {1, 2}) ThingUtil::instance().add(entity(id));
    }
    // Listeners go first, so one that moves the clock no longer runs during the cleanup. The base
    // class goes last because the texts come from its pools.
    void TearDown() override {
        engine::Log::removeAllListeners();
        QOR_TextTweenDelay::dispose();
        ThingUtil::reset();
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        QOR_ContainerUtil::clearAll();
        SceneVisualsTest::TearDown();
    }

    QOR_TextTweenDelay& queue() { return QOR_TextTweenDelay::getInstance(); }
    std::vector<QOR_TextTweenEffect::HeadTextStruct>& shown() { return queue().textEffect.proList; }
    // The clock moves before beginFrame, and beginFrame comes before frameHandle, so timer tasks
    // see the new time.
    static void tick(double seconds = 0.02) {
        engine::Time::advanceManualClock(seconds);
        engine::Time::beginFrame();
        QOR_FrameTimerManager::frameHandle();
    }
    static void ticks(int count) {
        for (int i = 0; i < count; ++i) tick();
    }
    void number(int type, int num, int source, std::int64_t attacker = 2) {
        queue().addTextTween(1, attacker, {5, 5}, {4, 5}, type, num, source);
    }
    // The sprite names of the text shown last, once its row has started.
    std::vector<std::string> lastRow() {
        // A zero-length frame starts the row without using up its lifetime. The back of the list
        // is read, so this has to follow the add directly; a text that is no NumberSprite gives an
        // empty result.
        frame(0);
        auto* row = dynamic_cast<NumberSprite*>(shown().back().numberEff.get());
        std::vector<std::string> out;
        if (!row) return out;
        for (const auto& sprite : row->list) out.push_back(spriteName(sprite.get()));
        return out;
    }

    static std::shared_ptr<ThingPlayer> entity(std::int64_t id) {
        auto record = std::make_shared<ThingData>();
        record->roleId = id;
        record->kind = AnKind::MONSTER;
        auto thing = std::make_shared<ThingPlayer>();
        thing->data(record);
        return thing;
    }

    engine::GameObject* container = nullptr;
};

// Counted from the tick after the first, releases fall on ticks 3, 6, 9, 12 and 15. After 3 + 2 +
// 12 = 17 ticks ten texts are shown and the task has stopped without waiting for a sixth release
// at 18. The first text is then 0.28 s old, well within its lifetime.
TEST_F(TextTweenTest, TwoTextsLeaveEveryThirdTick) {
    for (int i = 0; i < 10; ++i) number(1, -5, 0);
    // The task starts counting at its first tick.
    tick();
    ticks(3);
    EXPECT_EQ(shown().size(), 2u);
    ticks(2);
    EXPECT_EQ(shown().size(), 2u);
    ticks(12);
    EXPECT_EQ(shown().size(), 10u);
    EXPECT_TRUE(queue().delayList.empty());
    EXPECT_FALSE(queue().isRunning);
}

// The limit is checked on adding: with 30 waiting the skill name is discarded, while the next
// number still makes 31.
TEST_F(TextTweenTest, SkillNamesStopAtThirtyWaitingNumbersDoNot) {
    for (int i = 0; i < 30; ++i) number(1, -5, 0);
    queue().addTextTween(1, 2, {0, 0}, {1, 1}, "slash", "sh_sb");
    EXPECT_EQ(queue().delayList.size(), 30u);
    number(1, -5, 0);
    EXPECT_EQ(queue().delayList.size(), 31u);
}

// Attacker 9 is not registered, so its text is discarded at the release without taking one of the
// two places: -2 and -3 are shown and -4 waits.
TEST_F(TextTweenTest, GoneEntitiesAreDroppedAndDoNotCountAgainstTheTwo) {
    number(1, -1, 0, 9);
    number(1, -2, 0);
    number(1, -3, 0);
    number(1, -4, 0);
    tick();
    ticks(3);
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(queue().delayList.size(), 1u);
}

// Three ticks bring the task to just before its release, so the listener added after them slows
// that release alone. The first text costs 60 ms, over the limit, and the loop ends with one shown
// although two were allowed.
TEST_F(TextTweenTest, AReleaseStopsAfterFiftyMillisecondsOfRealTime) {
    // Each skill name without its sprite logs an error, which here takes 60 ms.
    for (int i = 0; i < 4; ++i) queue().addTextTween(1, 2, {5, 5}, {4, 5}, "slash", "none");
    tick();
    tick();
    tick();
    engine::Log::addListener([](const std::string&, const std::string&, engine::LogType) {
        engine::Time::advanceManualClock(0.06);
    });
    tick();
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(TextTweenTest, RowsAreComposedByTypeAndSource) {
    struct Case {
        int type, num, source;
        std::vector<std::string> sprites;
    };
    // Marks such as znsh_xj and bjsh_bj take the place of the minus sign, and the digit set
    // changes with the source: type 2 uses sh_ digits for source 0 but dfsh_ for source 1. INT_MIN
    // has no positive int counterpart, so its row cannot be built by negating it as an int.
    const std::vector<Case> cases{
        {3, 0, 0, {"sh_sb"}},
        {2, -120, 0, {"sh_-", "sh_1", "sh_2", "sh_0"}},
        {1, -5, 3, {"znsh_xj", "znsh_5"}},
        {1, 30, 1, {"smhf_+", "smhf_3", "smhf_0"}},
        {2, -7, 1, {"bjsh_bj", "dfsh_7"}},
        {11, 0, 1, {"tiaoshan"}},
        {1,
         INT_MIN,
         0,
         {"sh_-", "sh_2", "sh_1", "sh_4", "sh_7", "sh_4", "sh_8", "sh_3", "sh_6", "sh_4", "sh_8"}},
    };
    for (const Case& c : cases) {
        queue().addFightText(c.type, c.num, c.source, {4, 5}, {5, 5});
        EXPECT_EQ(lastRow(), c.sprites) << c.type << " " << c.num << " " << c.source;
    }
    const std::size_t before = shown().size();
    queue().addFightText(7, -5, 0, {4, 5}, {5, 5});
    EXPECT_EQ(shown().size(), before);
}

// The flag matters twice: on adding, where numbers and names are refused, and at the release,
// where texts queued earlier are dropped unshown and the task stops.
TEST_F(TextTweenTest, AFullWindowQueuesNothingAndEmptiesTheQueue) {
    GlobalVar::isFullWindow = true;
    number(1, -5, 0);
    queue().addTextTween(1, 2, {0, 0}, {1, 1}, "slash", "sh_sb");
    EXPECT_TRUE(queue().delayList.empty());
    GlobalVar::isFullWindow = false;
    for (int i = 0; i < 3; ++i) number(1, -5, 0);
    GlobalVar::isFullWindow = true;
    tick();
    ticks(3);
    EXPECT_TRUE(queue().delayList.empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(queue().isRunning);
    GlobalVar::isFullWindow = false;
}

TEST_F(TextTweenTest, StylesLiveTheirTimeInRealTimeFacingTheCamera) {
    struct Case {
        int style;
        double lifetime;
    };
    for (const Case& c : {Case{1, 1.25}, Case{2, 0.7}, Case{3, 1.0}, Case{4, 1.3}, Case{5, 1.2}}) {
        auto* sprite =
            UICreate::createPoolSprite(nullptr, "sh_sb", MyUISettings::number(), "default");
        queue().textEffect.beginTween({5, 5}, sprite, {1, 0, 0}, c.style);
        EXPECT_EQ(sprite->transform()->parent(), container->transform()) << c.style;
        EXPECT_EQ(sprite->transform()->localScale().x, c.style == 1 ? 1.5f : 1.0f) << c.style;
        // The zero tick starts the count, so the next two ticks land 0.01 s before and 0.01 s
        // after the lifetime.
        tick(0);
        // The rotation is spoiled on purpose: finding TITLE_RATATION again shows that a running
        // text is turned on its ticks, not just once at the start.
        sprite->transform()->setRotation(engine::Quaternion::identity());
        tick(c.lifetime - 0.01);
        ASSERT_EQ(shown().size(), 1u) << c.style;
        EXPECT_TRUE(engine::Quaternion::approximately(sprite->transform()->rotation(),
                                                      QOR_Direction2D::TITLE_RATATION))
            << c.style;
        tick(0.02);
        EXPECT_TRUE(shown().empty()) << c.style;
        EXPECT_EQ(sprite->transform()->localPosition().z, -100000) << c.style;
        EXPECT_EQ(QOR_TweenUtil::getTweenStruct(sprite->gameObject()), -1) << c.style;
    }
}

// The text ends at 1.3 s while its digits are still partly faded. Their colour has to go back to
// white, or the next number drawn from the pool would start out transparent.
TEST_F(TextTweenTest, AFadedRowGoesBackWhiteToItsPoolBeforeItsFadeEnds) {
    queue().addFightText(1, -25, 1, {4, 5}, {5, 5});
    frame(0);
    auto* row = dynamic_cast<NumberSprite*>(shown().back().numberEff.get());
    ASSERT_NE(row, nullptr);
    auto* digit = row->list.at(0).get();
    tick(0);
    tick(1.0);
    EXPECT_LT(digit->color().a, 1);
    tick(0.3);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(digit->color(), engine::Color::white());
    EXPECT_TRUE(row->list.empty());
    // Getting the same pointer back shows that the row was returned to the pool, not destroyed.
    EXPECT_EQ(UICreate::createNumberSprite(nullptr, 0, 0), row);
}

TEST_F(TextTweenTest, DisposeEndsEveryTextAndDropsTheQueue) {
    // Destroying an effect without texts has to leave it usable, as three rows are added right
    // after.
    queue().textEffect.destroy();
    for (int i = 0; i < 3; ++i) queue().addFightText(1, -5, 0, {4, 5}, {5, 5});
    number(1, -5, 0);
    auto* text = shown().front().numberEff.get();
    QOR_TextTweenDelay::dispose();
    EXPECT_EQ(text->transform()->localPosition().z, -100000);
    EXPECT_TRUE(QOR_TextTweenDelay::getInstance().delayList.empty());
    EXPECT_TRUE(QOR_TextTweenDelay::getInstance().textEffect.proList.empty());
}

}  // namespace
