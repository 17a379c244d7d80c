#include <cstdlib>
#include <memory>
#include <string>

#include "app/WholeRoadFixture.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "engine/ui/RawImage.h"
#include "support/RenderFixture.h"
#include "world/MapDraw.h"
#include "world/QOR_MapItem.h"

namespace {

using engine::Color32;

// The whole road drawn by the real main loop through the SDL2 offscreen backend; the picture
// of the running scene is written as a PNG and read back.
class WholeRoadFrameTest : public roadtest::WholeRoadFixture {
  protected:
    void SetUp() override {
        WholeRoadFixture::SetUp();
        engine::RenderSystem::attach();
        backend = engine::SdlBackend::offscreen(engine::Application::screenWidth(),
                                                engine::Application::screenHeight());
        engine::RenderSystem::setBackend(backend);
    }
    void TearDown() override {
        engine::RenderSystem::reset();
        backend.reset();
        WholeRoadFixture::TearDown();
    }

    static constexpr std::int64_t kNpc = 9101;

    // A monster of the scene standing in its body, or 0.
    std::int64_t shownMonster() const {
        for (const auto& monster : road.monsters)
            if (bodyShown(monster.id)) return monster.id;
        return 0;
    }
    static bool bodyShown(std::int64_t id) {
        auto thing = ThingUtil::instance().getThingById(id);
        return thing && thing->loadState == 2 && thing->avatar();
    }
    static engine::GameObject* hud(const std::string& path) {
        auto* view = engine::GameObject::find("MainView");
        engine::Transform* part = view ? view->transform()->find(path) : nullptr;
        return part ? part->gameObject() : nullptr;
    }
    // Every slice shown has its own picture.
    static bool slicesShown() {
        MapDraw* map = GlobalVar::map.get();
        if (!map || map->sliceCount() == 0) return false;
        for (const auto& [key, slice] : map->_bitmapDic) {
            engine::GameObject* quad = slice->go();
            if (quad && quad->activeSelf() && slice->loadState != 2) return false;
        }
        return true;
    }
    static bool hudShown() {
        auto* map = hud("MiniMap");
        auto* image = map ? map->getComponent<engine::RawImage>() : nullptr;
        return image && image->texture() && image->color().a == 1;
    }

    // Picture rows run from the top; screen points from the bottom.
    Color32 at(engine::Vector2 screen) const {
        return picture->getPixel(static_cast<int>(screen.x),
                                 picture->height() - 1 - static_cast<int>(screen.y));
    }
    // Where the camera shows the middle of an entity's figure, which stands 1.6 units tall on
    // its point (bodies turn their up towards the camera's, which is the world's -y).
    static engine::Vector2 bodyOnScreen(std::int64_t id) {
        engine::Vector3 feet =
            ThingUtil::instance().getThingById(id)->root->transform()->position();
        engine::Vector3 screen =
            engine::Camera::main()->worldToScreenPoint(feet + engine::Vector3{0, -0.6f, 0});
        return {screen.x, screen.y};
    }
    // A screen point given from the corner of the screen that the sign of each offset names
    // (negative: from the right or the top).
    static engine::Vector2 fromCorner(float x, float y) {
        const auto w = static_cast<float>(engine::Application::screenWidth());
        const auto h = static_cast<float>(engine::Application::screenHeight());
        return {x < 0 ? w + x : x, y < 0 ? h + y : y};
    }

