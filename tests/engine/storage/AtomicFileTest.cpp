/*
 * Checks that replacing a file either puts the complete new content in place or leaves the old
 * file as it was, with no temporary left behind. The failure tests force an error at a different
 * stage each: creating the temporary, writing it and renaming it. Counting folder entries
 * afterwards shows leftovers, as one entry is expected.
 */
#include "engine/storage/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::FileSystem;

TEST(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporary) {
    testsupport::TempFolder dir;
    auto file = dir / "store.txt";
    // The first text is longer, so overwriting in place without shortening the file would leave
    // its tail behind.
    ASSERT_TRUE(AtomicFile::replace(file, std::string_view("first version, long text")));
    ASSERT_TRUE(AtomicFile::replace(file, std::string_view("second")));
    EXPECT_EQ(FileSystem::readAllText(file), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileTest, FailureInReadOnlyFolderKeepsOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    engine::Log::setEcho(false);
    testsupport::TempFolder dir;
    auto file = dir / "store.txt";
    ASSERT_TRUE(AtomicFile::replace(file, std::string_view("good")));
    // Without write permission no new file can be created in the folder, though the old one stays
    // readable.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(AtomicFile::replace(file, std::string_view("new")));
    // Permissions come back before the checks so the temporary folder can be deleted again.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(FileSystem::readAllText(file), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    engine::Log::setEcho(true);
}

TEST(AtomicFileTest, FailedWriteKeepsOldFileAndRemovesTemporary) {
    engine::Log::setEcho(false);
    testsupport::TempFolder dir;
    auto file = dir / "store.txt";
    ASSERT_TRUE(AtomicFile::replace(file, std::string_view("good")));
    {
        // Writing 4096 bytes under a 1024-byte limit fails partway. The inner scope lifts the
        // limit before the checks.
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(AtomicFile::replace(file, std::string(4096, 'x')));
    }
    EXPECT_EQ(FileSystem::readAllText(file), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    engine::Log::setEcho(true);
}

TEST(AtomicFileTest, FailedRenameRemovesTemporary) {
    engine::Log::setEcho(false);
    testsupport::TempFolder dir;
    // A folder under the real name makes the final rename fail after the data was written.
    ASSERT_TRUE(FileSystem::makeDirectories(dir / "target/child"));
    EXPECT_FALSE(AtomicFile::replace(dir / "target", std::string_view("data")));
    EXPECT_TRUE(FileSystem::isDirectory(dir / "target/child"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    engine::Log::setEcho(true);
}

}  // namespace
