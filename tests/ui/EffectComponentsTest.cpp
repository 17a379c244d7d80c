/*
 * Checks the components that animate, scale, order, turn and distort effects by running single
 * frames and reading the values they leave on images, materials, renderers and transforms. Most
 * tests build their objects by hand and step time explicitly, so an expected value follows from
 * the elapsed seconds or the current scale. The distortion is also called directly with textures,
 * and once through the render system to show that a camera triggers it.
 */
#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RawImage.h"
#include "support/EngineTestFixture.h"
#include "ui/BillBoard.h"
#include "ui/DistortEffect.h"
#include "ui/ParticlesSize.h"
#include "ui/SequenceFrame.h"
#include "ui/SetEffectDepth.h"
#include "ui/UIEffectDepth.h"

namespace {

using engine::GameObject;
using engine::Vector2;

class EffectComponentsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Lets long steps such as frame(0.95) reach the components whole; a lower limit would cut
        // them and shift the expected sheet frames.
        engine::Time::setMaximumDeltaTime(1000);
    }
    static GameObject* childOf(GameObject* parent, const char* name) {
        auto* child = GameObject::create(name);
        child->transform()->setParent(parent->transform());
        return child;
    }
    // A sheet of 2 rows and 4 columns at 8 frames per second.
    static SequenceFrame* sheet(GameObject* go, bool loop) {
        // The fields are filled in while the object is inactive, so the component first becomes
        // active with the sheet's real layout and speed.
        go->setActive(false);
        auto* frames = go->addComponent<SequenceFrame>();
        frames->row = 2;
        frames->line = 4;
        frames->speed = 8;
        frames->loop = loop;
        go->setActive(true);
        return frames;
    }
    static std::shared_ptr<engine::Material> material() {
        return std::make_shared<engine::Material>(
            std::make_shared<engine::Shader>("Sheet", std::map<std::string, std::string>{}));
    }
};

TEST_F(EffectComponentsTest, ASheetRunsAlongRowsFromTheTopAndLoops) {
    auto* go = GameObject::create("sheet");
    auto* image = go->addComponent<engine::RawImage>();
    auto* frames = sheet(go, true);
    EXPECT_EQ(image->uvRect().width, 0.25f);
    EXPECT_EQ(image->uvRect().height, 0.5f);
    frame(0.5);
    EXPECT_EQ(frames->offset, (Vector2{0, 0}));
    frame(0.25);
    EXPECT_EQ(image->uvRect().x, 0.5f);
    EXPECT_EQ(image->uvRect().y, 0);
    frame(0.25);
    EXPECT_EQ(frames->offset, (Vector2{0, 0.5f}));
    EXPECT_EQ(image->uvRect().width, 0.25f);
}

TEST_F(EffectComponentsTest, ASheetThatDoesNotLoopStopsOnItsLastFrameAndRestartsWhenEnabled) {
    auto* go = GameObject::create("sheet");
    auto* renderer = go->addComponent<engine::SpriteRenderer>();
    // There is no RawImage here, so the sheet moves the texture scale and offset of the renderer's
    // shared material instead.
    renderer->setSharedMaterial(material());
    auto* frames = sheet(go, false);
    auto* mat = renderer->sharedMaterial().get();
    EXPECT_EQ(mat->mainTextureScale(), (Vector2{0.25f, 0.5f}));
    // 0.95 s * 8 is 7.6, so frame 7 shows, the last cell of the lower row. The next step brings
    // 8.4, past the 8 cells: the component switches itself off and leaves the last picture
    // standing.
    frame(0.95);
    EXPECT_EQ(mat->mainTextureOffset(), (Vector2{0.75f, 0}));
    frame(0.1);
    EXPECT_FALSE(frames->enabled());
    EXPECT_EQ(mat->mainTextureOffset(), (Vector2{0.75f, 0}));
    // Enabling starts the count from zero again; with the old time kept, the sheet would be past
    // its end at once.
    frames->setEnabled(true);
    frame(0.01);
    EXPECT_EQ(mat->mainTextureOffset(), (Vector2{0, 0.5f}));
}

