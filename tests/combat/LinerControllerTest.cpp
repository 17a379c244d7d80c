/*
 * Drives a LinerController frame by frame and checks what it writes to its two line renderers: end
 * positions, texture tiling and texture scroll. The controller has to collect its renderers in a
 * first frame before pivots can place the lines. After that, the distance between the pivots
 * determines both tiling and scroll speed, so the tests set pivots, run steps and read the
 * materials back.
 */
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "support/EngineTestFixture.h"

namespace {

// The bolt model between two pivots 10 units apart, each line with a material of its own.
class LinerControllerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered component classes can outlast a single test, so they are added only when
        // absent, and before the prefab that needs them is instantiated.
        if (!engine::ComponentRegistry::find("engine.LineRenderer")) {
            engine::RenderClasses::registerAll();
        }
        bolt = engine::Prefab::parse(battle::kBolt, "bolt")->instantiate();
        liner = bolt->getComponent<LinerController>();
        for (const char* name : {"core", "glow"}) {
            auto* line =
                bolt->transform()->find(name)->gameObject()->getComponent<engine::LineRenderer>();
            line->setSharedMaterial(std::make_shared<engine::Material>(nullptr, name));
            // A vertical scale of 3 differs from the horizontal 1, so a controller that overwrote
            // it while tiling would be noticed.
            line->material()->setMainTextureScale({1, 3});
            lines.push_back(line);
        }
        from = engine::GameObject::create("from")->transform();
        to = engine::GameObject::create("to")->transform();
        // The pivots differ by (0, 6, 8), which gives the length of 10.
        from->setPosition({1, 0, 2});
        to->setPosition({1, 6, 10});
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) frame(engine::Time::fixedDeltaTime());
    }

    engine::GameObject* bolt = nullptr;
    LinerController* liner = nullptr;
    // Index 0 is "core", the line that scrolls; index 1 is "glow", the line that tiles.
    std::vector<engine::LineRenderer*> lines;
    engine::Transform* from = nullptr;
    engine::Transform* to = nullptr;
};

TEST_F(LinerControllerTest, TheBoltTilesWithItsLengthAndScrollsTwiceASecond) {
    ASSERT_NE(liner, nullptr);
    steps(1);
    ASSERT_TRUE(liner->collected());
    ASSERT_EQ(liner->lineRenderers.size(), 2u);
    liner->startPivot(from);
    // With the lines collected, setting the second pivot places both ends at once; no step runs
    // before the checks.
    liner->endPivot(to);
    for (const auto* line : lines) {
        ASSERT_EQ(line->positionCount(), 2u);
        EXPECT_EQ(line->positions()[0], from->position());
        EXPECT_EQ(line->positions()[1], to->position());
    }

    // 10 units over tiles of 5: two tiles; 10 / 5 per second of offset, wrapping at 1.
    steps(13);
    EXPECT_FLOAT_EQ(liner->tiling.x, 2);
    EXPECT_NEAR(liner->moveoffset.x, 0.52f, 1e-4);
    EXPECT_NEAR(lines[0]->material()->mainTextureOffset().x, 0.52f, 1e-4);
    // The tiling line keeps its own vertical scale; the scrolling one is not tiled.
    EXPECT_EQ(lines[1]->material()->mainTextureScale(), (engine::Vector2{2, 3}));
    EXPECT_FLOAT_EQ(liner->tiling.y, 3);
    EXPECT_EQ(lines[0]->material()->mainTextureScale(), (engine::Vector2{1, 3}));
    EXPECT_EQ(lines[1]->material()->mainTextureOffset(), engine::Vector2::zero());
    // 30 steps of 0.02 s at 2 per second make 1.2, which wraps to 0.2.
    steps(17);
    EXPECT_NEAR(liner->moveoffset.x, 0.2f, 1e-4);

    // The ends follow the pivots and the offset.
    liner->offset = {0, 1, 0};
    to->setPosition({1, 6, 12});
    steps(1);
    EXPECT_EQ(lines[1]->positions()[1], (engine::Vector3{1, 7, 12}));
}

TEST_F(LinerControllerTest, NothingMovesBeforeItStartsOrWithoutBothPivots) {
    liner->startPivot(from);
    EXPECT_EQ(lines[0]->positionCount(), 0u) << "not collected yet";
    steps(3);
    EXPECT_EQ(liner->moveoffset.x, 0) << "no end pivot";
    // Both pivots are now the same transform. Length 0 must neither scroll the texture nor shrink
    // the tiling to 0, so it stays at 1.
    liner->endPivot(from);
    steps(3);
    EXPECT_EQ(liner->moveoffset.x, 0) << "zero length";
    EXPECT_EQ(liner->tiling.x, 1);
}

TEST_F(LinerControllerTest, ACopyDrivesItsOwnLines) {
    // The renderer references must be redirected to the copy's own children; otherwise the copy
    // would animate the lines of the original bolt.
    engine::GameObject* copy = engine::GameObject::instantiate(*bolt);
    auto* copied = copy->getComponent<LinerController>();
    ASSERT_EQ(copied->aniRenderers.size(), 1u);
    EXPECT_EQ(copied->aniRenderers[0]->gameObject()->transform()->parent(), copy->transform());
    EXPECT_EQ(copied->scaleRenderers[0]->gameObject()->transform()->parent(), copy->transform());
}

}  // namespace
