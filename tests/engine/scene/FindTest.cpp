/*
 * Checks GameObject::find and the sibling order it depends on while objects are renamed, moved,
 * switched off and destroyed. The first tests use small hierarchies with known answers. The last
 * one makes thousands of random changes and after each compares the engine's search with walkFind,
 * a direct walk of the active scene and then the kept one, which serves as the reference.
 */
#include <random>

#include "support/EngineTestFixture.h"

using engine::GameObject;
using engine::Object;
using engine::SceneManager;
using engine::Transform;

namespace {

// The search as a plain walk of the hierarchy: depth-first over active objects of the active
// scene, then of the kept objects; a path starts at a root and follows first children by name.
GameObject* walk(GameObject& object, std::string_view name) {
    // An inactive object hides its whole subtree, so the walk turns back before looking at the
    // name or the children.
    if (!object.activeInHierarchy()) return nullptr;
    if (object.name() == name) return &object;
    for (std::size_t i = 0; i < object.transform()->childCount(); ++i) {
        if (GameObject* found = walk(*object.transform()->child(i)->gameObject(), name))
            return found;
    }
    return nullptr;
}

GameObject* walkScene(const engine::Scene& scene, std::string_view nameOrPath) {
    // The leading slash is simply dropped, so "/A" is searched like "A" at every depth and is not
    // limited to roots.
    if (nameOrPath.starts_with('/')) nameOrPath.remove_prefix(1);
    auto slash = nameOrPath.find('/');
    for (const auto& root : scene.roots()) {
        if (slash == std::string_view::npos) {
            if (GameObject* found = walk(*root, nameOrPath)) return found;
            continue;
        }
        if (root->name() != nameOrPath.substr(0, slash) || !root->activeInHierarchy()) continue;
        Transform* found = root->transform()->find(nameOrPath.substr(slash + 1));
        // A match that is inactive does not end the search; the next root with the same first name
        // still gets its chance.
        if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
    }
    return nullptr;
}

GameObject* walkFind(std::string_view nameOrPath) {
    if (GameObject* found = walkScene(SceneManager::activeScene(), nameOrPath)) return found;
    return walkScene(SceneManager::keptScene(), nameOrPath);
}

// Records how many siblings its object still has when it goes.
class SiblingCounter : public engine::Component {
  public:
    explicit SiblingCounter(std::vector<std::size_t>* counts) : counts_(counts) {}

  protected:
    void OnDestroy() override {
        Transform* parent = transform()->parent();
        // A root has no parent to ask, so its siblings are the roots of the active scene. The
        // count includes the object itself, which has not been taken out yet when OnDestroy runs.
        counts_->push_back(parent ? parent->childCount()
                                  : SceneManager::activeScene().roots().size());
    }

  private:
    std::vector<std::size_t>* counts_;
};

}  // namespace

class FindTest : public EngineTest {};

TEST_F(FindTest, NamesFollowRenamesMovesAndDestruction) {
    GameObject* a = GameObject::create("A");
    GameObject* x = GameObject::create("X");
    x->transform()->setParent(a->transform());
    GameObject* b = GameObject::create("X");
    // Depth-first: A, A/X, then the root X.
    EXPECT_EQ(GameObject::find("X"), x);
    b->transform()->setAsFirstSibling();
    EXPECT_EQ(GameObject::find("X"), b);
    // The order is now A, A/X, A/X/X. A parent comes before its child, so x wins over b.
    b->transform()->setParent(x->transform());
    EXPECT_EQ(GameObject::find("X"), x);
    EXPECT_EQ(GameObject::find("A/X/X"), b);

    x->setName("Y");
    EXPECT_EQ(GameObject::find("X"), b);
    EXPECT_EQ(GameObject::find("Y"), x);
    EXPECT_EQ(GameObject::find("A/Y/X"), b);
    EXPECT_EQ(GameObject::find("A/X"), nullptr);

    Object::destroy(b);
    // Destruction waits for the end of the frame, and until then the object can still be found by
    // name.
    EXPECT_EQ(GameObject::find("X"), b);
    frame();
    EXPECT_EQ(GameObject::find("X"), nullptr);
    GameObject* kept = GameObject::create("Y");
    SceneManager::dontDestroyOnLoad(kept);
    // Both objects are called Y, but the kept one is searched after the whole active scene, so x
    // wins until it goes with its parent.
    EXPECT_EQ(GameObject::find("Y"), x);
    Object::destroyImmediate(a);
    EXPECT_EQ(GameObject::find("Y"), kept);
}

TEST_F(FindTest, APathTriesEveryRootOfItsFirstName) {
    GameObject* first = GameObject::create("Canvas");
    GameObject* second = GameObject::create("Canvas");
    GameObject* button = GameObject::create("Button");
    button->transform()->setParent(second->transform());
    // The first Canvas has no Button, so the search must go on to the second one instead of giving
    // up.
    EXPECT_EQ(GameObject::find("Canvas/Button"), button);
    GameObject* earlier = GameObject::create("Button");
    earlier->transform()->setParent(first->transform());
    EXPECT_EQ(GameObject::find("Canvas/Button"), earlier);
    second->transform()->setAsFirstSibling();
    EXPECT_EQ(GameObject::find("/Canvas/Button"), button);
    second->setActive(false);
    EXPECT_EQ(GameObject::find("Canvas/Button"), earlier);
}

