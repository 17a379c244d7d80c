#include <filesystem>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <functional>

#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

Color32 at(const Texture& image, int x, int yFromBottom) {
    return image.getPixel(x, image.height() - 1 - yFromBottom);
}

}  // namespace

TEST_F(UiTest, OffscreenFrameShowsBackgroundSpriteAndTextAndSavesAsPng) {
    Application::setScreenSize(200, 100);
    auto backend = SdlBackend::offscreen(200, 100);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    Camera* camera = makeCamera("Main");
    camera->setOrthographicSize(0.5f);  // 100 pixels per unit
    camera->setBackgroundColor({0, 0, 1, 1});
    auto* object = GameObject::create("Red");
    object->transform()->setPosition({-0.5f, 0, 0});
    auto* sprite = object->addComponent<SpriteRenderer>();
    sprite->setSprite(Sprite{.name = "red",
                             .width = 20,
                             .height = 20,
                             .texture = filledTexture("red", 20, 20, {255, 0, 0, 255})});
    sprite->setSharedMaterial(Material::fromShader("Sprites/Default"));
    auto* label = add<Text>("Label", {50, 0, 60, 60});
    label->setFontSize(60);
    label->setText("W");
    label->setColor({1, 1, 0, 1});
    canvas->placeRoot();
    frame();
    auto image = backend->readPixels();
    // Background far from both.
    Color32 background = at(*image, 195, 5);
    EXPECT_EQ(background, (Color32{0, 0, 255, 255}));
    // The sprite: 20x20 pixels around (50, 50).
    EXPECT_EQ(at(*image, 50, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(*image, 65, 50), background);
    // The glyph lies in the left half of its 60x60 cell around (150, 50), drawn yellow.
    int yellow = 0;
    for (int y = 20; y < 80; ++y) {
        for (int x = 120; x < 150; ++x) {
            Color32 p = at(*image, x, y);
            if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
        }
    }
    EXPECT_GT(yellow, 20);
    auto path = std::filesystem::temp_directory_path() / "render_offscreen_test.png";
    ASSERT_TRUE(backend->savePng(path));
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 200);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
    EXPECT_FALSE(backend->savePng("/nonexistent-folder/x.png"));
    EXPECT_TRUE(logged("screenshot /nonexistent-folder/x.png"));
}

TEST_F(UiTest, OffscreenFrameFollowsChangedAndDestroyedTextures) {
    Application::setScreenSize(100, 100);
    auto backend = SdlBackend::offscreen(100, 100);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    makeCamera("Main")->setOrthographicSize(0.5f);  // 100 pixels per unit
    auto texture = filledTexture("picture", 20, 20, {255, 0, 0, 255});
    auto* sprite = GameObject::create("Picture")->addComponent<SpriteRenderer>();
    sprite->setSprite(Sprite{.name = "picture", .width = 20, .height = 20, .texture = texture});
    sprite->setSharedMaterial(Material::fromShader("Sprites/Default"));
    frame();
    EXPECT_EQ(at(*backend->readPixels(), 50, 50), (Color32{255, 0, 0, 255}));
    const Bytes blue = filledTexture("blue", 20, 20, {0, 0, 255, 255})->encodeToPng();
    struct Step {
        const char* name;
        std::function<void()> change;
        Color32 drawn;
    };
    const Step steps[] = {
        {"pixels set",
         [&] {
             texture->setPixel(10, 10, {0, 255, 0, 255});
         },
         {0, 255, 0, 255}},
        {"picture loaded", [&] { ASSERT_TRUE(texture->loadImage(blue)); }, {0, 0, 255, 255}},
        // Untextured: the sprite's white.
        {"destroyed", [&] { texture->destroy(); }, {255, 255, 255, 255}},
    };
    for (const auto& step : steps) {
        step.change();
        frame();
        EXPECT_EQ(at(*backend->readPixels(), 50, 50), step.drawn) << step.name;
    }
    RenderSystem::setBackend(nullptr);
}

TEST_F(UiTest, WindowOnTheDummyDriverFeedsItsEventsToInput) {
    // Never a real display in tests.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application::setScreenSize(64, 48);
    auto backend = SdlBackend::window("test", 64, 48);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 10;
    press.button.y = 8;
    SDL_PushEvent(&press);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&key);
    frame();  // presenting takes the events for the next frame
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 40}));
    EXPECT_TRUE(Input::getKeyDown("W"));
    frame();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    frame();
    EXPECT_TRUE(Application::isQuitRequested());
    RenderSystem::setBackend(nullptr);
}
