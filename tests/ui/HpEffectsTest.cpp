/*
 * Puts HP updates into HpEffects through small bar hierarchies built in code and checks what the
 * bar shows. A test first calls one of the builders, which creates the images and then adds the
 * component to the finished hierarchy. It then sends an update whose type argument is 0 to show
 * the value at once or 1 to roll to it, and runs frames to play the roll. Results are read from
 * the fill amounts, the layers' sibling order, the label, and the head objects that SetUp gave to
 * entities 7 and 42.
 */
#include "ui/HpEffects.h"

#include <map>

#include "engine/motion/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/MonsterData.h"
#include "script/UIInterface.h"
#include "support/UiFixture.h"

using engine::GameObject;

class HpEffectsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Tweens, player data and the entity registry are static and outlive a test, so leftovers
        // from an earlier one are dropped before entities are added.
        engine::Tweens::reset();
        PlayerData::reset();
        ThingUtil::reset();
        // Two fighting entities whose head bars the bars hide at 0 HP.
        for (std::int64_t id : {7, 42}) {
            auto record = std::make_shared<MonsterData>();
            record->roleId = id;
            auto animal = ThingUtil::instance().addAnimal(record);
            heads[id] = GameObject::create("hp" + std::to_string(id));
            // The entity and `heads` share one object, which is how `hidden()` sees what the bar
            // did to it.
            animal->hpObj = heads[id];
        }
    }
    void TearDown() override {
        ThingUtil::reset();
        engine::Tweens::reset();
        UiTest::TearDown();
    }
    engine::Image* image(const std::string& name, GameObject* parent) {
        auto* shown = add<engine::Image>(name, {0, 0, 100, 10}, parent);
        // The fill amount matters for drawing only on a filled image.
        shown->setType(engine::ImageType::Filled);
        return shown;
    }
    HpEffects* monsterBar() {
        root = add<GameObject>("Monster", {0, 0, 100, 10});
        auto* bar = add<GameObject>("Bar", {0, 0, 100, 10}, root);
        fill = image("ReduceHp", bar);
        return bar->addComponent<HpEffects>();
    }
    // Call it once per test: the vectors are appended to, and `order()` reads the first five
    // entries.
    HpEffects* bossBar() {
        root = add<GameObject>("Boss", {0, 0, 100, 10});
        auto* bar = add<GameObject>("Bar", {0, 0, 100, 10}, root);
        for (int i = 0; i < 5; ++i) {
            layers.push_back(image("L" + std::to_string(i), bar));
            inner.push_back(image("In", layers.back()->gameObject()));
        }
        // The label hangs under the root, not under the bar, so it takes no sibling index among
        // the layers.
        label = add<engine::Text>("Num", {0, 0, 50, 10}, root);
        return bar->addComponent<HpEffects>();
    }
    // Layer numbers from the bottom sibling to the top one.
    std::vector<int> order() const {
        std::vector<int> found(5);
        // The sibling index is used as a position in a vector of five, so the bar may hold nothing
        // but the five layers. With L4 moved to the back the result is {4, 0, 1, 2, 3}.
        for (int i = 0; i < 5; ++i) found[layers[i]->transform()->siblingIndex()] = i;
        return found;
    }
    // Long enough for a roll to finish, including its ending; tests that look at a roll midway run
    // fewer frames.
    void roll() { frames(40); }

    GameObject* root = nullptr;
    engine::Image* fill = nullptr;
    std::vector<engine::Image*> layers, inner;
    engine::Text* label = nullptr;
    // The registered entities whose head bar is hidden.
    std::vector<std::int64_t> hidden() const {
        // The map is sorted by id, so the result is ascending and can be compared directly with a
        // literal list.
        std::vector<std::int64_t> ids;
        for (const auto& [id, head] : heads) {
            if (!head->activeSelf()) ids.push_back(id);
        }
        return ids;
    }
    std::map<std::int64_t, GameObject*> heads;
};

TEST_F(HpEffectsTest, MonsterBarShowsAtOnceOrRollsToZeroAndHides) {
    auto* bar = monsterBar();
    bar->SetHp(50, 100, 0, 7);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    bar->SetHp(0, 100, 1, 7);
    // Partway through the roll from 0.5 to 0 the fill must lie strictly between both ends, which
    // tells a roll from a jump.
    frames(12);
    EXPECT_GT(fill->fillAmount(), 0);
    EXPECT_LT(fill->fillAmount(), 0.5f);
    EXPECT_TRUE(root->activeSelf());
    roll();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(hidden(), (std::vector<std::int64_t>{7}));
}

