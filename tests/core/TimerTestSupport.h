#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

// Fresh timer registry, the manual clock at 0 and the log lines of each test.
class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        engine::Log::removeAllListeners();
        engine::Log::addListener([this](const std::string& text, const std::string&,
                                        engine::LogType type) { logged.emplace_back(type, text); });
        engine::Time::useManualClock();
        engine::Time::reset();
        QOR_FrameTimerManager::clear();
    }
    void TearDown() override {
        QOR_FrameTimerManager::clear();
        engine::Log::removeAllListeners();
        engine::Log::setEcho(true);
    }

    static void pump(int times = 1) {
        for (int i = 0; i < times; ++i) QOR_FrameTimerManager::frameHandle();
    }

    std::vector<std::string> linesOf(engine::LogType type) const {
        std::vector<std::string> lines;
        for (const auto& [t, text] : logged) {
            if (t == type) lines.push_back(text);
        }
        return lines;
    }

    std::vector<std::pair<engine::LogType, std::string>> logged;
};

// A callback target that records the group tick of each run and can act when it runs.
template <typename Group>
struct Recorder {
    explicit Recorder(std::shared_ptr<Group> group) : group(std::move(group)) {}
    Recorder(const Recorder&) = delete;  // callbacks are bound to its address

    void tick() {
        ticks.push_back(group->elapsedTime());
        if (action) action();
    }
    // Also records how many entries the group still holds when the end callback runs.
    void over() {
        overs.push_back(group->elapsedTime());
        sizesAtOver.push_back(group->size());
    }

    engine::Delegate<void()> callback() {
        return engine::Delegate<void()>::bind(this, &Recorder::tick);
    }
    engine::Delegate<void()> onOver() {
        return engine::Delegate<void()>::bind(this, &Recorder::over);
    }

    std::shared_ptr<Group> group;
    std::vector<int> ticks;
    std::vector<int> overs;
    std::vector<std::size_t> sizesAtOver;
    std::function<void()> action;
};
