/*
 * Follows the marks that AnimalPlayer hangs on its body, from request to removal. A request made
 * while there is no body, or no place for the mark, waits in chacheHangerList; once it can be
 * placed it moves to effectList, with at most one entry expected per effect type. The fixture
 * supplies the table and one bundle with both models, and tests call loadBodies() and pumpAll() to
 * let the loads finish before they look at scene objects. Disposal has to empty the list, destroy
 * the mark and give the bundle back.
 */
#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "entities/living/AnimalPlayer.h"

namespace {

using entities::EntityTest;

// Two NPC marks that hang on the body's "root" node when standing and have no place while
// swimming; their bundle holds both models.
class AnimalPlayerHangerTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        QOR_ConfigManager::getInstance().putTable("player_hanger_cfg", engine::Json::parse(R"({
            "FIGHT_wenhao": {"fileName": "marks", "floder": "effects/hanger",
                "modelName": "wenhao", "nor": {"posY": 2, "bone": "root"}},
            "FIGHT_tanhao": {"fileName": "marks", "floder": "effects/hanger",
                "modelName": "tanhao", "nor": {"posY": 3, "bone": "root"}}})"));
        inPackage(
            "effects/hanger/marks",
            loader::packed("effects/hanger/marks", {{"wenhao",
                                                     engine::AssetKind::Prefab,
                                                     results::textBytes(R"({"name": "wenhao"})"),
                                                     {}},
                                                    {"tanhao",
                                                     engine::AssetKind::Prefab,
                                                     results::textBytes(R"({"name": "tanhao"})"),
                                                     {}}}));
    }
    // Reads the table ids in list order, so a comparison covers both which marks hang and how
    // many.
    static std::vector<std::string> hangers(const AnimalPlayer& thing) {
        std::vector<std::string> ids;
        for (const auto& hanger : thing.effectList) ids.push_back(hanger->data().srcId());
        return ids;
    }
};

TEST_F(AnimalPlayerHangerTest, RequestsBeforeTheBodyWaitAndALaterOneOfTheTypeReplacesThem) {
    auto npc = ThingUtil::instance().addAnimal(monster(1));
    npc->addHangerEffect(QOR_PlayerEffect::NPC_EFFECT, std::string("FIGHT_wenhao"));
    // An empty id asks for removal. With nothing of that type waiting it adds no entry, so the
    // count below stays at 1.
    npc->addHangerEffect(QOR_PlayerEffect::LUOMO_EFFECT, std::nullopt);
    EXPECT_TRUE(npc->effectList.empty());
    ASSERT_EQ(npc->chacheHangerList.size(), 1u);

    loadBodies();
    // The body alone is not enough: the mark's own bundle also has to finish loading before
    // sceneObject() has something to return.
    pumpAll();
    EXPECT_TRUE(npc->chacheHangerList.empty());
    ASSERT_EQ(hangers(*npc), std::vector<std::string>{"FIGHT_wenhao"});
    engine::GameObject* mark = npc->effectList[0]->sceneObject();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->transform()->parent(), npc->avatar()->transform()->find("root"));
    // The height is posY 2 from the "nor" placement, measured from the "root" node and not from
    // the entity.
    EXPECT_EQ(mark->transform()->localPosition(), (engine::Vector3{0, 2, 0}));

    npc->addHangerEffect(QOR_PlayerEffect::NPC_EFFECT, std::string("FIGHT_tanhao"));
    // The swap shows in the list at once, before a pump, because the old entry of the same type
    // leaves as the new one is added.
    EXPECT_EQ(hangers(*npc), std::vector<std::string>{"FIGHT_tanhao"});
    npc->addHangerEffect(QOR_PlayerEffect::NPC_EFFECT, std::nullopt);
    EXPECT_TRUE(npc->effectList.empty());
}

TEST_F(AnimalPlayerHangerTest, HidingKeepsTheHangerAndTheEntitysEndTakesItDown) {
    auto npc = ThingUtil::instance().addAnimal(monster(1));
    loadBodies();
    npc->addHangerEffect(QOR_PlayerEffect::TINAGANG_EFFECT, std::string("FIGHT_wenhao"));
    pumpAll();
    engine::GameObject* aura = npc->effectList.at(0)->sceneObject();
    ASSERT_NE(aura, nullptr);
    npc->showHideEffect(QOR_PlayerEffect::TINAGANG_EFFECT, false);
    // Hiding just deactivates the object. The same pointer is used again after showing, so the
    // mark must not be destroyed and rebuilt.
    EXPECT_FALSE(aura->activeSelf());
    npc->showHideEffect(QOR_PlayerEffect::TINAGANG_EFFECT, true);
    EXPECT_TRUE(aura->activeSelf());
    ASSERT_EQ(npc->effectList.size(), 1u);

    // Swimming: a new request waits for the next body.
    npc->setRideState(RideState::Swim);
    npc->addHangerEffect(QOR_PlayerEffect::NPC_EFFECT, std::string("FIGHT_tanhao"));
    EXPECT_EQ(npc->chacheHangerList.size(), 1u);
    // Keeps the hanger alive past dispose(), which empties effectList, so the test can still ask
    // whether its scene object is gone.
    auto hanger = npc->effectList.at(0);
    npc->dispose();
    EXPECT_TRUE(npc->effectList.empty());
    EXPECT_EQ(hanger->sceneObject(), nullptr);
    // A count of zero means the shown mark returned its hold on the bundle, and the request still
    // waiting at disposal left none behind.
    EXPECT_EQ(loader().asset_map.at("effects/hanger/marks")->referenceCount("OtherBase"), 0);
}

}  // namespace
