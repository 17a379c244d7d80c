/*
 * Checks what the renderer records, using scenes of cameras, sprites, primitives and picture
 * effects. Most tests follow one path: build the scene, call frame(), then read drawn(), which
 * holds the passes of the latest frame, one per camera, with the draw commands in each. Since the
 * next frame replaces that record, expectations have to be read between frames. The projection,
 * material and mesh tests need no frame and ask the objects directly.
 */
#include <cmath>

#include "engine/assets/SpriteAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitive.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

// Compares component by component with a tolerance of 0.001, because projecting and unprojecting
// in floats does not return exact values. The text names the failing case, which a shared helper
// would otherwise hide.
void expectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

}  // namespace

// Projects a point to the screen and back, which must end where it began. The screen point's z
// carries the depth, so the way back finds the point itself and not merely its direction.
TEST_F(RenderTest, CameraProjectsBothWaysForEveryKindOfCamera) {
    struct Case {
        const char* name;
        bool orthographic;
        Vector3 euler;
        Rect viewport;
        Vector3 world;
    };
    // The tilted cases catch a projection that ignores the camera's rotation. The last one also
    // draws into the right half of the screen (x from 0.5, width 0.5), so the viewport's offset
    // has to be applied in one direction and removed in the other.
    const Case cases[] = {
        {"ortho straight", true, {0, 0, 0}, {0, 0, 1, 1}, {2, 1, 5}},
        {"ortho tilted", true, {45, 0, 0}, {0, 0, 1, 1}, {1, -2, 3}},
        {"perspective", false, {0, 0, 0}, {0, 0, 1, 1}, {1, 2, 10}},
        {"perspective half viewport", false, {10, 20, 0}, {0.5f, 0, 0.5f, 1}, {-1, 0.5f, 7}},
    };
    for (const auto& c : cases) {
        Camera* camera = makeCamera(c.name, c.orthographic);
        camera->transform()->setEulerAngles(c.euler);
        camera->setRect(c.viewport);
        Vector3 screen = camera->worldToScreenPoint(c.world);
        expectNear(camera->screenToWorldPoint(screen), c.world, c.name);
        // The ray through the point's screen position passes through the point.
        Ray ray = camera->screenPointToRay(screen);
        Vector3 toPoint = c.world - ray.origin;
        // Going that distance along the ray reaches the point only if the ray aims at it and
        // measures in world units.
        expectNear(ray.point(toPoint.magnitude()), c.world, std::string(c.name) + " ray");
        // Destroyed at once, so that the cameras of finished cases do not pile up in the scene.
        Object::destroyImmediate(camera->gameObject());
    }
}

TEST_F(RenderTest, OrthographicCameraMapsItsViewOntoTheScreen) {
    Camera* camera = makeCamera("Main");
    camera->setOrthographicSize(3);
    // 800x600: half height 3 units is 300 pixels.
    expectNear(camera->worldToScreenPoint({0, 0, 0}), {400, 300, 10}, "centre");
    // At 100 pixels per unit, x = 4 gives 400 + 400 = 800 and y = 3 gives 300 + 300 = 600. The
    // third number is depth: both points lie at world z 0, so both give 10.
    expectNear(camera->worldToScreenPoint({4, 3, 0}), {800, 600, 10}, "top right");
    EXPECT_NEAR(camera->aspect(), 800.0f / 600.0f, 1e-5f);
}

