/*
 * Checks rotation arithmetic and then the transform hierarchy built on it: world and local
 * placement, parenting, sibling order and lookups by name or component. The quaternion tests need
 * no engine and use plain TEST, while the others create objects through the fixture. Angles are in
 * degrees, positive yaw turns forward (z) towards x, and vectors are compared approximately
 * because the results are rounded.
 */
#include "engine/core/Quaternion.h"
#include "engine/scene/Transform.h"
#include "support/EngineTestFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

class TransformTest : public EngineTest {
  protected:
    Transform* make(const char* name, Transform* parent = nullptr) {
        Transform* t = GameObject::create(name)->transform();
        // Attaches without keeping the world placement, so the new object starts at its parent's
        // origin with the parent's rotation and scale.
        if (parent) t->setParent(parent, false);
        return t;
    }
};

// Prints the text of the first expression on failure, since the approximate comparison itself
// yields just true or false.
#define EXPECT_VEC(a, b) EXPECT_TRUE(Vector3::approximately((a), (b))) << #a

TEST(QuaternionTest, EulerRoundTripsAndMatchesAxisRotations) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 rotated;
    };
    // Rows with a zero input test the Euler round trip alone, as a zero vector stays zero under
    // any rotation. Angles come back as given, 350 and not -10.
    for (Case c : {Case{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}}, Case{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                   Case{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}}, Case{{30, 45, 60}, {0, 0, 0}, {0, 0, 0}},
                   Case{{350, 10, 200}, {0, 0, 0}, {0, 0, 0}}}) {
        Quaternion q = Quaternion::euler(c.euler);
        EXPECT_VEC(q * c.input, c.rotated);
        EXPECT_VEC(q.eulerAngles(), c.euler);
        EXPECT_TRUE(Quaternion::approximately(Quaternion::euler(q.eulerAngles()), q));
    }
    // z first, then x, then y.
    Quaternion combined = Quaternion::euler(90, 90, 0);
    // The x turn takes forward to down, and the y turn leaves that alone. With y first, forward
    // would go to (1, 0, 0) and stay there.
    EXPECT_VEC(combined * Vector3(0, 0, 1), Vector3(0, -1, 0));
    // Up becomes forward by the x turn, then forward becomes (1, 0, 0) by the y turn.
    EXPECT_VEC(combined * Vector3(0, 1, 0), Vector3(1, 0, 0));
    // Straight down keeps its heading in y.
    EXPECT_VEC(Quaternion::euler(90, 30, 0).eulerAngles(), Vector3(90, 30, 0));
}

TEST(QuaternionTest, AngleAxisLookRotationAndNormalising) {
    EXPECT_TRUE(Quaternion::approximately(Quaternion::angleAxis(90, {0, 1, 0}),
                                          Quaternion::euler(0, 90, 0)));
    // An axis without length has no direction, so the result is no rotation; a zero look direction
    // and a zero quaternion are treated alike below.
    EXPECT_TRUE(
        Quaternion::approximately(Quaternion::angleAxis(90, {0, 0, 0}), Quaternion::identity()));
    Quaternion look = Quaternion::lookRotation({1, 0, 1});
    EXPECT_VEC(look * Vector3::forward(), Vector3(1, 0, 1).normalized());
    EXPECT_VEC(look * Vector3::up(), Vector3::up());
    // Looking straight up is parallel to the default up vector, so the sideways axis cannot come
    // from their cross product; the view direction must still be right.
    EXPECT_VEC(Quaternion::lookRotation({0, 1, 0}) * Vector3::forward(), Vector3::up());
    EXPECT_EQ(Quaternion::lookRotation({0, 0, 0}), Quaternion::identity());
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 0, 30)), 30, 1e-3);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
}

TEST_F(TransformTest, WorldPlacementThroughParents) {
    Transform* parent = make("P");
    parent->setPosition({10, 0, 0});
    parent->setRotation(Quaternion::euler(0, 90, 0));
    parent->setLocalScale({2, 2, 2});
    Transform* child = make("C", parent);
    child->setLocalPosition({0, 0, 1});
    // Scale, rotation and offset apply in that order: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0),
    // then (12, 0, 0).
    EXPECT_VEC(child->position(), Vector3(12, 0, 0));
    EXPECT_VEC(child->lossyScale(), Vector3(2, 2, 2));
    EXPECT_VEC(child->eulerAngles(), Vector3(0, 90, 0));

    child->setPosition({10, 4, 0});
    // The way back: (10, 4, 0) less the parent's position is (0, 4, 0), which the y rotation
    // leaves alone and the scale halves.
    EXPECT_VEC(child->localPosition(), Vector3(0, 2, 0));
    child->setRotation(Quaternion::identity());
    // To face straight ahead under a parent turned by 90, the child needs -90, reported as 270.
    EXPECT_VEC(child->localEulerAngles(), Vector3(0, 270, 0));
    EXPECT_VEC(parent->inverseTransformPoint(parent->transformPoint({1, 2, 3})), Vector3(1, 2, 3));

    // The setter normalises, so a quaternion of length 2 is stored as the identity.
    child->setLocalRotation(Quaternion(0, 0, 0, 2));
    EXPECT_EQ(child->localRotation(), Quaternion::identity());
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    Transform* parent = make("P");
    parent->setPosition({5, 0, 0});
    parent->setLocalScale({2, 1, 1});
    for (bool worldStays : {true, false}) {
        Transform* t = make(worldStays ? "W" : "L");
        t->setPosition({1, 1, 1});
        t->setParent(parent, worldStays);
        // Keeping the world placement solves for local values: x becomes (1 - 5) / 2 = -2 and the
        // x scale 0.5. Otherwise the local 1 is kept and the world x becomes 5 + 2 * 1 = 7.
        if (worldStays) {
            EXPECT_VEC(t->position(), Vector3(1, 1, 1));
            EXPECT_VEC(t->lossyScale(), Vector3(1, 1, 1));
        } else {
            EXPECT_VEC(t->localPosition(), Vector3(1, 1, 1));
            EXPECT_VEC(t->position(), Vector3(7, 1, 1));
        }
        // Without the second argument the world placement is kept, so detaching does not move the
        // object.
        t->setParent(nullptr);
        EXPECT_EQ(t->parent(), nullptr);
        EXPECT_VEC(t->position(), worldStays ? Vector3(1, 1, 1) : Vector3(7, 1, 1));
    }
}

