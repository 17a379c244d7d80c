/*
 * Checks the writer that takes log lines into a queue and puts them in a file named after the day.
 * WriteLog may return before its line is on disk, so the tests call waitUntilWritten before they
 * read the file. Resetting the writer lets one test play two starts of the program.
 */
#include "core/LogWriter.h"

#include <gtest/gtest.h>

#include "LoggingTestSupport.h"
#include "engine/time/DateTime.h"
#include "support/FakeWallClock.h"

namespace {

using LogWriterTest = LoggingTest;

TEST_F(LogWriterTest, LinesReachTheDaysFileInQueueOrder) {
    // One second before midnight, so the ten seconds added below cross into the next day.
    FakeWallClock clock(FakeWallClock::Zone::Utc, engine::DateTime::make(2026, 3, 7, 23, 59, 59));
    LogWriter& writer = LogWriter::getInstance();
    EXPECT_EQ(writer.LogPath(), storage.path().string() + "/log/");
    EXPECT_EQ(writer.filePath(), writer.LogPath() + "log_20260307.txt");
    // The date stays that of the writer's creation.
    clock.advanceSeconds(10);
    for (int i = 0; i < 2000; ++i) writer.WriteLog("line " + std::to_string(i));
    writer.waitUntilWritten();
    auto written = lines(writer.filePath());
    ASSERT_EQ(written.size(), 2000u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(written[i], "line " + std::to_string(i));
}

TEST_F(LogWriterTest, ASecondStartOnTheSameDayAddsToTheFile) {
    LogWriter::getInstance().WriteLog("a much longer first line");
    std::string path = LogWriter::getInstance().filePath();
    // Ends the first writer, so the next getInstance opens the same file anew. The first line is
    // the longer one, so writing over it would leave its tail in the file.
    LogWriter::reset();
    LogWriter::getInstance().WriteLog("second");
    LogWriter::getInstance().waitUntilWritten();
    EXPECT_EQ(lines(path), (std::vector<std::string>{"a much longer first line", "second"}));
}

TEST_F(LogWriterTest, ReleasedWriterDropsLaterLines) {
    LogWriter& writer = LogWriter::getInstance();
    writer.WriteLog("kept");
    // Waiting here makes sure "kept" is on disk before the writer is released.
    writer.waitUntilWritten();
    writer.Release();
    writer.WriteLog("dropped");
    writer.waitUntilWritten();
    EXPECT_EQ(lines(writer.filePath()), std::vector<std::string>{"kept"});
}

TEST_F(LogWriterTest, FileThatCannotBeOpenedIsLoggedAndWritesNothing) {
    // A plain file takes the name of the log folder, so the folder cannot be created and the log
    // file cannot be opened.
    engine::FileSystem::writeAllText(storage / "log", "a file where the folder should be");
    std::vector<std::string> errors;
    auto id = engine::Log::addListener(
        [&](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(text);
        });
    LogWriter& writer = LogWriter::getInstance();
    writer.WriteLog("nowhere to go");
    writer.waitUntilWritten();
    // Messages can be held back until they are delivered on the main thread, so this comes before
    // the listener is removed and the errors are checked.
    engine::Log::deliverPending();
    engine::Log::removeListener(id);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("log file cannot be opened"), std::string::npos);
    // The file in the way must not have been replaced by a folder.
    EXPECT_TRUE(engine::FileSystem::isFile(storage / "log"));
}

}  // namespace