// The UI camera is created first but has the greater depth, so neither the tag lookup nor the
// drawing order can pass by following creation order.
TEST_F(RenderTest, MainCameraIsTheFirstTaggedOneAndCamerasDrawInDepthOrder) {
    Camera* ui = makeCamera("UICamera");
    ui->setDepth(5);
    Camera* main = makeCamera("Main");
    main->gameObject()->setTag("MainCamera");
    main->setDepth(-1);
    EXPECT_EQ(Camera::main(), main);
    frame();
    ASSERT_EQ(drawn().passes.size(), 2u);
    EXPECT_EQ(drawn().passes[0].camera, "Main");
    EXPECT_EQ(drawn().passes[1].camera, "UICamera");
    // Disabling hides the camera from the lookup although its tag stays, and the untagged UI
    // camera does not take its place. Callers must therefore expect null.
    main->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, RecorderKeepsSortingOrderThenBackToFrontWithMaterialsAndColours) {
    Camera* camera = makeCamera("Main");
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::clear());
    camera->setOrthographicSize(3);
    auto shared = Material::fromShader("Sprites/Default");
    ASSERT_TRUE(shared);
    // All sprites share one material and differ in depth, order and colour, so the red found in a
    // command below has to come from the renderer and not from the material.
    auto sprite = [&](const char* name, float z, int order, Color color) {
        auto* object = GameObject::create(name);
        object->transform()->setPosition({0, 0, z});
        auto* r = object->addComponent<SpriteRenderer>();
        r->setSprite(Sprite{.name = "dot",
                            .width = 4,
                            .height = 4,
                            .texture = filledTexture("atlas", 4, 4, {255, 255, 255, 255})});
        r->setSharedMaterial(shared);
        r->setSortingOrder(order);
        r->setColor(color);
        return r;
    };
    // Sorting order decides first: "top" is the farthest at z = 9 but has order 2, so it comes
    // last. Within order 0 the greater z goes first, which puts "far" (5) before "near" (1), the
    // reverse of their creation.
    sprite("near", 1, 0, {1, 0, 0, 1});
    sprite("far", 5, 0, {0, 1, 0, 1});
    sprite("top", 9, 2, {0, 0, 1, 1});
    auto* hidden = sprite("hidden", 2, 0, Color::white());
    // Layer 3 is bit 3 of the culling mask. Clearing that bit drops this sprite, which leaves
    // three commands for four sprites.
    hidden->gameObject()->setLayer(3);
    camera->setCullingMask(Camera::kEverything & ~(1 << 3));
    frame();
    const CameraPass& pass = drawn().passes.at(0);
    EXPECT_EQ(pass.background, Color::clear());
    ASSERT_EQ(pass.commands.size(), 3u);
    EXPECT_EQ(pass.commands[0].object, "far");
    EXPECT_EQ(pass.commands[1].object, "near");
    EXPECT_EQ(pass.commands[2].object, "top");
    EXPECT_EQ(pass.commands[1].shader, "Sprites/Default");
    EXPECT_EQ(pass.commands[1].color, (Color{1, 0, 0, 1}));
    // A 4-pixel sprite at 100 pixels per unit is 0.04 units: 4 pixels at orthographic size 3.
    EXPECT_NEAR(pass.commands[1].positions[1].x - pass.commands[1].positions[0].x, 4, 1e-3);
}

TEST_F(RenderTest, AtlasSpriteDrawsItsRectangleAtItsPixelsPerUnit) {
    makeCamera("Main")->setOrthographicSize(3);  // 100 screen pixels per unit
    // The gem covers x 16 to 48 of 64 and y 8 to 24 of 32. That makes u run from 0.25 to 0.75, and
    // v, counted from the bottom, from 1 - 8/32 = 0.75 at its top to 1 - 24/32 = 0.25.
    auto sprites = JsonReader::parse(R"([{"name":"gem","x":16,"y":8,"width":32,"height":16}])");
    auto atlas = SpriteAtlas::fromJson(
        "icons", filledTexture("icons", 64, 32, {255, 255, 255, 255}), *sprites);
    ASSERT_TRUE(atlas && atlas->find("gem"));
    // A copy, so the loop can change its pixels per unit without touching the atlas's entry.
    Sprite gem = *atlas->find("gem");
    auto* renderer = GameObject::create("Gem")->addComponent<SpriteRenderer>();
    renderer->setSharedMaterial(Material::fromShader("Sprites/Default"));
    // 32 pixels at 100 per unit are 0.32 units, or 32 screen pixels. At 50 per unit they are 0.64
    // units, or 64 screen pixels.
    const std::pair<float, float> cases[] = {{100, 32}, {50, 64}};
    for (auto [pixelsPerUnit, screenWidth] : cases) {
        gem.pixelsPerUnit = pixelsPerUnit;
        renderer->setSprite(gem);
        frame();
        const DrawCommand& command = drawn().passes.at(0).commands.at(0);
        EXPECT_EQ(command.texture, atlas->texture());
        EXPECT_NEAR(command.positions[1].x - command.positions[0].x, screenWidth, 1e-3)
            << pixelsPerUnit;
        // Corner 0 is the top left, 1 lies to its right, 2 is the bottom right and 3 lies below 0.
        // Screen y grows upwards, so 0 minus 3 is the height, half the width for a 32x16 sprite.
        EXPECT_NEAR(command.positions[0].y - command.positions[3].y, screenWidth / 2, 1e-3)
            << pixelsPerUnit;
        // Atlas rows count from the top, texture coordinates from the bottom.
        EXPECT_EQ(command.uvs[0], (Vector2{0.25f, 0.75f}));
        EXPECT_EQ(command.uvs[2], (Vector2{0.75f, 0.25f}));
    }
}