// The sizes are worked out from the first values times the world scale, not from the current ones.
// At 0.5 a start size of 2 becomes 1, and back at 1 it is 2 again, so repeated changes do not add
// up.
TEST_F(EffectComponentsTest, ParticlesFollowTheWorldScaleFromTheirFirstValues) {
    auto* parent = GameObject::create("ui");
    auto* effect = childOf(parent, "effect");
    auto* system = childOf(effect, "sparks")->addComponent<engine::ParticleSystem>();
    system->main.startSize = 2;
    system->main.startSpeed = 4;
    system->main.startRotation = 30;
    system->main.gravityModifier = 1;
    effect->setActive(false);
    auto* sizes = effect->addComponent<ParticlesSize>();
    effect->setActive(true);
    EXPECT_EQ(sizes->particlesLength, 1);
    parent->transform()->setLocalScale({0.5f, 0.5f, 0.5f});
    frame();
    EXPECT_EQ(system->main.startSize, 1);
    EXPECT_EQ(system->main.startSpeed, 2);
    EXPECT_EQ(system->main.startRotation, 15);
    EXPECT_EQ(system->main.gravityModifier, 0.5f);
    parent->transform()->setLocalScale({1, 1, 1});
    frame();
    EXPECT_EQ(system->main.startSize, 2);
    // The scale has not changed since the last frame, so a value set from outside stays and is not
    // overwritten.
    system->main.startSize = 9;
    frame();
    EXPECT_EQ(system->main.startSize, 9);
    for (auto& renderer : sizes->renders) EXPECT_EQ(renderer->sortingOrder(), 1);
}

TEST_F(EffectComponentsTest, DepthsStoredBeforeCollectionApplyAtCreation) {
    auto* effect = GameObject::create("effect");
    auto* mesh = childOf(effect, "mesh")->addComponent<engine::MeshRenderer>();
    auto* sprite = childOf(effect, "sprite")->addComponent<engine::SpriteRenderer>();
    childOf(effect, "hidden")->setActive(false);
    auto* hidden =
        effect->transform()->find("hidden")->gameObject()->addComponent<engine::SpriteRenderer>();
    effect->setActive(false);
    auto* depth = effect->addComponent<UIEffectDepth>();
    // The object is inactive, so the depth is just remembered and the sprite still has order 0.
    // Activating the object collects the renderers and applies the 5, also to the child that is
    // itself inactive.
    depth->SetDepth(5);
    EXPECT_EQ(sprite->sortingOrder(), 0);
    effect->setActive(true);
    for (auto* renderer :
         {static_cast<engine::Renderer*>(mesh), static_cast<engine::Renderer*>(sprite),
          static_cast<engine::Renderer*>(hidden)})
        EXPECT_EQ(renderer->sortingOrder(), 5);
    auto* scene = effect->addComponent<SetEffectDepth>();
    // The mesh renderer counts in both lists: once among the meshes, and once among the three
    // renderers together with the two sprites.
    EXPECT_EQ(scene->Meshs.size(), 1u);
    EXPECT_EQ(scene->Renders.size(), 3u);
    scene->SetDepth(-2);
    EXPECT_EQ(mesh->sortingOrder(), -2);
    EXPECT_EQ(hidden->sortingOrder(), -2);
}

TEST_F(EffectComponentsTest, BillBoardsFaceTheMainCameraOrTheirPoint) {
    auto* board = GameObject::create("board");
    auto* facing = board->addComponent<BillBoard>();
    facing->faceMain = true;
    frame();
    // Without a main camera there is nothing to face, and the board must keep its rotation.
    EXPECT_EQ(board->transform()->rotation(), engine::Quaternion::identity());
    auto* camera = GameObject::create("camera");
    camera->setTag("MainCamera");
    camera->addComponent<engine::Camera>();
    // The board stands at the origin, so a camera at x 10 turns its forward direction to +x.
    camera->transform()->setPosition({10, 0, 0});
    frame();
    EXPECT_NEAR(board->transform()->forward().x, 1, 1e-4f);
    // With `faceMain` off the board looks at its own point, here at z -5, and the camera no longer
    // matters.
    facing->faceMain = false;
    facing->z = -5;
    facing->x = 0;
    frame();
    EXPECT_NEAR(board->transform()->forward().z, -1, 1e-4f);
}

