#include "resources/QOR_AutoUpdateUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::FileSystem;

// Every file under the folder, relative names sorted.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) names.push_back(fs::relative(item.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool save(const fs::path& root, std::string_view name, std::string_view content) {
    return QOR_AutoUpdateUtil::saveFileToLocale(root, name, engine::asBytes(content));
}

class SaveFileTest : public ::testing::Test {
  protected:
    testsupport::TempFolder temp;
    fs::path root = temp / "MMOResources/Android";
    LogCapture log;
};

TEST_F(SaveFileTest, WritesAndReplacesFilesUnderTheRoot) {
    EXPECT_TRUE(save(root, "maps/s1/a.jpg", "first"));
    EXPECT_TRUE(save(root, "maps\\s1\\a.jpg", "second"));
    EXPECT_TRUE(save(root, "./configs/config.bin", "pack"));
    // The local root is written with its trailing '/'.
    EXPECT_TRUE(save(root.string() + "/", "maps/s1/a.jpg", "second"));
    EXPECT_EQ(FileSystem::readAllText(root / "maps/s1/a.jpg"), "second");
    EXPECT_EQ(FileSystem::readAllText(root / "configs/config.bin"), "pack");
    // No temporary file is left beside them.
    EXPECT_EQ(filesUnder(temp.path()),
              (std::vector<std::string>{"MMOResources/Android/configs/config.bin",
                                        "MMOResources/Android/maps/s1/a.jpg"}));
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(SaveFileTest, EmptyContentWritesNothing) {
    ASSERT_TRUE(save(root, "a.txt", "kept"));
    EXPECT_FALSE(save(root, "a.txt", ""));
    EXPECT_FALSE(save(root, "b.txt", ""));
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "kept");
    EXPECT_FALSE(FileSystem::exists(root / "b.txt"));
}

TEST_F(SaveFileTest, NamesThatLeaveTheRootAreRefused) {
    using namespace std::string_literals;
    ASSERT_TRUE(save(root, "a.txt", "kept"));
    fs::create_directories(temp / "outside");
    fs::create_symlink(temp / "outside", root / "link");
    for (std::string name :
         {"../escape.txt"s, "maps/../../escape.txt"s, "..\\escape.txt"s,
          (temp / "abs.txt").string(), "\\abs.txt"s, "C:/escape.txt"s, "c:escape.txt"s,
          "a.txt\0.png"s, "maps//a.jpg"s, "maps/"s, ""s, "link/escape.txt"s}) {
        log.errors.clear();
        EXPECT_FALSE(save(root, name, "bad")) << name;
        EXPECT_FALSE(log.errors.empty()) << name;
    }
    EXPECT_EQ(filesUnder(temp.path()), std::vector<std::string>{"MMOResources/Android/a.txt"});
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "kept");
}

TEST_F(SaveFileTest, AFailedWriteReportsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(save(root, "a.txt", "old"));
    {
        testsupport::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(save(root, "a.txt", "a longer new content"));
    }
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "old");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind("文件保存失败:", 0), 0u) << log.errors[0];

    // A file where the file's folder should be.
    ASSERT_TRUE(save(root, "blocker", "file"));
    EXPECT_FALSE(save(root, "blocker/x.bin", "content"));
    EXPECT_FALSE(save("", "a.txt", "no root"));
    EXPECT_EQ(filesUnder(temp.path()), (std::vector<std::string>{"MMOResources/Android/a.txt",
                                                                 "MMOResources/Android/blocker"}));
}

}  // namespace
