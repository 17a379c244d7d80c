/*
 * Gives engine tests a known start and records what goes wrong. SetUp() resets the shared engine
 * state and adds a log listener that fills `problems`; the test then moves time with frame() or
 * frames() and looks for text with logged(). A component that writes its lifecycle calls to a
 * journal lets tests compare the order of those calls across objects.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Messenger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

// A fresh engine on the manual clock; frames advance by hand, 1/30 s each.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        engine::MainLoop::reset();
        engine::Messenger::clear();
        engine::Application::reset();
        engine::Time::useManualClock();
        engine::Time::reset();
        // The listener captures this, so TearDown() has to remove it before the fixture is
        // destroyed.
        listener_ = engine::Log::addListener(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Log) problems.push_back(text);
            });
    }
    void TearDown() override {
        // Reset while the listener is still registered, so that warnings from the teardown can
        // still reach `problems`.
        engine::MainLoop::reset();
        engine::Log::removeListener(listener_);
    }

    void frame(double seconds = 1.0 / 30) {
        // The clock moves first, so the frame runs at the new time; frames(30) adds up to about
        // one second.
        engine::Time::advanceManualClock(seconds);
        engine::MainLoop::runFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // An empty folder of this test's own, under the system's temporary folder.
    static std::filesystem::path scratchFolder(const std::string& purpose) {
        // Purpose "save" in the test Loads of process 42 gives "engine-save-42-Loads"; the process
        // id keeps parallel runs apart. This needs a running test, as current_test_info() is null
        // outside one.
        auto folder = std::filesystem::temp_directory_path() /
                      ("engine-" + purpose + "-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A second call with the same purpose in one test empties the folder again.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Matches any part of a line, case included. Plain log lines are not kept in `problems`, so
    // they are not found here.
    bool logged(const std::string& part) const {
        for (const auto& line : problems) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Warnings, errors and exceptions logged during the test.
    std::vector<std::string> problems;

  private:
    std::size_t listener_ = 0;
};

// Writes each lifecycle call as "<object>:<call>" into a shared journal.
class Recorder : public engine::Component {
  public:
    explicit Recorder(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

    // Not owned: it must outlive the last lifecycle call on this component. With null, calls go
    // unrecorded.
    std::vector<std::string>* journal_;

  protected:
    void note(const char* what) {
        if (journal_) journal_->push_back(name() + ":" + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationQuit() override { note("OnApplicationQuit"); }
};
