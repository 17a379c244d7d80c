/*
 * Checks when components receive their callbacks and how long objects live. Recorder components
 * write each call into the fixture's journal, a test advances the loop with step, and take hands
 * over the entries gathered since the last look, so the tables list exact sequences. UpdateHook
 * lets a test change the scene in the middle of a frame, where the order of creation, destruction
 * and iteration matters most. Destruction is requested at one point and carried out at the end of
 * the frame, and many tests look at the state on both sides of that point.
 */
#include <functional>

#include "engine/scene/Prefab.h"
#include "support/EngineTestFixture.h"

using engine::Component;
using engine::GameObject;
using engine::MainLoop;
using engine::Object;
using engine::Ref;
using Journal = std::vector<std::string>;

namespace {

// Runs a piece of test code from inside the frame's Update.
class UpdateHook : public Recorder {
  public:
    using Recorder::Recorder;
    std::function<void()> onUpdate;

  protected:
    void Update() override {
        // The recorder writes its entry first, so whatever the hook causes appears in the journal
        // after this object's own Update.
        Recorder::Update();
        // The hook is emptied before it runs, so it fires in one frame only and may set a new hook
        // for a later one.
        if (auto hook = std::exchange(onUpdate, nullptr)) hook();
    }
};

}  // namespace

class LifecycleTest : public EngineTest {
  protected:
    Journal journal;
    // One fixed step per frame keeps the tables short.
    void step() { frame(0.02); }
    // Emptying the journal while returning it means each comparison covers only the calls since
    // the previous one.
    Journal take() { return std::exchange(journal, {}); }
};

