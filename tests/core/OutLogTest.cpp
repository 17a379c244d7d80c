/*
 * Sends lines through engine::Log, runs frames and reads back what landed in outLog.txt. Logging
 * only queues text in the static OutLog::mWriteTxt; the next frame or forceUpdate() moves it to
 * the file. Starting an OutLog empties the file and begins the listening, so tests start one
 * before logging the lines they expect to find. A failure that concerns this file drops the queue
 * and turns off the static isCanWriteFile, which a later OutLog does not turn on again.
 */
#include "core/OutLog.h"

#include <gtest/gtest.h>

#include "LoggingTestSupport.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace {

class OutLogTest : public LoggingTest {
  protected:
    std::filesystem::path file() const { return storage / "outLog.txt"; }
    OutLog* startOutLog() {
        OutLog* outLog = engine::GameObject::create("outlog")->addComponent<OutLog>();
        // The component starts during this frame; once it returns, callers can log straight away.
        engine::MainLoop::runFrame();
        return outLog;
    }
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& line : lines(file())) out.push_back(body(line));
        return out;
    }
};

TEST_F(OutLogTest, RecordsErrorsExceptionsAndLuaExceptionsOnTheNextFrame) {
    startOutLog();
    engine::Log::info("plain");
    engine::Log::warning("a warning");
    engine::Log::warning("LuaException: in a warning");
    engine::Log::error("broke");
    engine::Log::write(engine::LogType::Error, "with trace", "at f()");
    engine::Log::exception("thrown", "at g()");
    engine::Log::write(engine::LogType::Assert, "assertion");
    EXPECT_FALSE(engine::FileSystem::exists(file())) << "written inside the hook";
    engine::MainLoop::runFrame();
    // Each recorded message takes two lines, its text and its trace, with the trace empty when
    // there is none: four messages make eight lines. The info line, the plain warning and the
    // assertion are left out, while the other warning counts because of its LuaException text.
    EXPECT_EQ(bodies(), (std::vector<std::string>{"LuaException: in a warning", "", "broke", "",
                                                  "with trace", "at f()", "thrown", "at g()"}));
    EXPECT_TRUE(OutLog::mWriteTxt.empty());
    // The colon at index 19 follows a prefix of 19 characters.
    for (const auto& line : lines(file())) EXPECT_EQ(line[19], ':') << line;
}

TEST_F(OutLogTest, NothingIsRecordedBeforeTheFirstStartAndEachStartEmptiesTheFile) {
    engine::Log::error("too early");
    EXPECT_TRUE(OutLog::mWriteTxt.empty());
    engine::FileSystem::writeAllText(file(), "errors of an earlier scene\n");
    OutLog* first = startOutLog();
    EXPECT_FALSE(engine::FileSystem::exists(file()));
    engine::Log::error("first scene");
    // Writes the queue at once, without waiting for a frame.
    OutLog::forceUpdate();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"first scene", ""}));

    engine::Object::destroy(first->gameObject());
    // The destruction is carried out during this frame, so the first OutLog is gone before the
    // second starts.
    engine::MainLoop::runFrame();
    startOutLog();
    engine::Log::error("second scene");
    engine::MainLoop::runFrame();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"second scene", ""}));
}

TEST_F(OutLogTest, DestroyedOutLogStopsListening) {
    OutLog* outLog = startOutLog();
    engine::Object::destroy(outLog->gameObject());
    engine::MainLoop::runFrame();
    engine::Log::error("after");
    EXPECT_TRUE(OutLog::mWriteTxt.empty());
}

TEST_F(OutLogTest, ScriptLinesJoinTheirValues) {
    startOutLog();
    OutLog::Log({"a", "b", "c"});
    OutLog::forceUpdate();
    // A script line takes a single entry, with no trace line after it.
    EXPECT_EQ(bodies(), std::vector<std::string>{"a, b, c"});
}

TEST_F(OutLogTest, OnlyFailuresOfThisFileStopIt) {
    startOutLog();
    engine::Log::error("pending");
    // The daily log's full disk leaves these lines alone.
    engine::Log::error("Disk full: log/log_20260101.txt");
    // Two messages with a text and a trace entry each; the failure of another file neither clears
    // the queue nor is left out of it.
    EXPECT_EQ(OutLog::mWriteTxt.size(), 4u);
    for (const char* failure : {"Disk full: /x/outLog.txt", "Access to /x/outLog.txt is denied"}) {
        engine::MainLoop::reset();
        resetAll();
        startOutLog();
        engine::Log::error("pending");
        engine::Log::error(failure);
        // The failure message is not queued, and the lines already pending are dropped with it.
        EXPECT_TRUE(OutLog::mWriteTxt.empty()) << failure;
        EXPECT_FALSE(OutLog::isCanWriteFile) << failure;
        engine::Log::error("later");
        engine::MainLoop::runFrame();
        EXPECT_FALSE(engine::FileSystem::exists(file())) << failure;
    }
}

TEST_F(OutLogTest, FailedWriteStopsTheFileForTheRun) {
    startOutLog();
    std::vector<std::string> errors;
    auto id = engine::Log::addListener(
        [&](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(text);
        });
    // A directory in the file's place makes the coming write fail.
    engine::FileSystem::makeDirectories(file());
    engine::Log::error("cannot land");
    engine::MainLoop::runFrame();
    // The first error is the logged line, the second is the report of the failed write, which
    // names the file.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("outLog.txt"), std::string::npos);
    EXPECT_FALSE(OutLog::isCanWriteFile);
    EXPECT_TRUE(OutLog::mWriteTxt.empty());
    engine::MainLoop::runFrame();
    EXPECT_EQ(errors.size(), 2u) << "retried";

    // A later scene's OutLog empties the file but does not write again this run.
    startOutLog();
    engine::Log::error("next scene");
    engine::MainLoop::runFrame();
    EXPECT_FALSE(engine::FileSystem::exists(file()));
    // The listener captures the local `errors` by reference, so it must be removed before that
    // vector goes out of scope.
    engine::Log::removeListener(id);
}

}  // namespace

namespace {

TEST(LogComponentsTest, ScenesCanAddThemByClassName) {
    for (const char* name : {"OutLog", "RemoteLogSender"}) {
        // A null result means that no component is registered under this name in the MainGame
        // module.
        EXPECT_NE(engine::ComponentRegistry::find(engine::ComponentModule::MainGame, name), nullptr)
            << name;
    }
}

}  // namespace
