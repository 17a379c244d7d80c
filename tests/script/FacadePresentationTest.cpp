/*
 * Checks what the facade shows: titles over heads, head containers, pop texts, the camera's glide
 * and the loading mask. Titles are observed through a player class that records them, and a test
 * reads them in portions, since collecting them also empties the record. The ranking test is one
 * long sequence in which a call depends on the table left by the one before, so its steps can't be
 * reordered. The camera test drives the clock by hand, a quarter second per frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "engine/motion/Tweens.h"
#include "engine/render/Camera.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "ui/ViewTree.h"
#include "world/CameraControl.h"
#include "world/QOR_MapConfig.h"

namespace {

using facade::FacadeTest;

// A player that notes the titles shown over its head.
class TitledPlayer : public UserPlayer {
  public:
    // Records the title and does not pass it to the base class, so a repeated title counts as
    // shown again.
    void setTitle(std::int32_t titleId) override { shown.push_back(titleId); }
    std::vector<std::int32_t> shown;
};

class FacadePresentationTest : public FacadeTest {
  protected:
    std::shared_ptr<TitledPlayer> titled(std::int64_t id, std::int32_t ownTitle) {
        // Own titles are chosen by the caller to differ from the rank titles, so that a restored
        // title can be recognised.
        auto record = player(id);
        record->titleId = ownTitle;
        auto made = std::make_shared<TitledPlayer>();
        made->data(record);
        ThingUtil::instance().add(made);
        // The head shows the player's own title as it is built.
        made->shown.clear();
        return made;
    }
    // The titles each player was shown since the last call.
    std::map<std::int64_t, std::vector<std::int32_t>> shownSince() {
        std::map<std::int64_t, std::vector<std::int32_t>> out;
        for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
            auto* player = dynamic_cast<TitledPlayer*>(thing.get());
            // Players who were shown nothing are left out, so an exact comparison of the map also
            // proves that nobody else was touched.
            if (!player || player->shown.empty()) continue;
            out[id] = player->shown;
            // Emptying the list here is what makes the next call report only newer titles.
            player->shown.clear();
        }
        return out;
    }
    // Returns a copy of the table, which goes from rank to role id.
    std::map<std::int32_t, std::int64_t> table() { return ThingUtil::instance().KBTitleList; }
};

TEST_F(FacadePresentationTest, KillBattleTitlesGoToTheRanksAndComeBack) {
    // Players 1 to 4 get own titles 101 to 104. Ranks 1, 2 and 3 show 51, 50 and 49 instead.
    for (std::int64_t id : {1, 2, 3, 4}) titled(id, 100 + static_cast<std::int32_t>(id));
    ui().SetKillBattleTitle(charId(1), charId(2), charId(3));
    EXPECT_EQ(shownSince(),
              (std::map<std::int64_t, std::vector<std::int32_t>>{{1, {51}}, {2, {50}}, {3, {49}}}));
    EXPECT_EQ(table(), (std::map<std::int32_t, std::int64_t>{{1, 1}, {2, 2}, {3, 3}}));

    // The same three again: shown again, nobody restored.
    ui().SetKillBattleTitle(charId(1), charId(2), charId(3));
    EXPECT_EQ(shownSince(),
              (std::map<std::int64_t, std::vector<std::int32_t>>{{1, {51}}, {2, {50}}, {3, {49}}}));

    // A new first place: the old first gets its own title back.
    ui().SetKillBattleTitle(charId(4), charId(2), charId(3));
    // Player 4 takes rank 1 and title 51, and player 1 falls back to 101. Players 2 and 3 keep
    // their ranks and are shown their titles once more.
    EXPECT_EQ(shownSince(), (std::map<std::int64_t, std::vector<std::int32_t>>{
                                {1, {101}}, {2, {50}}, {3, {49}}, {4, {51}}}));

    // A first place not in view keeps the table's entry, but its holder is restored.
    ui().SetKillBattleTitle("00000000000000AA", charId(2), charId(3));
    EXPECT_EQ(shownSince(), (std::map<std::int64_t, std::vector<std::int32_t>>{
                                {2, {50}}, {3, {49}}, {4, {104}}}));
    EXPECT_EQ(table().at(1), 4);

    ui().SetKillBattleTitle("", "", "");
    // Player 4 is restored a second time, because the table still lists it at rank 1. Clearing the
    // titles leaves the table as it was.
    EXPECT_EQ(shownSince(), (std::map<std::int64_t, std::vector<std::int32_t>>{
                                {2, {102}}, {3, {103}}, {4, {104}}}));
    EXPECT_EQ(table(), (std::map<std::int32_t, std::int64_t>{{1, 4}, {2, 2}, {3, 3}}));

    // The first id is valid and the second malformed. That nobody is shown a title proves the ids
    // are parsed before the first title changes.
    EXPECT_THROW(ui().SetKillBattleTitle(charId(1), "xyz", ""), std::invalid_argument);
    EXPECT_TRUE(shownSince().empty());
}

TEST_F(FacadePresentationTest, TemporaryTitlesLastUntilTheTitlesClose) {
    titled(1, 101);
    titled(2, 102);
    ThingUtil::instance().addAnimal(monster(3));
    ui().SetTemporaryTitle(charId(1), 7);
    // Id 3 belongs to a monster, and the call has to pass without changing a player's title.
    ui().SetTemporaryTitle(charId(3), 7);
    EXPECT_EQ(shownSince(), (std::map<std::int64_t, std::vector<std::int32_t>>{{1, {7}}}));
    // The temporary title is only displayed; the record keeps 101, from which the title is
    // restored.
    EXPECT_EQ(ThingUtil::instance().getThingById(1)->data()->titleId, 101);
    ui().CloseKillBattleTitle();
    // Closing shows player 2 its own title too, although it had no temporary one: the call goes
    // over the players without asking who was changed.
    EXPECT_EQ(shownSince(),
              (std::map<std::int64_t, std::vector<std::int32_t>>{{1, {101}}, {2, {102}}}));
}

TEST_F(FacadePresentationTest, HeadContainersAndPopTexts) {
    auto shown = addPlayer(player(1));
    auto monsterThing = ThingUtil::instance().addAnimal(monster(2));
    ASSERT_NE(shown->headContainer.get(), nullptr);
    ASSERT_NE(monsterThing->lblPop.get(), nullptr);
    // The monster is set opposite to what the next call asks for, both here and below, so a change
    // to it would be noticed.
    monsterThing->setHeadContainer(true);
    ui().setAllHeadContainer(false);
    EXPECT_FALSE(shown->headContainer->activeSelf());
    EXPECT_TRUE(monsterThing->headContainer->activeSelf());
    monsterThing->setHeadContainer(false);
    ui().setAllHeadContainer(true);
    EXPECT_FALSE(monsterThing->headContainer->activeSelf());
    EXPECT_TRUE(shown->headContainer->activeSelf());

    ui().PlayerPopText(2, "ouch", 1.5f);
    // No entity has id 9, and the call must do nothing.
    ui().PlayerPopText(9, "nobody", 1);
    EXPECT_EQ(monsterThing->lblPop->text(), "ouch");
}

TEST_F(FacadePresentationTest, CameraGlideMovesTheCameraTargetInWholeUnits) {
    // There is no "Main" object yet, so the glide can't start: the handle is inactive and an error
    // is logged.
    EXPECT_FALSE(ui().DOCameraPosition({3, 4}, 1, false).isActive());
    EXPECT_FALSE(log.errors.empty());

    engine::GameObject::create("Main");
    QOR_MapConfig::width = 100;
    QOR_MapConfig::height = 100;
    CameraControl* camera = CameraControl::Instance();
    camera->lookAt(20, 20);
    engine::TweenHandle glide = ui().DOCameraPosition({30.4f, 25.6f}, 1, true);
    EXPECT_TRUE(glide.isActive());
    // Eight frames of 0.25 make 2 seconds, twice the glide's length, so it is sure to have ended.
    // The target is checked on the way as well: x must be whole in each frame, and the end point
    // (30.4, 25.6) rounds to (30, 26).
    for (int i = 0; i < 8; ++i) {
        engine::Time::advanceManualClock(0.25);
        engine::MainLoop::runFrame();
        EXPECT_EQ(camera->targetPos.x, std::round(camera->targetPos.x));
    }
    EXPECT_FALSE(glide.isActive());
    EXPECT_EQ(camera->targetPos, (engine::Vector2{30, 26}));
}

TEST_F(FacadePresentationTest, LockScreenAlphaNeedsTheLoadingMask) {
    // Called before the mask is looked up or made, to show that the call returns even if there is
    // none.
    ui().SetLockScreenAlpha(0.5f);
    ViewTree* tree = ViewTree::Instance();
    ASSERT_NE(tree, nullptr);
    engine::GameObject* layer = tree->GetLayer(ViewTreeLayer::LoadingLayer);
    ASSERT_NE(layer, nullptr);
    engine::Transform* mask = layer->transform()->find("mask");
    // Makes the mask only if the layer has none, so the second call has an image to colour in
    // either case.
    if (!mask) {
        auto* made = engine::GameObject::create("mask");
        made->transform()->setParent(layer->transform(), false);
        made->addComponent<engine::Image>();
        mask = made->transform();
    }
    ui().SetLockScreenAlpha(0.5f);
    const engine::Color color = mask->gameObject()->getComponent<engine::Image>()->color();
    EXPECT_FLOAT_EQ(color.r, 0);
    EXPECT_FLOAT_EQ(color.g, 0);
    EXPECT_FLOAT_EQ(color.b, 0);
    EXPECT_FLOAT_EQ(color.a, 0.5f);
}

}  // namespace
