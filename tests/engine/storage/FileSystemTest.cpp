/*
 * Checks the static file functions against real folders, with a fresh temporary folder per test so
 * that no test sees another's files.
 */
#include "engine/storage/FileSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/TempFolder.h"

namespace {

using engine::FileSystem;

TEST(FileSystemTest, WriteReadAppendAndLength) {
    testsupport::TempFolder dir;
    auto file = dir / "sub/deeper/a.txt";
    // Neither `sub` nor `deeper` exists yet, so the write has to create the parent folders. The
    // three leading bytes are a UTF-8 byte order mark: reading as text drops it, while reading as
    // bytes keeps it, giving 3 + 5 = 8.
    ASSERT_TRUE(FileSystem::writeAllText(file, "\xEF\xBB\xBFhello"));
    EXPECT_EQ(FileSystem::readAllText(file), "hello");
    EXPECT_EQ(FileSystem::readAllBytes(file)->size(), 8u);
    ASSERT_TRUE(FileSystem::appendLine(file, " world"));
    EXPECT_EQ(FileSystem::readAllText(file), "hello world\n");
    // 3 mark bytes, 5 for "hello", 6 for " world" and 1 for the newline that appendLine adds.
    EXPECT_EQ(FileSystem::length(file), 15);
    EXPECT_TRUE(FileSystem::isFile(file));
    EXPECT_FALSE(FileSystem::isDirectory(file));
}

TEST(FileSystemTest, MissingFilesAnswerEmpty) {
    engine::Log::setEcho(false);
    testsupport::TempFolder dir;
    EXPECT_FALSE(FileSystem::readAllBytes(dir / "none"));
    EXPECT_FALSE(FileSystem::readAllText(dir / "none"));
    EXPECT_EQ(FileSystem::length(dir / "none"), -1);
    EXPECT_FALSE(FileSystem::exists(dir / "none"));
    // Removing something that is not there counts as success, so callers need no check beforehand.
    EXPECT_TRUE(FileSystem::remove(dir / "none"));
    EXPECT_TRUE(FileSystem::listFolders(dir / "none").empty());
    engine::Log::setEcho(true);
}

TEST(FileSystemTest, ListsFoldersSortedWithHiddenFlag) {
    testsupport::TempFolder dir;
    for (auto name : {"b", "a", ".hidden"}) ASSERT_TRUE(FileSystem::makeDirectories(dir / name));
    ASSERT_TRUE(FileSystem::writeAllText(dir / "file", "x"));
    EXPECT_EQ(FileSystem::listFolders(dir.path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(FileSystem::listFolders(dir.path(), true),
              (std::vector<std::string>{".hidden", "a", "b"}));
    EXPECT_TRUE(FileSystem::remove(dir / "a"));
    EXPECT_FALSE(FileSystem::exists(dir / "a"));
}

TEST(FileSystemTest, SharedStreamsSeeEachOthersWrites) {
    testsupport::TempFolder dir;
    auto writer = FileSystem::openShared(dir / "shared.bin");
    auto reader = FileSystem::openShared(dir / "shared.bin");
    ASSERT_TRUE(writer && reader);
    *writer << "abc";
    // The text may still sit in the writer's own buffer; without the flush the reader could find
    // the file empty.
    writer->flush();
    std::string text;
    *reader >> text;
    EXPECT_EQ(text, "abc");
}

}  // namespace
