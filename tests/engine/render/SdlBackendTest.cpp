/*
 * Draws real pixels through the SDL backend and reads them back. A test sets the screen size,
 * creates an offscreen or dummy-driver window backend and hands it to RenderSystem; each frame()
 * then draws through it, and readPixels() returns the picture. Backend creation can fail, so the
 * pointer is checked before it is used. Text is tested by finding the columns each glyph colours
 * and comparing them with the font's own metrics.
 */
#include <filesystem>
#include <fstream>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/codec/Utf8.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "support/FontMetrics.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Images count rows from the top while screen positions count from the bottom. In an image 100
// high, y = 5 is row 94.
Color32 at(const Texture& image, int x, int yFromBottom) {
    return image.getPixel(x, image.height() - 1 - yFromBottom);
}

// The columns a character's glyph colours: [left, right), both -1 when it draws nothing.
struct Ink {
    // The value -1 marks that no coloured column has been found yet. A space keeps it, and callers
    // have to skip or remove such entries.
    int left = -1;
    int right = -1;
};

// Expects a black background, since any channel above zero counts as ink. One coloured pixel
// settles a column, so the scan moves on to the next; right ends one past the last such column.
Ink inkOf(const Texture& image) {
    Ink ink;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            Color32 p = image.getPixel(x, y);
            if (p.r == 0 && p.g == 0 && p.b == 0) continue;
            if (ink.left < 0) ink.left = x;
            ink.right = x + 1;
            break;
        }
    }
    return ink;
}

class TextScreenshotTest : public UiTest {
  protected:
    // Draws a one-line text from the left edge of an offscreen frame once per character, with
    // only that character visible, and returns the ink of each.
    std::vector<Ink> inkPerCharacter(const std::string& fontFile, int size,
                                     const std::u32string& text) {
        constexpr int width = 640, height = 100;
        Application::setScreenSize(width, height);
        auto backend = SdlBackend::offscreen(width, height);
        EXPECT_TRUE(backend);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded above and an empty list returned. Callers compare the list's size before
        // indexing it.
        if (!backend) return {};
        RenderSystem::setBackend(backend);
        // The label is as large as the frame, so with upper left alignment the pen starts at
        // column 0 and ink columns can be compared with pen positions directly.
        auto* label = add<Text>("Label", {0, 0, width, height});
        label->setFont(std::make_shared<const Font>("test font", fontFile));
        label->setFontSize(size);
        label->setAlignment(TextAnchor::UpperLeft);
        canvas->placeRoot();
        std::vector<Ink> inks;
        for (std::size_t shown = 0; shown < text.size(); ++shown) {
            std::string rich;
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Hidden characters stay in the text with zero alpha instead of being left out.
                // The whole line is laid out every time, so advances and kerning put the visible
                // glyph where it stands in the full text.
                rich += i == shown ? "<color=#FFFFFFFF>" : "<color=#00000000>";
                Utf8::append(rich, text[i]);
                rich += "</color>";
            }
            label->setText(rich);
            frame();
            inks.push_back(inkOf(*backend->readPixels()));
        }
        RenderSystem::setBackend(nullptr);
        // Removed so that a later call in the same test does not find this label in its picture.
        GameObject::destroyImmediate(label->gameObject());
        return inks;
    }
};

struct TextCase {
    const char* name;
    std::string fontFile;
    int size;
    std::u32string text;
};

// The sample's banner in the built-in font, and kerned pairs in a Latin one.
const TextCase proportionalTexts[] = {
    {"banner", Font::builtIn()->file(), 40, U"Sample edition"},
    {"small banner", Font::builtIn()->file(), 20, U"Sample edition"},
    {"kerned", FontMetrics::kDejaVuSans, 20, U"AVATAR Toys"},
};

