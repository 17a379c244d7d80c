/*
 * Checks capsule and mesh colliders, the character controller and rigid bodies against distances
 * and speeds worked out by hand. shape() puts one component on a new object and wall() adds a
 * sized box on top of that, so a test lists its scene in a few lines. Capsules are asked directly
 * through their own raycast(), meshes through Physics. The controller and body tests run as one
 * sequence in which later steps start from the position, speed or mass left by earlier ones, so
 * their order matters.
 */
#include <cmath>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTestFixture.h"

using engine::Physics;
using engine::Ray;
using engine::Vector3;

namespace {

class ShapeCollidersTest : public EngineTest {
  protected:
    // T can be a component that is not a collider in the narrow sense, such as
    // CharacterController; addComponent<T>() is all it needs.
    template <typename T>
    T* shape(const char* name, Vector3 position) {
        auto* object = engine::GameObject::create(name);
        object->transform()->setPosition(position);
        return object->addComponent<T>();
    }
    engine::BoxCollider* wall(const char* name, Vector3 position, Vector3 size) {
        auto* box = shape<engine::BoxCollider>(name, position);
        box->setSize(size);
        return box;
    }
};

}  // namespace

TEST_F(ShapeCollidersTest, RaysMeetCapsulesOnTheirSidesAndCaps) {
    auto* capsule = shape<engine::CapsuleCollider>("capsule", {0, 0, 0});
    capsule->setRadius(0.5f);
    // The height includes both caps: half of 3 less the radius 0.5 leaves 1 on each side of the
    // centre, and the tips lie at y = 1.5 and -1.5.
    capsule->setHeight(3);  // the segment runs from y -1 to 1
    struct Case {
        const char* what;
        Ray ray;
        float distance;  // below 0: no hit
        Vector3 normal;
    };
    // The side ray travels from x = -5 to the surface at -0.5, hence 4.5. The cap rays go from 5
    // to 1.5, hence 3.5.
    const Case cases[] = {
        {"side", {{-5, 0.5f, 0}, {1, 0, 0}}, 4.5f, {-1, 0, 0}},
        {"top cap", {{0, 5, 0}, {0, -1, 0}}, 3.5f, {0, 1, 0}},
        {"bottom cap", {{0, -5, 0}, {0, 1, 0}}, 3.5f, {0, -1, 0}},
        {"past the top", {{-5, 2.1f, 0}, {1, 0, 0}}, -1, {}},
        {"from inside", {{0, 0, 0}, {1, 0, 0}}, -1, {}},
    };
    for (const Case& c : cases) {
        auto hit = capsule->raycast(c.ray, 100);
        if (c.distance < 0) {
            EXPECT_FALSE(hit) << c.what;
            // A miss has no hit to read, so the remaining checks are skipped for it.
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4) << c.what;
        EXPECT_TRUE(Vector3::approximately(hit->normal, c.normal)) << c.what;
        EXPECT_EQ(hit->collider, capsule) << c.what;
    }
    capsule->setDirection(0);  // lying along x now: the side ray meets its cap
    EXPECT_NEAR(capsule->raycast({{-5, 0, 0}, {1, 0, 0}}, 100)->distance, 3.5f, 1e-4);
    // 3 names no axis: the call is refused with a log message and the earlier direction stays.
    capsule->setDirection(3);
    EXPECT_EQ(capsule->direction(), 0);
    EXPECT_TRUE(logged("capsule axis"));
}

TEST_F(ShapeCollidersTest, MeshCollidersHitTheirNearestTriangleFromEitherSide) {
    auto* mesh = shape<engine::MeshCollider>("floor", {0, 1, 0});
    // Two triangles making a 2 x 2 square in the local xz plane.
    ASSERT_TRUE(
        mesh->setTriangles({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3}));
    EXPECT_FALSE(mesh->setTriangles({{0, 0, 0}}, {0, 1, 2})) << "index past the vertices";
    EXPECT_FALSE(mesh->setTriangles({{0, 0, 0}}, {0, 0})) << "not whole triangles";
    // The two refused calls must leave the earlier triangles in place.
    EXPECT_EQ(mesh->triangleCount(), 2u);

    auto down = Physics::raycast({{0.5f, 5, -0.5f}, {0, -1, 0}});
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->distance, 4, 1e-4);
    EXPECT_TRUE(Vector3::approximately(down->normal, {0, 1, 0}));
    // The downward ray crosses the first triangle and this one the second, from below. The normal
    // turns to face the ray's origin, whatever the winding.
    auto up = Physics::raycast({{-0.5f, -3, 0.5f}, {0, 1, 0}});
    ASSERT_TRUE(up);
    EXPECT_TRUE(Vector3::approximately(up->normal, {0, -1, 0}));
    EXPECT_FALSE(Physics::raycast({{1.5f, 5, 0}, {0, -1, 0}})) << "beside the square";
    mesh->transform()->setLocalScale({2, 1, 2});
    EXPECT_TRUE(Physics::raycast({{1.5f, 5, 0}, {0, -1, 0}})) << "the square grew with its object";
}