TEST_F(RenderTest, OwnMaterialCopiesLeaveTheSharedOneAlone) {
    auto shared = Material::fromShader("Unlit/Texture");
    shared->setColor("_TintColor", {1, 0, 0, 1});
    GameObject* a = Primitive::create(PrimitiveType::Quad, "a");
    GameObject* b = Primitive::create(PrimitiveType::Quad, "b");
    a->getComponent<MeshRenderer>()->setSharedMaterial(shared);
    b->getComponent<MeshRenderer>()->setSharedMaterial(shared);
    // Asking for material() gives this renderer a copy of its own, which later calls return again.
    // Reading through sharedMaterial() makes no copy, so the other renderer still holds the shared
    // object.
    Material* own = a->getComponent<MeshRenderer>()->material();
    own->setColor("_TintColor", {0, 1, 0, 1});
    own->setMainTextureOffset({0.5f, 0.25f});
    EXPECT_EQ(shared->getColor("_TintColor"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b->getComponent<MeshRenderer>()->sharedMaterial(), shared);
    EXPECT_EQ(a->getComponent<MeshRenderer>()->material(), own);
    EXPECT_EQ(own->tint(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(own->mainTextureOffset(), (Vector2{0.5f, 0.25f}));
    EXPECT_EQ(shared->mainTextureOffset(), Vector2::zero());
    // An unknown shader yields an empty material and a log entry, so the result has to be tested
    // before use.
    EXPECT_FALSE(Material::fromShader("Custom/nothing"));
    EXPECT_TRUE(logged("shader not found: Custom/nothing"));
}

TEST_F(RenderTest, ReplacementShaderDrawsOnlyTaggedShadersAndPostRenderSeesThePass) {
    // The replacement has no tags itself, yet the quad is still drawn with it. What decides is
    // whether the object's own shader carries the named tag, here "RenderType".
    Shader::add(
        std::make_shared<Shader>("Custom/ShadowReplace", std::map<std::string, std::string>{}));
    Shader::add(std::make_shared<Shader>("Custom/untagged", std::map<std::string, std::string>{}));
    Camera* camera = makeCamera("ShadowCamera");
    camera->setReplacementShader(Shader::find("Custom/ShadowReplace"), "RenderType");
    std::size_t seen = 0;
    // The callback runs after the objects have been filtered, so it counts one command and not
    // two. It writes to a local by reference, so frames may run only while that local exists.
    camera->setPostRender([&](Camera&, CameraPass& pass) { seen = pass.commands.size(); });
    Primitive::create(PrimitiveType::Quad, "tagged");
    GameObject* plain = Primitive::create(PrimitiveType::Sphere, "untagged");
    plain->getComponent<MeshRenderer>()->setSharedMaterial(Material::fromShader("Custom/untagged"));
    frame();
    const CameraPass& pass = drawn().passes.at(0);
    ASSERT_EQ(pass.commands.size(), 1u);
    EXPECT_EQ(pass.commands[0].object, "tagged");
    EXPECT_EQ(pass.commands[0].shader, "Custom/ShadowReplace");
    EXPECT_EQ(seen, 1u);
}

TEST_F(RenderTest, HeadlessCamerasFillTheirTargetsAndHandTheirPicturesToTheirEffects) {
    Application::setScreenSize(8, 6);
    Camera* screen = makeCamera("Screen");
    screen->setBackgroundColor({0, 0, 1, 1});
    auto* invert = screen->gameObject()->addComponent<PictureEffect>();
    invert->change = [](Color32 c) {
        return Color32{static_cast<std::uint8_t>(255 - c.r), c.g,
                       static_cast<std::uint8_t>(255 - c.b), c.a};
    };
    // This second effect has no change function; it is there to show what the first one hands on.
    auto* noted = screen->gameObject()->addComponent<PictureEffect>();

    Camera* shadow = makeCamera("Shadow");
    shadow->setBackgroundColor({1, 0, 0, 1});
    auto target = std::make_shared<RenderTexture>(4, 2, 16);
    shadow->setTargetTexture(target);
    auto* tint = shadow->gameObject()->addComponent<PictureEffect>();
    tint->change = [](Color32 c) { return Color32{c.r, 128, c.b, c.a}; };
    // The size follows the target as soon as it is set, before any frame has run.
    EXPECT_EQ(shadow->pixelRect().width, 4) << "a target's camera measures the target";

    frame();
    const CameraPass* pass = drawn().pass("Shadow");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->target, target);
    ASSERT_EQ(pass->effects.size(), 1u);
    EXPECT_EQ(tint->seenWidth, 4);
    EXPECT_EQ(tint->seenCorner, (Color32{255, 0, 0, 255}));
    // The effect saw plain red and raised green to 128. Pixel (3, 1) is the far corner of the 4x2
    // target, so the result must reach its whole area.
    EXPECT_EQ(target->getPixel(3, 1), (Color32{255, 128, 0, 255}));
    // Effects of one camera run in order, each on the one before; the picture is the screen's.
    EXPECT_EQ(invert->runs, 1);
    EXPECT_EQ(noted->seenWidth, 8);
    EXPECT_EQ(noted->seenHeight, 6);
    EXPECT_EQ(noted->seenCorner, (Color32{255, 0, 0, 255}));

    // A disabled effect is left out; a camera that clears only depth starts from its target.
    invert->setEnabled(false);
    shadow->setClearFlags(CameraClearFlags::Depth);
    // The first frame left green at 128. With the colour not cleared, the next frame starts from
    // that picture and adding 1 gives 129; a cleared target would give 1.
    tint->change = [](Color32 c) {
        return Color32{c.r, static_cast<std::uint8_t>(c.g + 1), c.b, c.a};
    };
    frame();
    // Without the inversion the remaining effect receives the blue background unchanged.
    EXPECT_EQ(noted->seenCorner, (Color32{0, 0, 255, 255}));
    EXPECT_EQ(target->getPixel(0, 0), (Color32{255, 129, 0, 255}));
    EXPECT_EQ(invert->runs, 1);
}

TEST_F(RenderTest, MeshTrianglesAreCheckedAndPrimitivesAskForColliders) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices allow indices 0 to 2, so 3 is one past the end, and two indices do not make a
    // triangle. A refused list leaves the earlier triangles in place.
    EXPECT_TRUE(mesh.setTriangles({0, 1, 2}));
    EXPECT_FALSE(mesh.setTriangles({0, 1, 3}));
    EXPECT_FALSE(mesh.setTriangles({0, 1}));
    EXPECT_EQ(mesh.triangles().size(), 3u);
    std::vector<std::string> asked;
    // The hook receives the object with its name already set, so it can decide by name.
    ColliderHooks::setAddCollider(
        [&](GameObject& object, PrimitiveType) { asked.push_back(object.name()); });
    Primitive::create(PrimitiveType::Quad, "s1001_3_7");
    EXPECT_EQ(asked, std::vector<std::string>{"s1001_3_7"});
}

TEST_F(RenderTest, DebugLinesOfAFrameAreRecordedThenCleared) {
    makeCamera("Main");
    // A line lasts for one frame. Code that wants it to stay has to draw it again every frame.
    DebugDraw::line(0, 0, 0, 1, 1, 1);
    frame();
    EXPECT_EQ(drawn().debugLines.size(), 1u);
    frame();
    EXPECT_TRUE(drawn().debugLines.empty());
}