// An offscreen frame whose main camera shows 100 pixels per unit over a blue background.
class OffscreenTest : public UiTest {
  protected:
    // Size 0.5 shows one unit from top to bottom, which is 100 pixels per unit at a height of 100.
    // The camera is returned even when no backend could be made, so tests check the backend before
    // they draw.
    Camera* offscreenScene(int width, int height) {
        Application::setScreenSize(width, height);
        backend = SdlBackend::offscreen(width, height);
        if (backend) RenderSystem::setBackend(backend);
        Camera* camera = makeCamera("Main");
        camera->setOrthographicSize(0.5f);
        camera->setBackgroundColor({0, 0, 1, 1});
        return camera;
    }
    // 20 pixels of red at the origin.
    static SpriteRenderer* redSquare() {
        // At the default of 100 pixels per unit the square is 0.2 units wide, so its size on a
        // target depends on that target's scale.
        auto* sprite = GameObject::create("Red")->addComponent<SpriteRenderer>();
        sprite->setSprite(Sprite{.name = "red",
                                 .width = 20,
                                 .height = 20,
                                 .texture = filledTexture("red", 20, 20, {255, 0, 0, 255})});
        sprite->setSharedMaterial(Material::fromShader("Sprites/Default"));
        return sprite;
    }

    std::shared_ptr<SdlBackend> backend;
};

}  // namespace

TEST_F(OffscreenTest, OffscreenFrameShowsBackgroundSpriteAndTextAndSavesAsPng) {
    offscreenScene(200, 100);
    ASSERT_TRUE(backend);
    // Half a unit left of the centre (100, 50) is (50, 50). The square covers x 40 to 60, so 65
    // already shows the background.
    redSquare()->transform()->setPosition({-0.5f, 0, 0});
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
    // The glyph is drawn yellow from the left edge of its 60x60 cell around (150, 50).
    int yellow = 0;
    for (int y = 20; y < 80; ++y) {
        for (int x = 120; x < 150; ++x) {
            Color32 p = at(*image, x, y);
            // Glyph edges blend yellow with the blue behind them, so only nearly pure yellow is
            // counted. The required number is low because the exact shape depends on the font.
            if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
        }
    }
    EXPECT_GT(yellow, 20);
    auto path = std::filesystem::temp_directory_path() / "render_offscreen_test.png";
    ASSERT_TRUE(backend->savePng(path));
    // Read back by an independent decoder, the right way up.
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 200);
    // On a little-endian machine this packed format lies in memory as red, green, blue, alpha, the
    // order in which the bytes are read below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    ASSERT_TRUE(rgba);
    int different = 0;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // The pitch is the length of a row in bytes and may include padding, so it cannot be
            // replaced by the width times 4. Both pictures start at the top row, so no flip is
            // needed.
            const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            if (Color32{p[0], p[1], p[2], p[3]} != image->getPixel(x, y)) ++different;
        }
    }
    EXPECT_EQ(different, 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
    // A folder that cannot be made: a plain file stands in its way.
    auto blocker = std::filesystem::temp_directory_path() / "render_offscreen_blocker";
    // The temporary stream closes at the end of this statement, so the file exists before the save
    // is tried.
    std::ofstream(blocker) << "x";
    // The save has to report false and log the path; it must not throw.
    EXPECT_FALSE(backend->savePng(blocker / "x.png"));
    EXPECT_TRUE(logged("screenshot " + (blocker / "x.png").string()));
    std::filesystem::remove(blocker);
}

TEST_F(UiTest, DebugLinesAreDrawnOverTheFrameInTheirColours) {
    Application::setScreenSize(200, 100);
    auto backend = SdlBackend::offscreen(200, 100);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    Camera* camera = makeCamera("Main");
    camera->setOrthographicSize(0.5f);  // 100 pixels per unit, (0, 0) at the centre
    camera->setBackgroundColor({0, 0, 0, 1});
    // The first line spans the full width at the middle row, y = 50. The second stands at x = 100
    // + 0.5 * 100 = 150 and covers the full height.
    DebugDraw::line(-1, 0, 0, 1, 0, 0, {0, 0, 1, 1});
    DebugDraw::line(0.5f, -0.5f, 0, 0.5f, 0.5f, 0);
    // Whether a pixel within one of (x, y) has the colour.
    const auto near = [](const Texture& image, int x, int y, Color32 colour) {
        // A line on the border between two pixels may be drawn on either side, so neighbouring
        // pixels are accepted too.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(image, x + dx, y + dy) == colour) return true;
        return false;
    };
    const Color32 blue{0, 0, 255, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    frame();
    auto image = backend->readPixels();
    EXPECT_TRUE(near(*image, 20, 50, blue)) << "across the middle, in blue";
    EXPECT_TRUE(near(*image, 150, 20, white)) << "the default is white";
    // This point lies on neither line and shows that the rest of the frame keeps its background.
    EXPECT_EQ(at(*image, 20, 20), black);
    frame();
    EXPECT_FALSE(near(*backend->readPixels(), 20, 50, blue)) << "one frame only";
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
    // Drawn once before anything changes, so the backend has already met the texture and the steps
    // below test updates, not a first use.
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
        // The steps share one texture and run in order, each on what the last one left. A frame
        // follows every change, as the picture is made only then. A failed ASSERT inside a step
        // leaves just that step's function.
        step.change();
        frame();
        EXPECT_EQ(at(*backend->readPixels(), 50, 50), step.drawn) << step.name;
    }
    RenderSystem::setBackend(nullptr);
}