TEST_F(LifecycleTest, CallsArriveInFrameOrder) {
    GameObject::create("A")->addComponent<Recorder>(&journal);
    // Awake and OnEnable run inside addComponent itself, whereas Start waits for the next frame
    // and comes before that frame's first FixedUpdate.
    EXPECT_EQ(take(), (Journal{"A:Awake", "A:OnEnable"}));
    step();
    EXPECT_EQ(take(), (Journal{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
    step();
    EXPECT_EQ(take(), (Journal{"A:FixedUpdate", "A:Update", "A:LateUpdate"}));
    MainLoop::shutdown();
    EXPECT_EQ(take(), (Journal{"A:OnApplicationQuit", "A:OnDisable", "A:OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentsAddedAndDestroyedDuringUpdate) {
    auto* a = GameObject::create("A")->addComponent<UpdateHook>(&journal);
    GameObject* b = GameObject::create("B");
    b->addComponent<Recorder>(&journal);
    step();
    take();
    a->onUpdate = [&] {
        GameObject::create("C")->addComponent<Recorder>(&journal);
        Object::destroy(b);
    };
    step();
    // C awakes at once but starts next frame; B, destroyed before its turn, is skipped and goes
    // at the end of the frame.
    EXPECT_EQ(take(), (Journal{"A:FixedUpdate", "B:FixedUpdate", "A:Update", "C:Awake",
                               "C:OnEnable", "A:LateUpdate", "B:OnDisable", "B:OnDestroy"}));
    step();
    EXPECT_EQ(take(), (Journal{"C:Start", "A:FixedUpdate", "C:FixedUpdate", "A:Update", "C:Update",
                               "A:LateUpdate", "C:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForAwakeAndDisabledComponentsForStart) {
    GameObject* sleeper = GameObject::create("S");
    sleeper->setActive(false);
    auto* recorder = sleeper->addComponent<Recorder>(&journal);
    step();
    EXPECT_TRUE(take().empty());

    sleeper->setActive(true);
    recorder->setEnabled(false);
    // Switching the object on wakes the component even though it is disabled right after. Start is
    // missing because the component was no longer enabled when the frame began, and it comes once
    // it is enabled again.
    EXPECT_EQ(take(), (Journal{"S:Awake", "S:OnEnable", "S:OnDisable"}));
    step();
    EXPECT_TRUE(take().empty());

    recorder->setEnabled(true);
    step();
    EXPECT_EQ(take(),
              (Journal{"S:OnEnable", "S:Start", "S:FixedUpdate", "S:Update", "S:LateUpdate"}));
}

TEST_F(LifecycleTest, ParentActivityReachesChildren) {
    GameObject* parent = GameObject::create("P");
    GameObject* child = GameObject::create("C");
    child->transform()->setParent(parent->transform());
    child->addComponent<Recorder>(&journal);
    take();

    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // While the parent is off, the child's own switch changes nothing in effect, so no call is
    // made here. Nor is one made when the parent returns, because the child is now off itself.
    // Only the last setActive brings OnEnable.
    child->setActive(false);
    parent->setActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
    child->setActive(true);
    EXPECT_EQ(take(), (Journal{"C:OnDisable", "C:OnEnable"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesChildren) {
    GameObject* parent = GameObject::create("P");
    GameObject* child = GameObject::create("C");
    child->transform()->setParent(parent->transform());
    parent->addComponent<Recorder>(&journal);
    child->addComponent<Recorder>(&journal);
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<Recorder> childComponent(child->getComponent<Recorder>());
    take();

    Object::destroy(parent);
    EXPECT_TRUE(parentRef);
    // The mark reaches children at once, although the references stay readable until the frame
    // ends.
    EXPECT_TRUE(childRef->isDestroying());
    step();
    // Neither object gets Start or Update, since both were marked before the frame began. The
    // parent's calls come before the child's.
    EXPECT_EQ(take(), (Journal{"P:OnDisable", "P:OnDestroy", "C:OnDisable", "C:OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(childComponent == nullptr);
    EXPECT_EQ(GameObject::find("C"), nullptr);
    EXPECT_TRUE(engine::SceneManager::activeScene().roots().empty());
}

TEST_F(LifecycleTest, RefReadsNullWhileAStrongHoldLingers) {
    GameObject* object = GameObject::create("A");
    Ref<GameObject> ref(object);
    // The strong hold keeps the memory in place, so isDestroyed can still be read at the end,
    // while the reference goes by the destroyed state and reads null.
    auto held = ref.lock();
    Object::destroy(object);
    step();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(ref.lock(), nullptr);
    EXPECT_TRUE(held->isDestroyed());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* object = GameObject::create("A");
    auto* recorder = object->addComponent<Recorder>(&journal);
    Ref<Recorder> ref(recorder);
    take();
    Object::destroy(recorder);
    // An object keeps its transform for life: the request is refused with a message, and the
    // transform is the one component left.
    Object::destroy(object->transform());
    step();
    EXPECT_EQ(take(), (Journal{"A:OnDisable", "A:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(object->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(object->components().size(), 1u);
    EXPECT_TRUE(logged("transform cannot be destroyed"));
}

TEST_F(LifecycleTest, DestroyDuringIterationOfManyObjects) {
    // Each object destroys the next one in its Update; every other one runs to the end.
    struct Chain : Component {
        Ref<GameObject> next;
        int* updates;
        explicit Chain(int* counter) : updates(counter) {}
        void Update() override {
            ++*updates;
            if (next) Object::destroy(next.get());
        }
    };
    int updates = 0;
    std::vector<Chain*> chain;
    for (int i = 0; i < 10; ++i)
        chain.push_back(GameObject::create("N" + std::to_string(i))->addComponent<Chain>(&updates));
    // N9 is given no successor, which is why Update tests next before using it.
    for (int i = 0; i + 1 < 10; ++i) chain[i]->next = Ref<GameObject>(chain[i + 1]->gameObject());
    step();
    // N0 runs and destroys N1, which is skipped and so never destroys N2. N2 runs in turn, leaving
    // N0, N2, N4, N6 and N8.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(engine::SceneManager::activeScene().roots().size(), 5u);
    EXPECT_EQ(MainLoop::runningCount(), 5u);
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndOthersRun) {
    struct Throws : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // T is created first, so its exception comes before A's Update. A's LateUpdate as the last
    // entry shows that the frame went on to its end.
    GameObject::create("T")->addComponent<Throws>();
    GameObject::create("A")->addComponent<Recorder>(&journal);
    step();
    EXPECT_TRUE(logged("boom"));
    EXPECT_EQ(take().back(), "A:LateUpdate");
}

TEST_F(LifecycleTest, ComponentsGetTheCallsTheirClassesHaveAndNoOthers) {
    // Each class has one per-frame call; the loop passes by the ones a class lacks, also for
    // components that come, stop and come back after others have taught it to.
    struct OnlyUpdate : Component {
        Journal* journal;
        explicit OnlyUpdate(Journal* j) : journal(j) {}
        void Update() override { journal->push_back(name() + ":Update"); }
    };
    struct OnlyFixed : Component {
        Journal* journal;
        explicit OnlyFixed(Journal* j) : journal(j) {}
        void FixedUpdate() override { journal->push_back(name() + ":FixedUpdate"); }
    };
    struct OnlyLate : Component {
        Journal* journal;
        explicit OnlyLate(Journal* j) : journal(j) {}
        void Start() override { journal->push_back(name() + ":Start"); }
        void LateUpdate() override { journal->push_back(name() + ":LateUpdate"); }
    };
    // Without a journal the hook's component records nothing, so the tables show just the classes
    // under test.
    auto* hook = GameObject::create("H")->addComponent<UpdateHook>(nullptr);
    GameObject::create("U")->addComponent<OnlyUpdate>(&journal);
    step();
    step();
    EXPECT_EQ(take(), (Journal{"U:Update", "U:Update"}));

    GameObject* late = GameObject::create("L");
    hook->onUpdate = [&] {
        late->addComponent<OnlyLate>(&journal);
        GameObject::create("F")->addComponent<OnlyFixed>(&journal);
    };
    step();
    // OnlyLate was added during Update, yet gets no LateUpdate in this frame, because it has not
    // started. Start comes first in the next one.
    EXPECT_EQ(take(), (Journal{"U:Update"}));
    step();
    EXPECT_EQ(take(), (Journal{"L:Start", "F:FixedUpdate", "U:Update", "L:LateUpdate"}));

    late->setActive(false);
    GameObject::find("U")->getComponent<OnlyUpdate>()->setEnabled(false);
    step();
    EXPECT_EQ(take(), (Journal{"F:FixedUpdate"}));
    late->setActive(true);
    GameObject::find("U")->getComponent<OnlyUpdate>()->setEnabled(true);
    step();
    // L does not start a second time: Start belongs to a component's first frame and not to each
    // activation.
    EXPECT_EQ(take(), (Journal{"F:FixedUpdate", "U:Update", "L:LateUpdate"}));
    Object::destroy(GameObject::find("F"));
    // L goes during the hook's Update, ahead of its LateUpdate, and F was marked before the frame.
    // That leaves U as the only entry, and the hook and U as the two still running.
    hook->onUpdate = [&] { Object::destroy(late); };
    step();
    EXPECT_EQ(take(), (Journal{"U:Update"}));
    EXPECT_EQ(MainLoop::runningCount(), 2u);
}

TEST_F(LifecycleTest, AComponentAddedWhileItsObjectGoesGoesWithIt) {
    // A template copy placed under an object that is being destroyed is not marked itself; a
    // component that its OnDestroy adds must not outlive the object in the loop.
    struct Adder : Component {
        Journal* journal;
        explicit Adder(Journal* j) : journal(j) {}
        void OnDestroy() override { gameObject()->addComponent<Recorder>(journal); }
    };
    GameObject* parent = GameObject::create("P");
    // The parent is marked before the copy is placed, so the mark does not reach the copy and it
    // still accepts a component.
    Object::destroy(parent);
    auto prefab = engine::Prefab::parse(R"({"name": "T"})", "template T");
    GameObject* copy = prefab->instantiate(parent->transform());
    copy->addComponent<Adder>(&journal);
    step();
    // The recorder added in OnDestroy lives through its whole life within the teardown: it wakes,
    // is enabled, and is taken down with the object without ever starting.
    EXPECT_EQ(take(), (Journal{"T(Clone):Awake", "T(Clone):OnEnable", "T(Clone):OnDisable",
                               "T(Clone):OnDestroy"}));
    EXPECT_EQ(MainLoop::runningCount(), 0u);
    // One more frame runs to show that the loop holds nothing left over from the teardown.
    step();
}

TEST_F(LifecycleTest, NoComponentOnAnObjectBeingDestroyed) {
    GameObject* object = GameObject::create("A");
    Object::destroy(object);
    // An object marked for destruction refuses new components: the result is null, and the empty
    // journal shows that no Awake ran.
    EXPECT_EQ(object->addComponent<Recorder>(&journal), nullptr);
    EXPECT_TRUE(journal.empty());
}
