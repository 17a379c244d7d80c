#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Messenger.h"

namespace {

constexpr int kMessages = 1000;

class Receiver : public engine::Component {
  public:
    long received = 0;

  protected:
    void Awake() override {
        registerOperation("OnMessage", [this](const std::string&) { ++received; });
    }
};

// `receivers` named receivers made after `others` objects (roots with nine children each), and
// kMessages names that take turns among the receivers.
struct MessageScene {
    std::vector<std::string> names;
    std::unordered_map<std::string, engine::GameObject*> byName;

    MessageScene(long others, long receivers) {
        engine::MainLoop::reset();
        for (long i = 0; i < others; i += 10) {
            engine::GameObject* root = engine::GameObject::create("Other" + std::to_string(i));
            for (long j = 1; j < 10; ++j) {
                engine::GameObject::create("Other" + std::to_string(i + j))
                    ->transform()
                    ->setParent(root->transform());
            }
        }
        for (long i = 0; i < receivers; ++i) {
            std::string name = "Target" + std::to_string(i);
            engine::GameObject* target = engine::GameObject::create(name);
            target->addComponent<Receiver>();
            byName.emplace(name, target);
        }
        for (int i = 0; i < kMessages; ++i)
            names.push_back("Target" + std::to_string(i % receivers));
    }
    ~MessageScene() { engine::MainLoop::reset(); }
};

void perMessage(benchmark::State& state) {
    state.counters["per_message"] = benchmark::Counter(
        kMessages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// 1,000 messages queued from another thread and delivered at the frame's start, beside N other
// objects, to one receiver or to 1,000.
static void BM_QueuedMessages(benchmark::State& state) {
    MessageScene scene(state.range(0), state.range(1));
    // Another thread becomes the main one, so that sends from here are queued.
    std::thread([] { engine::Log::setMainThread(); }).join();
    for (auto _ : state) {
        for (const auto& name : scene.names) engine::Messenger::send(name, "OnMessage", "text");
        engine::Messenger::deliverPending();
    }
    engine::Log::setMainThread();
    perMessage(state);
}
BENCHMARK(BM_QueuedMessages)
    ->ArgsProduct({{100, 1000, 10000}, {1, kMessages}})
    ->ArgNames({"others", "receivers"})
    ->Unit(benchmark::kMicrosecond);

// The reference: the same deliveries to objects found through a plain map.
static void BM_MessagesThroughAMap(benchmark::State& state) {
    MessageScene scene(state.range(0), state.range(1));
    const std::string text = "text";
    for (auto _ : state) {
        for (const auto& name : scene.names)
            scene.byName.find(name)->second->sendMessage("OnMessage", text);
    }
    perMessage(state);
}
BENCHMARK(BM_MessagesThroughAMap)
    ->ArgsProduct({{100, 1000, 10000}, {1, kMessages}})
    ->ArgNames({"others", "receivers"})
    ->Unit(benchmark::kMicrosecond);
