/*
 * Steps an Animator through a state machine written as JSON and checks its states, events,
 * behaviours and error reports. Setting a parameter changes nothing by itself: the next advance
 * evaluates the transitions, moves the clip time and sends the events it crossed. Receiver and
 * BackToIdle both write to the shared journal, so its order shows how their calls interleave. Most
 * tests step by hand through run or advance for exact times; a few use the main loop instead.
 * Later tests cover refused machines, bundles, prefabs and events that change their own animator.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/motion/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "support/EngineTestFixture.h"
#include "support/OneAssetBundle.h"

using engine::Animator;
using engine::AnimatorController;

namespace {

// The attack clip lists its later event first, so the tests can tell time order from list order.
// Its state has speed 2, so the 0.5 s clip takes 0.25 s. "Missing" names a behaviour class that is
// not registered, which is reported when the controller is set.
const char* kMachine = R"({
  "parameters": [{"name": "action", "type": "int"},
                 {"name": "fast", "type": "bool"}],
  "clips": [
    {"name": "idle", "length": 1.0, "loop": true,
     "events": [{"time": 0.5, "function": "OnBeat"}]},
    {"name": "attack", "length": 0.5,
     "events": [{"time": 0.4, "function": "OnExit", "string": "done"},
                {"time": 0.1, "function": "OnAttack"}]},
    {"name": "idle2", "length": 1.0}
  ],
  "layers": [{
    "name": "Base Layer", "default": "idle",
    "states": [{"name": "idle", "clip": "idle"},
               {"name": "attack", "clip": "attack", "speed": 2},
               {"name": "idle2", "clip": "idle2", "behaviours": ["BackToIdle", "Missing"]}],
    "transitions": [
      {"from": "any", "to": "attack", "conditions": [{"parameter": "action", "mode": "equals", "value": 2}]},
      {"from": "attack", "to": "idle", "exitTime": 1, "conditions": [{"parameter": "action", "mode": "notEqual", "value": 2}]},
      {"from": "idle", "to": "idle2", "conditions": [{"parameter": "action", "mode": "equals", "value": 5},
                                                     {"parameter": "fast", "mode": "ifNot"}]},
      {"from": "idle2", "to": "idle", "conditions": [{"parameter": "action", "mode": "equals", "value": 0}]}
    ]
  }]
})";

// Shared by every test in the process, so SetUp has to empty it.
std::vector<std::string> journal;

// Sends a finished "idle2" back to standing, and notes its calls.
class BackToIdle : public engine::StateBehaviour {
  public:
    void onStateEnter(Animator&, const engine::AnimatorStateInfo&, int) override {
        journal.push_back("enter idle2");
    }
    // The clip does not loop, so reaching 1 means it has ended. Setting action to 0 meets the
    // condition of the idle2 to idle transition; the behaviour does not change state itself.
    void onStateUpdate(Animator& animator, const engine::AnimatorStateInfo& info, int) override {
        if (info.normalizedTime >= 1 && info.isName("idle2")) animator.setInteger("action", 0);
    }
    void onStateExit(Animator&, const engine::AnimatorStateInfo&, int) override {
        journal.push_back("exit idle2");
    }
};

class Receiver : public engine::Component {
  public:
    Receiver() {
        for (const char* name : {"OnBeat", "OnAttack", "OnExit"}) {
            registerOperation(name, [name](const std::string& text) {
                // An event without text is noted by its name alone; with text it reads like
                // "OnExit:done".
                journal.push_back(text.empty() ? name : std::string(name) + ":" + text);
            });
        }
    }
};

class AnimatorTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        // Must come before setController, which is when the behaviours named by the states are
        // looked up.
        engine::StateBehaviour::registerClass<BackToIdle>("BackToIdle");
        controller = AnimatorController::fromText(kMachine, "test machine");
        ASSERT_TRUE(controller);
        auto* object = engine::GameObject::create("body");
        object->addComponent<Receiver>();
        animator = object->addComponent<Animator>();
        animator->setController(controller);
        problems.clear();  // the missing behaviour class
    }
    // isName matches the whole name, so "idle" does not match while "idle2" is playing, although
    // it is tried first.
    std::string state() const {
        for (const char* name : {"idle", "attack", "idle2"}) {
            if (animator->currentStateInfo().isName(name)) return name;
        }
        return "?";
    }
    void run(float seconds, float step = 0.05f) {
        // The small margin absorbs rounding in the summed steps. For 0.25 s at 0.05 a step, a sum
        // just below 0.25 would otherwise add a sixth step.
        for (float t = 0; t < seconds - 1e-4f; t += step) animator->advance(step);
    }

    std::shared_ptr<const AnimatorController> controller;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, ParametersDriveStatesAndEventsFireInTimeOrder) {
    EXPECT_EQ(state(), "idle");
    run(0.6f);
    EXPECT_EQ(journal, std::vector<std::string>{"OnBeat"});
    journal.clear();

    animator->setInteger("action", 2);
    // A single step is enough to take the transition from "any", because it has no exit time.
    animator->advance(0.05f);
    EXPECT_EQ(state(), "attack");
    auto info = animator->currentStateInfo(0);
    EXPECT_EQ(info.fullPathHash, AnimatorController::stringToHash("Base Layer.attack"));
    EXPECT_TRUE(info.isName("Base Layer.attack"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);

    run(0.25f);  // the state runs at double speed: 0.5 s of clip
    EXPECT_EQ(journal, (std::vector<std::string>{"OnAttack", "OnExit:done"}));
    // The time could not reach 1 if the "any" transition, whose condition still holds, kept
    // restarting the attack.
    EXPECT_GE(animator->currentStateInfo().normalizedTime, 1.0f);
    EXPECT_EQ(state(), "attack");  // held while the action stays 2

    animator->setInteger("action", 0);
    // Both halves of the transition now hold: the clip is past its exit time of 1, and action is
    // no longer 2.
    animator->advance(0.05f);
    EXPECT_EQ(state(), "idle");
    // The new state begins at 0; the 0.05 s of the step that switched is not carried into it.
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0, 1e-6f);
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsEveryCycle) {
    // The event at 0.5 is crossed at 0.5, 1.5 and 2.5 s. The single long step below then goes from
    // 2.6 to 5.6 and crosses 3.5, 4.5 and 5.5.
    run(2.6f, 0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"OnBeat", "OnBeat", "OnBeat"}));
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 2.6f, 1e-3f);
    journal.clear();
    animator->advance(3.0f);  // one long step still fires each cycle it crossed
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(AnimatorTest, PlayAtANormalisedTimeAndFreezeWithSpeedZero) {
    // Half of the 0.5 s clip is 0.25 s, past OnAttack at 0.1 and before OnExit at 0.4. Action is
    // still 0, so the way back to idle waits only for the exit time.
    animator->play(AnimatorController::stringToHash("Base Layer.attack"), 0, 0.5f);
    animator->setSpeed(0);
    run(1.0f);
    EXPECT_EQ(state(), "attack");
    EXPECT_FLOAT_EQ(animator->currentStateInfo().normalizedTime, 0.5f);
    EXPECT_TRUE(journal.empty());  // frozen, and OnAttack lies before the start point

    animator->setSpeed(1);
    // At the state's double speed this moves the clip from 0.25 s to 0.45 s, which crosses OnExit
    // but stops short of the end.
    run(0.1f);
    EXPECT_EQ(journal, std::vector<std::string>{"OnExit:done"});

    // An unknown state is logged and the current one keeps playing.
    animator->play("nowhere");
    EXPECT_TRUE(logged("no state"));
    EXPECT_EQ(state(), "attack");
}

TEST_F(AnimatorTest, StateBehavioursEnterUpdateAndExit) {
    // The transition to idle2 needs both of its conditions: action equal to 5, and "fast" false,
    // which is its value when nothing has set it.
    animator->setInteger("action", 5);
    animator->advance(0.05f);
    EXPECT_EQ(state(), "idle2");
    run(1.0f);  // the behaviour sets action 0 once the clip has ended
    EXPECT_EQ(state(), "idle");
    EXPECT_EQ(animator->getInteger("action"), 0);
    // No OnBeat appears because idle is not played as far as 0.5 s either before or after idle2.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter idle2", "exit idle2"}));

    animator->setBool("fast", true);  // the bool condition now blocks the way to idle2
    animator->setInteger("action", 5);
    animator->advance(0.05f);
    EXPECT_EQ(state(), "idle");
}

TEST_F(AnimatorTest, TheMainLoopStepsEnabledAnimatorsOnly) {
    frames(18);  // 0.6 s
    EXPECT_EQ(journal, std::vector<std::string>{"OnBeat"});
    animator->setEnabled(false);
    frames(30);
    EXPECT_EQ(journal.size(), 1u);
    // Thirty more frames would have added a full second; the time stands where it was when the
    // animator was disabled.
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0.6f, 1e-3f);
}

TEST_F(AnimatorTest, UnknownParametersAndMissingReceiversAreReported) {
    // The name exists but as a bool, and a lookup with the wrong type is reported like an unknown
    // name.
    animator->setInteger("fast", 3);
    EXPECT_TRUE(logged("no parameter fast"));
    EXPECT_FALSE(animator->getBool("nothing"));
    // This object has no Receiver, so its first OnBeat finds no operation to call. The report
    // names the event, the clip and the object.
    auto* bare = engine::GameObject::create("bare")->addComponent<Animator>();
    bare->setController(controller);
    bare->advance(0.6f);
    EXPECT_TRUE(logged("OnBeat of idle has no receiver on bare"));
    // An animator with no object and no controller still answers, with a zero hash for the state.
    EXPECT_EQ(Animator().currentStateInfo().fullPathHash, 0);
}

TEST_F(AnimatorTest, FaultyMachinesAreRefused) {
    struct Case {
        const char* what;
        const char* json;
    };
    // Each text is meant to fail for one reason. "event outside" puts an event at 2 in a clip of
    // length 1, and "bad mode" asks for "greater" on a bool, which has no order.
    const Case cases[] = {
        {"not json", "{"},
        {"no layers", R"({"clips": []})"},
        {"unknown clip", R"({"layers": [{"name": "L", "states": [{"name": "s", "clip": "x"}]}]})"},
        {"event outside",
         R"({"clips": [{"name": "c", "length": 1, "events": [{"time": 2, "function": "f"}]}],
             "layers": [{"name": "L", "states": [{"name": "s", "clip": "c"}]}]})"},
        {"bad mode",
         R"({"parameters": [{"name": "b", "type": "bool"}], "clips": [{"name": "c"}],
             "layers": [{"name": "L", "states": [{"name": "s", "clip": "c"}],
                         "transitions": [{"from": "s", "to": "s",
                           "conditions": [{"parameter": "b", "mode": "greater"}]}]}]})"},
        {"unknown parameter",
         R"({"clips": [{"name": "c"}],
             "layers": [{"name": "L", "states": [{"name": "s", "clip": "c"}],
                         "transitions": [{"from": "any", "to": "s",
                           "conditions": [{"parameter": "p", "mode": "if"}]}]}]})"},
        {"text for a number",
         R"({"clips": [{"name": "c", "length": "long"}],
             "layers": [{"name": "L", "states": [{"name": "s", "clip": "c"}]}]})"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that a report from an earlier one cannot satisfy the check
        // below.
        problems.clear();
        EXPECT_FALSE(AnimatorController::fromText(c.json, c.what)) << c.what;
        EXPECT_TRUE(logged("animator controller")) << c.what;
    }
}

TEST_F(AnimatorTest, MachinesLoadFromBundles) {
    // The byte range ends at strlen, so the terminating zero is not part of the asset.
    auto bundle =
        testsupport::oneAssetBundle("models/hero", "hero", engine::AssetKind::Text,
                                    engine::Bytes(kMachine, kMachine + std::strlen(kMachine)));
    ASSERT_TRUE(bundle);
    auto loaded = AnimatorController::fromBundle(*bundle, "hero");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->layers().at(0).states.size(), 3u);
    EXPECT_FALSE(AnimatorController::fromBundle(*bundle, "villain"));
}

// A model's template names its machine inline; each copy plays it from its default state.
TEST_F(AnimatorTest, TemplatesHoldTheirMachineInline) {
    // Builds the JSON of a one-component prefab. The machine is parsed first so that it sits
    // inside the fields as an object and not as quoted text; an empty argument leaves the field
    // out.
    auto animated = [](const std::string& controller) {
        using Json = engine::Prefab::Json;
        Json fields = Json::object();
        if (!controller.empty()) fields["controller"] = Json::parse(controller);
        return Json{{"name", "model"},
                    {"components", {{{"class", "engine.Animator"}, {"fields", fields}}}}};
    };
    auto prefab = engine::Prefab::fromJson(animated(kMachine), "model");
    ASSERT_TRUE(prefab);
    auto* copy = prefab->instantiate()->getComponent<Animator>();
    ASSERT_TRUE(copy && copy->controller());
    copy->setInteger("action", 2);
    copy->advance(0.01f);
    EXPECT_TRUE(copy->currentStateInfo().isName("attack"));
    // A second copy is in its default state although the first has moved to attack: parameters and
    // current state belong to each copy.
    EXPECT_TRUE(prefab->instantiate()->getComponent<Animator>()->currentStateInfo().isName("idle"));
    EXPECT_FALSE(logged("controller"));

    // Both prefabs still load and instantiate; they merely end up without a controller. The
    // missing field is a normal case, while the wrong type of "layers" is reported under the
    // copy's name.
    for (const char* controller : {"", R"({"layers": "none"})"}) {
        auto bare = engine::Prefab::fromJson(animated(controller), "model");
        ASSERT_TRUE(bare) << controller;
        EXPECT_FALSE(bare->instantiate()->getComponent<Animator>()->controller()) << controller;
    }
    EXPECT_TRUE(logged("model(Clone): controller: \"layers\" is not a list"));
}

TEST_F(AnimatorTest, AnEventMaySwapTheMachineOrDestroyTheObject) {
    auto* object = animator->gameObject();
    // Registering the same name again replaces the Receiver's own operation, so "swap" is noted
    // and "OnBeat" is not. The controller is removed while advance is still sending events, and
    // run keeps stepping afterwards.
    object->getComponent<Receiver>()->registerOperation("OnBeat", [this] {
        journal.push_back("swap");
        animator->setController(nullptr);
    });
    run(0.6f);
    EXPECT_EQ(journal, std::vector<std::string>{"swap"});
    EXPECT_EQ(animator->layerCount(), 0);
    animator->advance(1);  // nothing to play

    animator->setController(controller);
    problems.clear();  // the missing behaviour class again
    // The object is destroyed from inside its own event at 0.5 s, and run goes on stepping the
    // animator to 0.6 s. The object therefore has to stay valid after destroy returns, until the
    // frame below.
    object->getComponent<Receiver>()->registerOperation(
        "OnBeat", [object] { engine::Object::destroy(object); });
    animator->setInteger("action", 0);
    run(0.6f);
    frame();
    // Any problem logged during the destruction becomes a failure that shows its text.
    for (const auto& p : problems) ADD_FAILURE() << p;
}
