/*
 * Drives the time-sliced unpacker: decompress takes an archive, then repeated onEnterFrame calls
 * hand its files to a receiver, returning 0 while work remains and 1 when finished or idle. The
 * receiver advances the manual clock, so a test sets how many files fit in one call. The manager
 * is a single shared instance, so each test has to leave it idle for the next.
 */
#include "resources/ZipManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/storage/ZipWriter.h"
#include "support/EngineTestFixture.h"

namespace {

// Unpacks archives written by the engine's zip writer; each file handed over costs
// `secondsPerFile` on the manual clock.
class ZipManagerTest : public EngineTest {
  protected:
    // Finishes any unpacking a failed test left behind, while this object still exists: the
    // receiver is bound to it and would otherwise be called after its destruction.
    void TearDown() override {
        while (ZipManager::getInstance().busy()) ZipManager::getInstance().onEnterFrame();
        EngineTest::TearDown();
    }

    void start(const engine::ZipWriter& writer) {
        auto bytes = std::make_shared<const engine::Bytes>(*writer.finish());
        ASSERT_TRUE(ZipManager::getInstance().decompress(bytes, receiver()));
    }
    ZipManager::zipOutDelegate receiver() {
        return ZipManager::zipOutDelegate::bind(static_cast<ZipManagerTest*>(this),
                                                &ZipManagerTest::onFile);
    }
    // The clock moves during the handover, so the manager sees the cost of a file before it
    // decides whether to start another.
    void onFile(const std::string& name, const engine::Bytes& bytes) {
        files.emplace_back(name, std::string(engine::asText(bytes)));
        engine::Time::advanceManualClock(secondsPerFile);
    }
    // The results of onEnterFrame until it returns 1.
    std::vector<int> runToEnd() {
        // The cap of 100 calls turns an unpack that never finishes into a failed comparison rather
        // than a hang.
        std::vector<int> results;
        do {
            results.push_back(ZipManager::getInstance().onEnterFrame());
        } while (results.back() == 0 && results.size() < 100);
        return results;
    }

    std::vector<std::pair<std::string, std::string>> files;
    // At zero no time passes, so a whole archive fits into one call.
    double secondsPerFile = 0;
};

TEST_F(ZipManagerTest, FilesArriveByBareNameInArchiveOrderAndFoldersAreSkipped) {
    engine::ZipWriter writer;
    writer.addDirectory("a/");
    writer.addFile("a/x.txt", std::string_view("first"));
    writer.addFile("y.txt", std::string(2000, 'y'));
    writer.addFile("b/x.txt", std::string_view("second"));
    start(writer);
    EXPECT_EQ(runToEnd(), std::vector<int>{1});
    ASSERT_EQ(files.size(), 3u);
    // Both x.txt files arrive: dropping the folder makes the names collide, and they are neither
    // merged nor skipped.
    EXPECT_EQ(files[0], (std::pair<std::string, std::string>{"x.txt", "first"}));
    EXPECT_EQ(files[1].first, "y.txt");
    EXPECT_EQ(files[1].second, std::string(2000, 'y')) << "read in several chunks";
    EXPECT_EQ(files[2], (std::pair<std::string, std::string>{"x.txt", "second"}));
    EXPECT_FALSE(ZipManager::getInstance().busy());
}

TEST_F(ZipManagerTest, EmptyArchiveIsDoneAtOnce) {
    // libzip writes nothing for an archive without entries; this is the end record alone.
    engine::Bytes empty{0x50, 0x4b, 0x05, 0x06};
    // The signature plus zeros up to 22 bytes, the size of an end record without a comment; its
    // zero counts declare no entries.
    empty.resize(22);
    ASSERT_TRUE(ZipManager::getInstance().decompress(
        std::make_shared<const engine::Bytes>(std::move(empty)), receiver()));
    EXPECT_EQ(ZipManager::getInstance().onEnterFrame(), 1);
    EXPECT_FALSE(ZipManager::getInstance().busy());
    EXPECT_EQ(ZipManager::getInstance().onEnterFrame(), 1) << "idle";
}

TEST_F(ZipManagerTest, ManyFilesTakeSeveralSlices) {
    engine::ZipWriter writer;
    for (int i = 0; i < 7; ++i) writer.addFile("f" + std::to_string(i), std::string_view("x"));
    start(writer);
    // Three files fit in 10 ms at 4 ms each: 3 + 3 + 1, then the call that finds no more.
    secondsPerFile = 0.004;
    // The third call delivers f6 at 4 ms, still within the slice, so it goes on to find the end
    // and returns 1 itself.
    EXPECT_EQ(runToEnd(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(files.size(), 7u);
}

TEST_F(ZipManagerTest, EveryCallHandsOverAtLeastOneFile) {
    engine::ZipWriter writer;
    for (int i = 0; i < 3; ++i) writer.addFile("f" + std::to_string(i), std::string_view("x"));
    start(writer);
    secondsPerFile = 1;
    // One second overruns the slice on the first file, so even the last file's call returns 0 and
    // a fourth is needed to find the end.
    EXPECT_EQ(runToEnd(), (std::vector<int>{0, 0, 0, 1}));
}

// A refused archive must leave the manager idle, so the next onEnterFrame reports 1 straight away.
TEST_F(ZipManagerTest, BytesThatAreNotAnArchiveAreRefused) {
    auto junk = std::make_shared<const engine::Bytes>(engine::Bytes{1, 2, 3, 4});
    EXPECT_FALSE(ZipManager::getInstance().decompress(junk, receiver()));
    EXPECT_FALSE(ZipManager::getInstance().busy());
    EXPECT_EQ(ZipManager::getInstance().onEnterFrame(), 1);
    problems.clear();
}

}  // namespace