TEST_F(ShapeCollidersTest, ACharacterControllerStopsAtWallsAndStandsOnTheGround) {
    wall("ground", {0, -0.5f, 0}, {20, 1, 20});                              // top face at y 0
    wall("wall", {3, 1, 0}, {1, 4, 4});                                      // near face at x 2.5
    auto* walker = shape<engine::CharacterController>("walker", {0, 1, 0});  // feet at y 0
    // Without a skin the controller comes to rest exactly at the contact, which lets the positions
    // below be compared with plain sums.
    walker->setSkinWidth(0);

    EXPECT_EQ(walker->move({1, 0, 0}), 0) << "free way";
    EXPECT_NEAR(walker->transform()->position().x, 1, 1e-4);
    // From x = 1 the way is free until the wall face at 2.5 less the radius 0.5, so 4 of the 5
    // units are lost.
    int flags = walker->move({5, 0, 0});
    EXPECT_EQ(flags, static_cast<int>(engine::CollisionFlags::Sides));
    EXPECT_NEAR(walker->transform()->position().x, 2, 1e-4) << "its radius against the wall";
    flags = walker->move({0, -3, 0});
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_EQ(flags, static_cast<int>(engine::CollisionFlags::Below));
    EXPECT_NEAR(walker->transform()->position().y, 1, 1e-4) << "it stays on the ground";

    walker->transform()->setPosition({-5, 3, 0});  // 2 above the ground, falling
    int steps = 0;
    bool grounded = false;
    for (; steps < 100 && !grounded; ++steps) {
        // simpleMove() takes a speed and works with the frame's time, so a frame has to pass
        // before each call. The limit of 100 keeps a controller that never lands from looping
        // forever.
        frame(0.1);
        grounded = walker->simpleMove({1, 0, 0});
    }
    EXPECT_TRUE(grounded) << "it lands";
    EXPECT_GT(steps, 3) << "falling takes a while";
    EXPECT_NEAR(walker->transform()->position().y, 1, 1e-3);
    EXPECT_GT(walker->transform()->position().x, -5);
    frame(0.1);
    EXPECT_TRUE(walker->simpleMove({1, 0, 0})) << "and stays grounded as it walks";
    EXPECT_NEAR(walker->velocity().x, 1, 1e-3);
}

TEST_F(ShapeCollidersTest, RigidBodiesFallUnderGravityAndDragUnlessKinematicOrAsleep) {
    auto* body = engine::GameObject::create("body")->addComponent<engine::Rigidbody>();
    frame(0.1);  // five fixed steps of 0.02 s
    EXPECT_NEAR(body->velocity().y, -9.81f * 0.1f, 1e-3);
    EXPECT_LT(body->position().y, 0);

    // Speed and position go back to zero so that the exact comparisons below show whether the body
    // moved at all.
    body->setVelocity({});
    body->movePosition({0, 0, 0});
    body->setKinematic(true);
    frame(0.1);
    EXPECT_EQ(body->position(), Vector3(0, 0, 0)) << "kinematic";
    body->setKinematic(false);
    body->sleep();
    frame(0.1);
    EXPECT_EQ(body->position(), Vector3(0, 0, 0)) << "asleep";
    // Without gravity the pushed force is the only thing that changes the speed: 4 / 2 = 2
    // units/s², times 0.5 s gives 1.
    body->setUseGravity(false);
    body->setMass(2);
    body->addForce({4, 0, 0});  // 2 units/s² for one step
    EXPECT_FALSE(body->isSleeping()) << "a force wakes it";
    body->step(0.5f);
    EXPECT_NEAR(body->velocity().x, 1, 1e-4);
    body->step(0.5f);
    EXPECT_NEAR(body->velocity().x, 1, 1e-4) << "the force acted for one step only";
    body->setDrag(2);
    body->step(0.5f);
    // Drag divides the speed by 1 + drag * time: 1 / (1 + 2 * 0.5) = 0.5. Multiplying by 1 - drag
    // * time would have stopped the body.
    EXPECT_NEAR(body->velocity().x, 0.5f, 1e-4);
    // A mass of 0 is refused and logged, and the body keeps 2.
    body->setMass(0);
    EXPECT_FLOAT_EQ(body->mass(), 2);
    EXPECT_TRUE(logged("mass"));
}