TEST_F(TransformTest, CyclesAreRefused) {
    Transform* a = make("A");
    Transform* b = make("B", a);
    Transform* c = make("C", b);
    // Accepting this would close a loop, and walks such as root() would not end. A refused call
    // returns false and leaves the parent as it was.
    EXPECT_FALSE(a->setParent(c));
    EXPECT_FALSE(a->setParent(a));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->root(), a);
    EXPECT_TRUE(logged("descendants"));
}

TEST_F(TransformTest, SiblingOrder) {
    Transform* parent = make("P");
    for (const char* name : {"a", "b", "c", "d"}) make(name, parent);
    auto names = [&] {
        std::string out;
        for (std::size_t i = 0; i < parent->childCount(); ++i) out += parent->child(i)->name();
        return out;
    };
    // The index counts after the child has been taken out: "abcd" without a is "bcd", and a at
    // index 2 gives "bcad".
    parent->child(0)->setSiblingIndex(2);
    EXPECT_EQ(names(), "bcad");
    parent->child(3)->setAsFirstSibling();
    EXPECT_EQ(names(), "dbca");
    parent->child(1)->setAsLastSibling();
    EXPECT_EQ(names(), "dcab");
    // An index past the end is cut to the last place, so "dcab" becomes "cabd".
    parent->child(0)->setSiblingIndex(99);
    EXPECT_EQ(names(), "cabd");
    EXPECT_EQ(parent->child(2)->siblingIndex(), 2u);
    EXPECT_EQ(parent->child(4), nullptr);
}

TEST_F(TransformTest, FindByNamePathAndDepthFirst) {
    Transform* root = make("Root");
    Transform* panel = make("Panel", root);
    Transform* button = make("Button", panel);
    Transform* other = make("Other", root);
    Transform* deepButton = make("Button", other);
    Transform* hidden = make("Hidden", root);
    hidden->gameObject()->setActive(false);

    // Two objects are called Button, so a path picks one, while a search by bare name returns the
    // first in depth-first order, the one under Panel.
    EXPECT_EQ(root->find("Panel/Button"), button);
    EXPECT_EQ(root->find("Other/Button"), deepButton);
    EXPECT_EQ(root->find("Hidden"), hidden);
    EXPECT_EQ(root->find("Panel/Nope"), nullptr);
    EXPECT_EQ(root->findDeep("Button"), button);
    // The search covers what lies below the starting transform, not the transform itself.
    EXPECT_EQ(root->findDeep("Root"), nullptr);

    EXPECT_EQ(GameObject::find("Button"), button->gameObject());
    EXPECT_EQ(GameObject::find("Root/Other/Button"), deepButton->gameObject());
    // A leading slash starts the path at a root object.
    EXPECT_EQ(GameObject::find("/Root/Panel"), panel->gameObject());
    // Only active objects are found from the scene.
    EXPECT_EQ(GameObject::find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::find("Root/Hidden"), nullptr);
}

TEST_F(TransformTest, ComponentSearchUpAndDown) {
    Transform* root = make("Root");
    Transform* mid = make("Mid", root);
    Transform* leaf = make("Leaf", mid);
    auto* top = root->gameObject()->addComponent<Recorder>();
    auto* low = leaf->gameObject()->addComponent<Recorder>();
    // The search begins at the object itself, so the leaf finds its own component before the
    // root's, while Mid has none and goes up.
    EXPECT_EQ(leaf->gameObject()->getComponentInParent<Recorder>(), low);
    EXPECT_EQ(mid->gameObject()->getComponentInParent<Recorder>(), top);
    EXPECT_EQ(mid->gameObject()->getComponentInChildren<Recorder>(), low);
    leaf->gameObject()->setActive(false);
    EXPECT_EQ(mid->gameObject()->getComponentInChildren<Recorder>(), nullptr);
    // The argument includes inactive objects, which the downward search otherwise skips.
    EXPECT_EQ(mid->gameObject()->getComponentInChildren<Recorder>(true), low);
}