TEST_F(EffectComponentsTest, DistortionPassesThePictureThroughAndFeedsItsMaterial) {
    engine::Texture source(2, 2);
    source.setPixel(1, 1, {255, 0, 0, 255});
    engine::Texture destination(2, 2);
    auto* camera = GameObject::create("camera");
    auto* distort = camera->addComponent<DistortEffect>();
    // The last argument marks the shader as unsupported, so no material is made and the picture
    // must be copied through unchanged.
    distort->shader = std::make_shared<engine::Shader>("Custom/Distort",
                                                       std::map<std::string, std::string>{}, false);
    distort->NoiseTexture = std::make_shared<engine::Texture>(1, 1);
    distort->DistortStrength = 0.5f;
    distort->OnRenderImage(source, destination);
    EXPECT_EQ(distort->_Material(), nullptr);
    EXPECT_EQ(destination.pixels(), source.pixels()) << "unchanged without a material";

    distort->shader =
        std::make_shared<engine::Shader>("Custom/Distort", std::map<std::string, std::string>{});
    engine::Texture second(2, 2);
    distort->OnRenderImage(source, second);
    auto material = distort->_Material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getFloat("_DistortStrength"), 0.5f);
    // The time factor is not set in this test, so 0.15 is the component's default arriving at the
    // material.
    EXPECT_EQ(material->getFloat("_DistortTimeFactor"), 0.15f);
    EXPECT_EQ(material->getTexture("_NoiseTex"), distort->NoiseTexture);
    // A black noise moves nothing.
    EXPECT_EQ(second.pixels(), source.pixels());
}

// The shader runs on no backend: its distortion is a pass over the pixels, each taking the
// source's pixel moved by the noise's red and green times the strength.
TEST_F(EffectComponentsTest, DistortionMovesEachPixelByTheNoise) {
    engine::Texture source(4, 2);
    for (int x = 0; x < 4; ++x) {
        // Red tells the column (0, 60, 120, 180) and green the row (0 or 100), so the colour of an
        // output pixel shows which source pixel it came from.
        source.setPixel(x, 0, {static_cast<std::uint8_t>(x * 60), 0, 0, 255});
        source.setPixel(x, 1, {static_cast<std::uint8_t>(x * 60), 100, 0, 255});
    }
    auto* distort = GameObject::create("camera")->addComponent<DistortEffect>();
    distort->shader =
        std::make_shared<engine::Shader>("Custom/Distort", std::map<std::string, std::string>{});
    auto noise = std::make_shared<engine::Texture>(2, 2);
    noise->fill({255, 0, 0, 255});
    distort->NoiseTexture = noise;
    struct Case {
        float strength;
        engine::Color32 noise;
        // The source pixel that destination pixel (0, 0) shows, and the column (3, 0) shows.
        int fromX0, fromY0, fromX3;
    };
    // The shift is noise * strength * picture size. Full red at 0.25 moves 0.25 * 4 = 1 column and
    // at 0.5 two columns; full green at 0.5 moves 0.5 * 2 = 1 row. At 0.01 the shift is 0.04 of a
    // column, less than a pixel, so the picture stays as it is.
    for (const Case& c :
         {Case{0.25f, {255, 0, 0, 255}, 1, 0, 3}, Case{0.5f, {255, 0, 0, 255}, 2, 0, 3},
          Case{0.5f, {0, 255, 0, 255}, 0, 1, 3}, Case{0.01f, {255, 255, 0, 255}, 0, 0, 3}}) {
        // The whole noise texture has one colour, so the result does not depend on where the noise
        // is sampled.
        noise->fill(c.noise);
        engine::Texture out(4, 2);
        distort->DistortStrength = c.strength;
        distort->OnRenderImage(source, out);
        EXPECT_EQ(out.getPixel(0, 0), source.getPixel(c.fromX0, c.fromY0)) << c.strength;
        // Past the edge the picture's border pixel is taken.
        EXPECT_EQ(out.getPixel(3, 0), source.getPixel(c.fromX3, c.fromY0)) << c.strength;
    }
}

// On a camera the engine runs it after the camera has rendered.
TEST_F(EffectComponentsTest, ADistortionOnACameraRunsOnItsPicture) {
    // Without an attached render system a frame would not draw the camera, and the effect would
    // not be called. It is reset at the end so later tests do not render.
    engine::RenderSystem::attach();
    engine::Application::setScreenSize(4, 2);
    auto* camera = GameObject::create("camera")->addComponent<engine::Camera>();
    camera->setBackgroundColor({1, 0, 0, 1});
    auto target = std::make_shared<engine::RenderTexture>(4, 2, 16);
    camera->setTargetTexture(target);
    auto* distort = camera->gameObject()->addComponent<DistortEffect>();
    distort->shader =
        std::make_shared<engine::Shader>("Custom/Distort", std::map<std::string, std::string>{});
    frame();
    // The picture is plain red, and moving pixels within it changes nothing. The material is
    // therefore the proof that the effect ran, and the colour check shows that the picture
    // survived it.
    EXPECT_NE(distort->_material, nullptr) << "made by the engine's call";
    EXPECT_EQ(target->getPixel(2, 1), (engine::Color32{255, 0, 0, 255}));
    engine::RenderSystem::reset();
}

}  // namespace