TEST_F(HpEffectsTest, ASecondRollStopsTheFirstWithoutItsEnding) {
    auto* bar = monsterBar();
    bar->SetHp(0, 100, 1, 7);
    frames(6);
    // The second roll must go on from this value, so one frame later the fill lies between it and
    // the new goal, 80 / 100 = 0.8.
    float shown = fill->fillAmount();
    bar->SetHp(80, 100, 1, 7);
    frame();
    EXPECT_LE(fill->fillAmount(), 0.8f);
    EXPECT_GE(fill->fillAmount(), shown);
    roll();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.8f);
    EXPECT_TRUE(root->activeSelf());
    // Entity 7 would be listed here if the stopped roll to zero had still run its ending.
    EXPECT_TRUE(hidden().empty());
}

TEST_F(HpEffectsTest, NoMaximumGivesAnEmptyBar) {
    auto* bar = monsterBar();
    // A maximum of zero or below has no usable ratio; both update types must then end at an empty
    // fill, even with 30 HP left.
    bar->SetHp(30, 0, 0, 7);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    bar->SetHp(30, -5, 1, 7);
    roll();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    auto* boss = bossBar();
    boss->SetBossHp(30, 0, 10, 0, 7);
    EXPECT_EQ(label->text(), "X0");
}

TEST_F(HpEffectsTest, PlayerBarFillsItsOwnImage) {
    root = add<GameObject>("Player", {0, 0, 100, 10});
    fill = image("Bar", root);
    auto* bar = fill->gameObject()->addComponent<HpEffects>();
    bar->SetPlayerHp(25, 100, 0, 3);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
    // The player image keeps 25 / 100 = 0.25, since SetHp with 90 does not touch it on this
    // hierarchy.
    bar->SetHp(90, 100, 0, 3);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
}

TEST_F(HpEffectsTest, BossLayersAtOnce) {
    struct Case {
        float hp;
        std::string label;
        std::vector<int> order;
        // Indexed by layer number, whereas `order` lists layer numbers from bottom to top.
        std::vector<bool> shown;
        float topFill;
    };
    // Ten layers over 10000 HP hold 1000 each. 3500 is three full layers and a half one: the label
    // is X4, L3 is on top at 0.5 and L2 lies full beneath it. 10000 divides exactly, so the top
    // layer L4 is full rather than an empty eleventh being started. At 2500 no more than three
    // layers remain, so L3 and L4 are hidden.
    const Case cases[] = {
        {3500, "X4", {4, 0, 1, 2, 3}, {true, true, true, true, true}, 0.5f},
        {10000, "X10", {0, 1, 2, 3, 4}, {true, true, true, true, true}, 1},
        {2500, "X3", {3, 4, 0, 1, 2}, {true, true, true, false, false}, 0.5f},
    };
    auto* bar = bossBar();
    for (const auto& c : cases) {
        bar->SetBossHp(c.hp, 10000, 10, 0, 9);
        EXPECT_EQ(label->text(), c.label) << c.hp;
        EXPECT_EQ(order(), c.order) << c.hp;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(layers[i]->gameObject()->activeSelf(), c.shown[i]) << c.hp << " layer " << i;
        int top = c.order[4], below = c.order[3];
        EXPECT_FLOAT_EQ(layers[top]->fillAmount(), c.topFill) << c.hp;
        EXPECT_FLOAT_EQ(inner[top]->fillAmount(), c.topFill) << c.hp;
        EXPECT_FLOAT_EQ(layers[below]->fillAmount(), 1) << c.hp;
    }
}

TEST_F(HpEffectsTest, RolledBossUpdateForANewTargetStartsFullAndEndsHidden) {
    auto* bar = bossBar();
    bar->SetBossHp(5000, 10000, 10, 0, 9);
    PlayerData::getInstance().setSelectedId(42);
    bar->SetBossHp(0, 10000, 10, 1, 42);
    // Before the first rolled frame the label already has the final count, while the shown HP
    // starts from the new target's maximum, not from the 5000 of target 9.
    EXPECT_EQ(label->text(), "X0");
    EXPECT_FLOAT_EQ(bar->shownBossHp(), 10000);
    frames(3);
    EXPECT_LT(bar->shownBossHp(), 10000);
    EXPECT_GT(bar->shownBossHp(), 0);
    // Once frames run, the label follows the rolling value and leaves X0 until the roll reaches
    // zero.
    EXPECT_NE(label->text(), "X0");
    roll();
    EXPECT_EQ(label->text(), "X0");
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(hidden(), (std::vector<std::int64_t>{42}));
}

TEST_F(HpEffectsTest, UnknownTypesOnlyStopTheRoll) {
    auto* bar = monsterBar();
    bar->SetHp(0, 100, 1, 7);
    frames(3);
    float shown = fill->fillAmount();
    // Type 2 stops the running roll but applies nothing: the fill stays at `shown` although full
    // HP was passed.
    bar->SetHp(100, 100, 2, 7);
    roll();
    EXPECT_FLOAT_EQ(fill->fillAmount(), shown);
    EXPECT_TRUE(hidden().empty());
}
