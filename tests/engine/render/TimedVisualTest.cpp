/*
 * Checks what a line, a particle system and a text mesh put into their draw commands, with numbers
 * small enough to work out by hand. The line and the text are recorded directly through record,
 * while the particles are stepped with simulate and then driven by whole frames, their command
 * being read from what the camera drew.
 */
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/TextMesh.h"
#include "support/FontMetrics.h"
#include "support/RenderFixture.h"

using namespace engine;

TEST_F(RenderTest, LineStripWidensAndTilesItsTexture) {
    auto* object = GameObject::create("Line");
    object->transform()->setPosition({10, 0, 0});
    auto* line = object->addComponent<LineRenderer>();
    // The path is 2 + 3 = 5 units long. At the corner 2/5 of it is travelled, so the width is 0.2
    // + 1.0 * 0.4 = 0.6 and the vertex lies half of that, 0.3, below the line.
    line->setPositions({{10, 0, 0}, {12, 0, 0}, {12, 3, 0}});
    line->startWidth = 0.2f;
    line->endWidth = 1.2f;
    line->textureMode = LineTextureMode::Tile;
    auto material = Material::fromShader("Particles/Additive");
    material->setMainTextureScale({2, 1});
    line->setSharedMaterial(material);
    DrawCommand command;
    ASSERT_TRUE(line->record(0, command));
    ASSERT_EQ(command.positions.size(), 8u);
    // World points come out relative to the object; widths follow the length travelled.
    EXPECT_TRUE(Vector3::approximately(command.positions[0], {0, -0.1f, 0}));
    EXPECT_TRUE(Vector3::approximately(command.positions[1], {2, -0.3f, 0}));
    EXPECT_EQ(command.uvs[1].x, 2);  // tiled: one repeat per unit
    EXPECT_EQ(command.uvs[5].x, 5);
    // The material's scale travels beside the uvs and is not multiplied into them: the corner
    // keeps u = 2, not 4.
    EXPECT_EQ(command.textureScale, (Vector2{2, 1}));
    // A single point spans no segment, so there is nothing to record.
    line->setPositions({{0, 0, 0}});
    EXPECT_FALSE(line->record(0, command));
}

TEST_F(RenderTest, ParticleSystemEmitsMovesAndEndsOnGameTime) {
    auto* object = GameObject::create("Effect");
    auto* particles = object->addComponent<ParticleSystem>();
    particles->main.loop = false;
    particles->main.duration = 1;
    particles->main.startLifetime = 0.5f;
    particles->main.startSpeed = 2;
    particles->main.gravityModifier = 1;
    particles->main.startSize = 0.5f;
    particles->rateOverTime = 10;
    ASSERT_TRUE(object->getComponent<ParticleSystemRenderer>());
    EXPECT_TRUE(particles->isPlaying());
    particles->simulate(0.3f);
    EXPECT_EQ(particles->particleCount(), 3u);
    particles->simulate(0.1f);
    const auto& first = particles->particles().front();
    // Only the second step's 0.1 s of gravity shows, because a particle is not accelerated in the
    // step that emits it.
    EXPECT_NEAR(first.velocity.y, 2 - 9.81f * 0.1f, 1e-4);
    // Written settings apply to what is emitted next.
    particles->main.startSize = 2;
    particles->simulate(0.1f);
    EXPECT_EQ(particles->particles().back().size, 2);
    // This brings the clock to 1.1 s, past the duration of 1, so emission stops while particles
    // younger than 0.5 s live on.
    particles->simulate(0.6f);
    EXPECT_FALSE(particles->isPlaying());
    EXPECT_TRUE(particles->isAlive());
    particles->simulate(0.5f);
    EXPECT_FALSE(particles->isAlive());
    // Frames drive it on scaled time.
    particles->play();
    Time::setTimeScale(0);
    frames(3);
    EXPECT_EQ(particles->particleCount(), 0u);
    Time::setTimeScale(1);
    makeCamera("Main");
    frames(6);
    ASSERT_GT(particles->particleCount(), 0u);
    const CameraPass& pass = drawn().passes.at(0);
    ASSERT_EQ(pass.commands.size(), 1u);
    EXPECT_EQ(pass.commands[0].kind, DrawKind::Particles);
    EXPECT_EQ(pass.commands[0].positions.size(), 4 * particles->particleCount());
}

TEST_F(RenderTest, TextMeshAnchorsItsTextAtTheObject) {
    auto* object = GameObject::create("Name");
    auto* text = object->addComponent<TextMesh>();
    text->text = "ab";
    text->fontSize = 20;
    text->characterSize = 0.5f;  // 20 points are one unit
    text->color = {1, 0, 0, 1};
    const float width = FontMetrics(Font::builtIn()->file(), 20).width(U"ab") / 20;
    // Vertex 0 is the top left corner of a block one unit high, so LowerRight shifts it left by
    // the whole width and up by 1.
    const std::pair<TextAnchor, Vector3> cases[] = {
        {TextAnchor::UpperLeft, {0, 0, 0}},
        {TextAnchor::MiddleCenter, {-width / 2, 0.5f, 0}},
        {TextAnchor::LowerRight, {-width, 1, 0}},
    };
    for (const auto& [anchor, topLeft] : cases) {
        text->anchor = anchor;
        DrawCommand command;
        ASSERT_TRUE(text->record(0, command));
        EXPECT_TRUE(Vector3::approximately(command.positions[0], topLeft))
            << static_cast<int>(anchor);
        EXPECT_EQ(command.glyphs, U"ab");
        EXPECT_EQ(command.colors[0], (Color{1, 0, 0, 1}));
    }
}