TEST_F(OffscreenTest, OffscreenCamerasDrawIntoTheirTargetsAndThroughTheirEffects) {
    Camera* main = offscreenScene(100, 100);
    ASSERT_TRUE(backend);
    main->setDepth(-1);
    // Drawn after the main camera: on the screen its green would hide everything.
    Camera* shadow = makeCamera("Shadow");
    shadow->setOrthographicSize(0.5f);  // 50 pixels per unit on its 50x50 target
    shadow->setBackgroundColor({0, 1, 0, 1});
    auto target = std::make_shared<RenderTexture>(50, 50, 16);
    shadow->setTargetTexture(target);
    redSquare();
    frame();
    auto image = backend->readPixels();
    // The green camera drew later, yet the screen's corner is still blue, so its picture went into
    // the target alone.
    EXPECT_EQ(at(*image, 5, 5), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(at(*image, 50, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(*target, 25, 25), (Color32{255, 0, 0, 255}));
    // At 50 pixels per unit the 0.2 unit square is 10 pixels wide and covers 20 to 30 around the
    // centre. Row 33 is outside it, though it would be inside at the screen's scale.
    EXPECT_EQ(at(*target, 25, 33), (Color32{0, 255, 0, 255})) << "the sprite is 10 pixels here";
    EXPECT_EQ(at(*target, 2, 2), (Color32{0, 255, 0, 255}));

    // The main camera's picture goes through its effect before it reaches the screen.
    auto* invert = main->gameObject()->addComponent<PictureEffect>();
    invert->change = [](Color32 c) {
        return Color32{static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
                       static_cast<std::uint8_t>(255 - c.b), c.a};
    };
    frame();
    image = backend->readPixels();
    EXPECT_EQ(invert->seenWidth, 100);
    // Blue (0, 0, 255) inverts to (255, 255, 0), and the red square to (0, 255, 255). Alpha is
    // passed on unchanged.
    EXPECT_EQ(at(*image, 5, 5), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(at(*image, 50, 50), (Color32{0, 255, 255, 255}));
    RenderSystem::setBackend(nullptr);
}

// SDL picks its video driver when video starts, so the variable has to be set before the window is
// created. Events pushed into SDL's queue then stand in for a user.
TEST_F(UiTest, WindowOnTheDummyDriverFeedsItsEventsToInput) {
    // Never a real display in tests.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application::setScreenSize(64, 48);
    auto backend = SdlBackend::window("test", 64, 48);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    // The braces set the whole event to zero, so fields not filled in below hold no stray values.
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
    // SDL counts y from the top and Input from the bottom: 48 - 8 = 40.
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 40}));
    EXPECT_TRUE(Input::getKeyDown("W"));
    frame();
    // The press itself is reported for one frame, while the held state stays on because no release
    // was sent.
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    frame();
    // Closing the window only raises a flag; the frame that took the event still finishes.
    EXPECT_TRUE(Application::isQuitRequested());
    RenderSystem::setBackend(nullptr);
}

