/*
 * Builds small scenes of box and sphere colliders and checks which one a ray picks, at what
 * distance and with what normal. Many checks start from a pixel: rayAt() turns it into a camera
 * ray, and nameAt() casts that ray and hands back the name of the hit object, or an empty string
 * for a miss. Others cast hand-built rays or go through ColliderHooks. The fixture's screen size
 * and camera settings fix the scale between pixels and units, so the expected results of the pixel
 * tests depend on them.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ColliderHooks.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitive.h"
#include "support/EngineTestFixture.h"

using engine::BoxCollider;
using engine::Physics;
using engine::Ray;
using engine::Vector2;
using engine::Vector3;

namespace {

// An orthographic camera at z = -100 looking along +z over an 800 x 600 screen: one pixel is
// 0.01 units and the screen centre looks at (0, 0).
class PhysicsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::setScreenSize(800, 600);
        auto* object = engine::GameObject::create("camera");
        object->transform()->setPosition({0, 0, -100});
        camera = object->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        // The size is half the visible height: 600 pixels cover 6 units and 800 pixels cover 8.
        // Changing this or the screen size shifts what the pixels in the tests look at.
        camera->setOrthographicSize(3);
    }
    BoxCollider* box(const char* name, Vector3 position, Vector3 size, int layer = 0) {
        auto* object = engine::GameObject::create(name);
        object->transform()->setPosition(position);
        object->setLayer(layer);
        auto* collider = object->addComponent<BoxCollider>();
        collider->setSize(size);
        return collider;
    }
    Ray rayAt(Vector2 screen) const { return camera->screenPointToRay({screen.x, screen.y, 0}); }
    // The defaults limit neither length nor layer, so a test narrows just the one it is about. An
    // object with an empty name would read like a miss, so scene objects need a name.
    std::string nameAt(Vector2 screen, float distance = Physics::kInfinity,
                       int mask = engine::LayerMask::kEverything) {
        auto hit = Physics::raycast(rayAt(screen), distance, mask);
        return hit ? hit->object->name() : "";
    }

    engine::Camera* camera = nullptr;
};

}  // namespace

TEST_F(PhysicsTest, ScreenPointsPickTheNearestBox) {
    box("ground", {0, 0, 0}, {8, 6, 0});  // a flat quad, like a click layer
    box("near", {1, 1, -5}, {1, 1, 1});
    box("far", {1, 1, -2}, {3, 3, 1});
    struct Case {
        Vector2 screen;
        const char* expected;
    };
    // A pixel maps to ((x - 400) / 100, (y - 300) / 100), so {620, 400} looks at (2.2, 1). There
    // "near", which ends at x = 1.5, is missed, while "far" reaches to 2.5.
    const Case cases[] = {
        {{500, 400}, "near"},    // (1, 1): both boxes, the nearer wins
        {{620, 400}, "far"},     // (2.2, 1): only the wide one
        {{100, 100}, "ground"},  // (-3, -2)
        {{-10, 150}, ""},        // (-4.1, -1.5): just off the quad's edge
        {{400, -5}, ""},         // (0, -3.05)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameAt(c.screen), c.expected) << c.screen.x << "," << c.screen.y;
    }
    auto hit = Physics::raycast(rayAt({500, 400}));
    ASSERT_TRUE(hit);
    EXPECT_TRUE(Vector3::approximately(hit->point, {1, 1, -5.5f}, 1e-3f));
    EXPECT_NEAR(hit->distance, 94.2f, 1e-3f);  // from the near plane, 0.3 in front
    EXPECT_TRUE(Vector3::approximately(hit->normal, {0, 0, -1}));
}

TEST_F(PhysicsTest, DistanceLayerMaskTriggersAndDisabledColliders) {
    auto* near = box("near", {0, 0, -5}, {1, 1, 1}, 8);
    box("far", {0, 0, 0}, {1, 1, 1});
    Vector2 centre{400, 300};
    EXPECT_EQ(nameAt(centre), "near");
    // The front face of "near" is at z = -5.5, which is 94.2 from the ray's start: 90 falls short
    // and 95 reaches it. "far" begins at 99.2, so neither limit lets it stand in.
    EXPECT_EQ(nameAt(centre, 90), "");
    EXPECT_EQ(nameAt(centre, 95), "near");
    // "near" is on layer 8 and "far" on the default layer 0, so this mask lets the ray pass
    // through the nearer box.
    EXPECT_EQ(nameAt(centre, Physics::kInfinity, engine::LayerMask::getMask({"Default"})), "far");

    near->setTrigger(true);
    auto ignoring = Physics::raycast(rayAt(centre), Physics::kInfinity,
                                     engine::LayerMask::kEverything, engine::QueryTriggers::Ignore);
    EXPECT_EQ(ignoring->object->name(), "far");

    near->setEnabled(false);
    EXPECT_EQ(nameAt(centre), "far");
    near->setEnabled(true);
    // The collider is enabled again first, so that it is the inactive object that keeps it out of
    // the query.
    near->gameObject()->setActive(false);
    EXPECT_EQ(nameAt(centre), "far");
    engine::Object::destroy(near->gameObject());
    frame();
    EXPECT_EQ(nameAt(centre), "far");
}

TEST_F(PhysicsTest, BoxesTurnAndScaleWithTheirObjects) {
    auto* collider = box("turned", {0, 0, 0}, {2, 1, 1});
    // The offset makes the box span x = 0..2 in local space. Turned and doubled it covers y = 0..4
    // and x = -1..1, so centre, size, rotation and scale must all be applied for the checks to
    // hold.
    collider->setCenter({1, 0, 0});
    auto* t = collider->transform();
    t->setLocalEulerAngles({0, 0, 90});  // the long side now points up y
    t->setLocalScale({2, 2, 2});
    EXPECT_EQ(nameAt({400, 300 + 350}), "turned");  // y = 3.5 lies within 0..4
    EXPECT_EQ(nameAt({400, 300 + 450}), "");
    EXPECT_EQ(nameAt({400 + 150, 400}), "");  // x = 1.5 beyond the half width of 1
}

TEST_F(PhysicsTest, SpheresAndRaysThatStartInside) {
    auto* object = engine::GameObject::create("ball");
    auto* sphere = object->addComponent<engine::SphereCollider>();
    sphere->setRadius(1);
    // A sphere stays round under uneven scale and takes the largest factor: radius 1 * 3 = 3. The
    // ray from z = 10 therefore meets it after 7, and x = 2.9 hits while 3.1 misses.
    object->transform()->setLocalScale({1, 3, 1});
    auto hit = Physics::raycast(Ray{{0, 0, 10}, {0, 0, -1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7, 1e-4f);
    EXPECT_EQ(hit->collider, sphere);
    EXPECT_TRUE(Physics::raycast(Ray{{2.9f, 0, 10}, {0, 0, -1}}));
    EXPECT_FALSE(Physics::raycast(Ray{{3.1f, 0, 10}, {0, 0, -1}}));
    EXPECT_FALSE(Physics::raycast(Ray{{0, 0, 0}, {0, 0, -1}}));  // from inside
    EXPECT_FALSE(Physics::raycast(Ray{{0, 0, 10}, {0, 0, 1}}));  // pointing away
    EXPECT_FALSE(Physics::raycast(Ray{{0, 0, 10}, {0, 0, 0}}));  // no direction

    box("cube", {0, 0, 0}, {1, 1, 1});
    // With the sphere out of the way the cube alone answers, and it too ignores a ray that starts
    // inside it.
    sphere->setEnabled(false);
    EXPECT_FALSE(Physics::raycast(Ray{{0, 0, 0}, {1, 0, 0}}));
}

TEST_F(PhysicsTest, CollidersAreAddedByClassNameWithTheirFields) {
    auto* object = engine::GameObject::create("pick");
    // Both the bare and the "engine." qualified class name must resolve to a component.
    for (const char* name : {"BoxCollider", "engine.SphereCollider"}) {
        EXPECT_NE(object->addComponent(name), nullptr) << name;
    }
    auto* collider = object->getComponent<BoxCollider>();
    collider->setSize({2, 2, 2});
    EXPECT_EQ(nameAt({400, 300}), "pick");
}

TEST_F(PhysicsTest, RenderingFindsCollidersThroughItsHooks) {
    auto* quad = engine::Primitive::create(engine::PrimitiveType::Quad, "quad");
    ASSERT_NE(quad->getComponent<BoxCollider>(), nullptr);
    auto* ball = engine::Primitive::create(engine::PrimitiveType::Sphere, "ball");
    ball->transform()->setPosition({3, 0, 0});
    EXPECT_NEAR(ball->getComponent<engine::SphereCollider>()->radius(), 0.5f, 1e-6f);
    // The hook must find the same colliders as Physics::raycast. The ball sits at x = 3, clear of
    // this ray along the z axis, so the quad is the one hit.
    auto hit = engine::ColliderHooks::raycast(Ray{{0, 0, -10}, {0, 0, 1}}, 100,
                                              engine::LayerMask::kEverything);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, quad);
    EXPECT_EQ(nameAt({700, 300}), "ball");
}
