/*
 * Moves a body sideways and watches how the tip of its tail bone follows. The fixture builds body,
 * tail and tip as a parent chain with the spring on the tail, and the checks read the tip's world
 * position. Most tests let engine frames drive the spring; the stiffness test steps it by hand to
 * control the time step. Two further tests cover a childless bone and adding components by name.
 */
#include "engine/motion/Animator.h"
#include "engine/motion/SpringBone.h"
#include "support/EngineTestFixture.h"

using engine::SpringBone;
using engine::Vector3;

namespace {

// A body with a tail bone pointing down -y and a tip one unit below it.
class SpringBoneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        body = engine::GameObject::create("body")->transform();
        auto* bone = engine::GameObject::create("tail")->transform();
        bone->setParent(body);
        auto* tipObject = engine::GameObject::create("tip")->transform();
        tipObject->setParent(bone);
        tipObject->setLocalPosition({0, -1, 0});
        spring = bone->gameObject()->addComponent<SpringBone>();
        // One frame passes with the body at the origin, so a later move displaces a bone that is
        // already running in its rest pose.
        frame();
    }
    Vector3 tipPosition() const { return spring->transform()->child(0)->position(); }

    engine::Transform* body = nullptr;
    SpringBone* spring = nullptr;
};

}  // namespace

TEST_F(SpringBoneTest, TrailsBehindAMoveAndSettlesBack) {
    body->setPosition({1, 0, 0});
    frame();
    // The tip lags: still left of where the pose puts it, and the bone keeps its length.
    EXPECT_LT(tipPosition().x, 1 - 0.05f);
    EXPECT_NEAR(Vector3::distance(tipPosition(), body->position()), 1, 1e-3f);
    frames(90);
    EXPECT_TRUE(Vector3::approximately(tipPosition(), {1, -1, 0}, 1e-3f));
}

TEST_F(SpringBoneTest, PausedGameFreezesAndDisablingRestoresThePose) {
    body->setPosition({1, 0, 0});
    frame();
    Vector3 swung = tipPosition();
    engine::Time::setTimeScale(0);
    frames(10);
    // Exact equality is meant: with time scale 0 the swing must not drift at all over ten frames.
    EXPECT_EQ(tipPosition(), swung);
    // The pose comes back although time is stopped, so the restore cannot depend on a later spring
    // step. The tip hangs straight below the body again.
    spring->setEnabled(false);
    EXPECT_TRUE(engine::Quaternion::approximately(spring->transform()->localRotation(), {}));
    EXPECT_TRUE(Vector3::approximately(tipPosition(), {1, -1, 0}));
}

TEST_F(SpringBoneTest, StiffnessAndDampingShapeTheSwing) {
    struct Case {
        float stiffness, damping;
    };
    float overshoot[2] = {0, 0};
    const Case cases[] = {{200, 2}, {200, 40}};
    for (int i = 0; i < 2; ++i) {
        body->setPosition({0, 0, 0});
        // Switching off and on with the body at the origin puts the bone back in its pose, so the
        // second case does not inherit the first one's swing.
        spring->setEnabled(false);
        spring->setEnabled(true);
        spring->setStiffness(cases[i].stiffness);
        spring->setDamping(cases[i].damping);
        body->setPosition({1, 0, 0});
        for (int f = 0; f < 60; ++f) {
            // Called directly rather than through frame(), so each case gets exactly 60 steps of
            // 1/60 s, one second in all.
            spring->advance(1.0f / 60);
            // The pose puts the tip at x = 1, so this is the distance past it; lagging gives
            // negative values, which the initial 0 discards.
            overshoot[i] = std::max(overshoot[i], tipPosition().x - 1);
        }
    }
    EXPECT_GT(overshoot[0], 0.1f);   // light damping swings past the pose
    EXPECT_LT(overshoot[1], 0.01f);  // heavy damping creeps in
}

// With no child there is no tip to swing towards, so moving the object must leave its rotation at
// identity.
TEST_F(SpringBoneTest, ABoneWithoutChildrenDoesNothing) {
    auto* lone = engine::GameObject::create("lone")->addComponent<SpringBone>();
    frame();
    lone->transform()->setPosition({3, 0, 0});
    frames(3);
    EXPECT_TRUE(engine::Quaternion::approximately(lone->transform()->rotation(), {}));
}

TEST_F(SpringBoneTest, AnimatorsAndSpringBonesAreAddedByClassName) {
    auto* object = engine::GameObject::create("rig");
    EXPECT_NE(object->addComponent("Animator"), nullptr);
    EXPECT_NE(object->addComponent("SpringBone"), nullptr);
    EXPECT_NE(object->getComponent<engine::Animator>(), nullptr);
    EXPECT_NE(object->getComponent<SpringBone>(), nullptr);
}