    std::shared_ptr<engine::SdlBackend> backend;
    std::shared_ptr<engine::Texture> picture;
};

bool same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Within the rounding of the software renderer's colour interpolation.
bool near(Color32 a, Color32 b) {
    auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

std::string text(Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// The sample package's colours: its slice chequer, its figures and its main view.
constexpr Color32 kDarkSlice{48, 96, 40, 255};
constexpr Color32 kLightSlice{72, 140, 60, 255};
constexpr Color32 kMiniMap{60, 120, 60, 255};
constexpr Color32 kHero{46, 92, 235, 255};
constexpr Color32 kBoar{219, 41, 41, 255};
constexpr Color32 kElder{158, 77, 199, 255};
constexpr Color32 kHp{219, 31, 31, 255};
constexpr Color32 kAttack{242, 184, 46, 255};

TEST_F(WholeRoadFrameTest, ThePictureOfTheRunningSceneShowsTheMapItsFiguresAndTheMainView) {
    ASSERT_TRUE(backend);
    boot();
    ASSERT_TRUE(logIn());
    // The automatic battle is on: whichever monster still stands is pictured.
    std::int64_t monster = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            monster = shownMonster();
            return running() && monster && bodyShown(peers::RoadServer::kHeroId) &&
                   bodyShown(kNpc) && slicesShown() && hudShown();
        },
        40));
    // What the last frame settled is drawn by the next.
    frame();
    const auto png = temp / "running.png";
    ASSERT_TRUE(backend->savePng(png));
    auto bytes = engine::FileSystem::readAllBytes(png);
    ASSERT_TRUE(bytes);
    picture = engine::Texture::decode(*bytes, "running");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), engine::Application::screenWidth());

    // The map: both colours of the slices' chequer over most of the screen, not the mini map
    // that stands in for a slice until its picture arrives.
    int dark = 0, light = 0, points = 0;
    for (int y = 10; y < picture->height(); y += 40) {
        for (int x = 10; x < picture->width(); x += 40, ++points) {
            dark += same(picture->getPixel(x, y), kDarkSlice);
            light += same(picture->getPixel(x, y), kLightSlice);
        }
    }
    EXPECT_GT(dark, points / 4) << dark << " of " << points;
    EXPECT_GT(light, points / 4) << light << " of " << points;

    // The hero's, the monster's and the NPC's figures where the camera shows their entities.
    const Color32 hero = at(bodyOnScreen(peers::RoadServer::kHeroId));
    EXPECT_TRUE(near(hero, kHero)) << text(hero);
    ASSERT_NE(ThingUtil::instance().getThingById(monster), nullptr);
    const Color32 boar = at(bodyOnScreen(monster));
    EXPECT_TRUE(near(boar, kBoar)) << monster << " " << text(boar);
    const Color32 elder = at(bodyOnScreen(kNpc));
    EXPECT_TRUE(near(elder, kElder)) << text(elder);

    // The main view at the corners its template anchors it to: the hero's HP bar at the top
    // left, the scene's mini map at the top right and the attack button at the bottom right.
    struct Part {
        const char* name;
        engine::Vector2 centre;
        Color32 colour;
    };
    for (const Part& part : {Part{"HP bar", fromCorner(184, -38), kHp},
                             Part{"mini map", fromCorner(-124, -104), kMiniMap},
                             Part{"attack button", fromCorner(-87, 87), kAttack}}) {
        const Color32 shown = at(part.centre);
        EXPECT_TRUE(near(shown, part.colour)) << part.name << " " << text(shown);
    }
}

// The running scene's main camera drawn off-screen through a step that changes nothing shows
// the same picture as drawn straight onto the screen.
TEST_F(WholeRoadFrameTest, ThroughAnImageEffectTheMainCameraShowsTheSamePicture) {
    ASSERT_TRUE(backend);
    boot();
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runUntil([] { return running() && slicesShown() && hudShown(); }, 40));
    // A standing picture: the clock stops, so nothing moves between the two frames.
    for (int i = 0; i < 5; ++i) frame(0);
    const auto direct = backend->readPixels();
    auto* effect = engine::Camera::main()->gameObject()->addComponent<PictureEffect>();
    frame(0);
    ASSERT_EQ(effect->runs, 1);
    EXPECT_EQ(effect->seenWidth, engine::Application::screenWidth());
    const auto through = backend->readPixels();
    int different = 0;
    for (int y = 0; y < direct->height(); ++y)
        for (int x = 0; x < direct->width(); ++x)
            different += direct->getPixel(x, y) != through->getPixel(x, y);
    EXPECT_EQ(different, 0);
}

}  // namespace