// The expected columns come from the font file's metrics: the pen position of a character, with
// kerning, plus the left and right ends of its ink. A difference of one pixel is allowed on both
// sides.
TEST_F(TextScreenshotTest, GlyphsOfAProportionalTextSitWhereTheFontsAdvancesAndKerningPutThem) {
    for (const auto& c : proportionalTexts) {
        const FontMetrics font(c.fontFile, c.size);
        const std::vector<float> pen = font.pens(c.text);
        const std::vector<Ink> inks = inkPerCharacter(c.fontFile, c.size, c.text);
        // Stops here when no backend could be made, since the loop below indexes one entry per
        // character.
        ASSERT_EQ(inks.size(), c.text.size()) << c.name;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            // A space colours no column and has nothing to compare.
            if (c.text[i] == U' ') continue;
            const std::string at = std::string(c.name) + " character " + std::to_string(i);
            // Antialiasing may leave an edge column too faint to show.
            EXPECT_NEAR(static_cast<float>(inks[i].left), pen[i] + font.inkLeft(c.text[i]), 1)
                << at;
            EXPECT_NEAR(static_cast<float>(inks[i].right), pen[i] + font.inkRight(c.text[i]), 1)
                << at;
        }
    }
}

TEST_F(TextScreenshotTest, GlyphBoxesOfAProportionalTextDoNotOverlap) {
    // The built-in font's glyphs stay within their advances, so neighbours never share a column.
    for (const auto& c : proportionalTexts) {
        // The kerned sample is left out, because kerning can pull a pair such as AV into shared
        // columns.
        if (c.fontFile != Font::builtIn()->file()) continue;
        std::vector<Ink> inks = inkPerCharacter(c.fontFile, c.size, c.text);
        // "Sample edition" has 14 characters and one space, so 13 entries remain. A text with more
        // spaces would need another count below.
        std::erase_if(inks, [](const Ink& ink) { return ink.left < 0; });
        ASSERT_EQ(inks.size(), c.text.size() - 1) << c.name << ": every letter drawn";
        for (std::size_t i = 1; i < inks.size(); ++i) {
            // The right end is exclusive, so equal values mean neighbouring columns and not a
            // shared one.
            EXPECT_LE(inks[i - 1].right, inks[i].left) << c.name << " letter " << i;
        }
    }
}

TEST_F(UiTest, TextIsLaidOutTheSameWithAndWithoutAWindow) {
    // Each label measures with a font of its own, first used before or after the window opens.
    auto* before = add<Text>("Before", {0, 100, 400, 60});
    auto* after = add<Text>("After", {0, -100, 400, 60});
    for (Text* label : {before, after}) {
        // Both labels get the same size and text, mixing Latin, Chinese and a kerned pair, so they
        // can differ only in position and in when their font was first used.
        label->setFontSize(20);
        label->setText("Sample edition \u4e2d\u6587 AV To");
    }
    canvas->placeRoot();
    // Every call makes a new Font from the same file, so no measurement can pass from one label to
    // the other.
    const auto font = [] {
        return std::make_shared<const Font>("built-in", Font::builtIn()->file());
    };
    before->setFont(font());
    // This frame makes the first label measure its text while no window exists. Without it both
    // fonts would be used first after the window opens, and the test would compare nothing.
    frame();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = SdlBackend::window("test", 800, 600);
    ASSERT_TRUE(backend);
    RenderSystem::setBackend(backend);
    after->setFont(font());
    frame();
    // These point into the record of the last frame and are valid only until another frame runs.
    const DrawCommand* texts[2] = {};
    for (const DrawCommand& command : drawn().passes.at(0).commands) {
        if (command.object == "Before") texts[0] = &command;
        if (command.object == "After") texts[1] = &command;
    }
    ASSERT_TRUE(texts[0] && texts[1]);
    ASSERT_EQ(texts[0]->positions.size(), texts[1]->positions.size());
    for (std::size_t i = 0; i < texts[0]->positions.size(); ++i) {
        // Compared exactly, without a tolerance: the same font, size and text must give the same
        // numbers in both situations.
        EXPECT_EQ(texts[0]->positions[i].x, texts[1]->positions[i].x) << i;
        // The labels' centres stand at y = 100 and y = -100, so every vertex of the second lies
        // 200 lower.
        EXPECT_EQ(texts[0]->positions[i].y - 200, texts[1]->positions[i].y) << i;
    }
    RenderSystem::setBackend(nullptr);
}
