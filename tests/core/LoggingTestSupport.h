/*
 * Gives the log tests a common base: a temporary storage folder, a manual clock and log sinks at
 * their initial state, with helpers that read a log file back. The same reset runs before and
 * after a test, so its sinks and settings do not carry over to the next one.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogWriter.h"
#include "core/OutLog.h"
#include "core/RemoteLogSender.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/MainLoop.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "support/TempFolder.h"

// A fresh storage folder, the log sinks' statics at their initial values and no log filter.
class LoggingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        // Messages left from earlier are delivered now, before a test adds a listener that would
        // receive them.
        engine::Log::deliverPending();
        engine::MainLoop::reset();
        engine::Time::useManualClock();
        // This has to precede the first use of a sink, since the log file's path is built from it.
        engine::Application::setStorageFolder(storage.path());
        resetAll();
    }
    void TearDown() override {
        engine::MainLoop::reset();
        // The sinks are let go while the storage folder is still set.
        resetAll();
        engine::Log::deliverPending();
        engine::Application::reset();
        engine::Log::setEcho(true);
    }

    static void resetAll() {
        LogWriter::reset();
        OutLog::reset();
        RemoteLogSender::reset();
        ServerConfig::reset();
        SceneData::reset();
        GameConfigParams::reset();
        engine::Log::setFilter({});
    }

    static std::vector<std::string> lines(const std::filesystem::path& path) {
        std::vector<std::string> out;
        auto text = engine::FileSystem::readAllText(path);
        // A missing file reads like an empty one.
        if (!text) return out;
        std::size_t start = 0;
        // A last piece without a newline is left out: "a\nb" gives just "a".
        for (auto end = text->find('\n'); end != std::string::npos; end = text->find('\n', start)) {
            out.push_back(text->substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

    // The part after the time prefix "yyyy/MM/dd HH:mm:ss:".
    static std::string body(const std::string& line) {
        // Ten characters of date, a space, eight of time and a colon make 20; a shorter line has
        // no body.
        return line.size() < 20 ? std::string() : line.substr(20);
    }

    testsupport::TempFolder storage;
};