TEST_F(FindTest, ABatchOfDestructionLeavesSiblingsInOrder) {
    GameObject* parent = GameObject::create("P");
    std::vector<std::size_t> counts;
    for (int i = 0; i < 8; ++i) {
        GameObject* child = GameObject::create(std::to_string(i));
        child->transform()->setParent(parent->transform());
        if (i % 2 == 0) child->addComponent<SiblingCounter>(&counts);
        // Together with P there are nine roots, so children and roots start from different counts,
        // 8 and 9.
        GameObject* root = GameObject::create("r" + std::to_string(i));
        if (i % 2 == 0) root->addComponent<SiblingCounter>(&counts);
    }
    // Destroys alternate between a child and a root, and so do the counts below: child 0 sees 8,
    // r0 sees 9, child 2 sees 7, r2 sees 8.
    for (int i = 0; i < 8; i += 2) {
        Object::destroy(GameObject::find(std::to_string(i)));
        Object::destroy(GameObject::find("r" + std::to_string(i)));
    }
    frame();
    // Each one sees the ones destroyed before it already gone.
    EXPECT_EQ(counts, (std::vector<std::size_t>{8, 9, 7, 8, 6, 7, 5, 6}));
    std::string order;
    for (std::size_t i = 0; i < parent->transform()->childCount(); ++i) {
        Transform* child = parent->transform()->child(i);
        order += child->name();
        EXPECT_EQ(child->siblingIndex(), i);
    }
    EXPECT_EQ(order, "1357");
    // The children now read 7, 1, 3, 5, and the indices of those that moved back must have
    // followed.
    parent->transform()->child(3)->setAsFirstSibling();
    EXPECT_EQ(parent->transform()->child(0)->name(), "7");
    EXPECT_EQ(parent->transform()->child(1)->siblingIndex(), 1u);
    // P, r1, r3, r5 and r7 are left, which puts r7 at index 4.
    EXPECT_EQ(SceneManager::activeScene().roots().size(), 5u);
    EXPECT_EQ(GameObject::find("r7")->transform()->siblingIndex(), 4u);
}

TEST_F(FindTest, SearchesMatchAWalkOfTheHierarchy) {
    // Random changes to a small scene with few names; after each, every search by name or path
    // finds what a walk of the hierarchy finds.
    std::mt19937 random(17);
    const std::vector<std::string> names = {"A", "B", "C"};
    std::vector<engine::Ref<GameObject>> objects;
    // The return type is spelled out because the two returns, nullptr and a pointer, would not
    // deduce to one type. Dead references are dropped first, but an object only marked for
    // destruction can still be picked.
    auto pick = [&]() -> GameObject* {
        std::erase_if(objects, [](const auto& ref) { return !ref; });
        if (objects.empty()) return nullptr;
        return objects[random() % objects.size()].get();
    };
    auto name = [&] { return names[random() % names.size()]; };
    // Each first name gives 2 plain searches, 3 paths of two names and 9 of three, so 3 * 14 = 42
    // searches run after every step.
    std::vector<std::string> searches;
    for (const auto& first : names) {
        searches.push_back(first);
        searches.push_back("/" + first);
        for (const auto& second : names) {
            searches.push_back(first + "/" + second);
            for (const auto& third : names) searches.push_back(first + "/" + second + "/" + third);
        }
    }
    for (int step = 0; step < 3000; ++step) {
        GameObject* some = pick();
        // The fixed seed and plain remainders repeat the same sequence on each run, so the step
        // number in a failure message is enough to find the change that caused it.
        switch (random() % 9) {
            case 0:
            case 1:
                objects.emplace_back(GameObject::create(name()));
                break;
            case 2:
                if (some) some->setName(name());
                break;
            case 3:
                // One time in four the object becomes a root instead. A parent that is being
                // destroyed is passed over.
                if (GameObject* parent = pick(); some && parent && !parent->isDestroying())
                    some->transform()->setParent(random() % 4 ? parent->transform() : nullptr);
                break;
            case 4:
                if (some) some->transform()->setSiblingIndex(random() % 4);
                break;
            case 5:
                if (some) some->setActive(!some->activeSelf());
                break;
            case 6:
                if (some && random() % 3 == 0) {
                    Object::destroyImmediate(some);
                } else if (some) {
                    Object::destroy(some);
                }
                break;
            case 7:
                if (some && random() % 4 == 0) SceneManager::dontDestroyOnLoad(some);
                break;
            default:
                // Running a frame carries out the destructions that earlier steps only requested.
                frame();
        }
        for (const auto& search : searches)
            ASSERT_EQ(GameObject::find(search), walkFind(search)) << search << " at step " << step;
        // The stored index of every root must equal its place in the list, in the kept scene as
        // well as in the active one.
        for (const engine::Scene* scene :
             {&SceneManager::activeScene(), &SceneManager::keptScene()}) {
            for (std::size_t i = 0; i < scene->roots().size(); ++i)
                ASSERT_EQ(scene->roots()[i]->transform()->siblingIndex(), i) << "step " << step;
        }
    }
}
