/*
 * Checks the bookkeeping of file versions: md5 entries for inlay and local files, names to be read
 * from the project folder, and three pack lists. All of it is shared state, some static and some
 * on the single instance, so each test ends with reset(). Otherwise entries would leak into the
 * next test.
 */
#include "resources/FileVersionManager.h"

#include <gtest/gtest.h>

namespace {

class FileVersionManagerTest : public ::testing::Test {
  protected:
    void TearDown() override { FileVersionManager::reset(); }
};

AutoUpdateVo entry(const char* file, const char* md5) {
    AutoUpdateVo vo;
    vo.file = file;
    vo.md5 = md5;
    return vo;
}

TEST_F(FileVersionManagerTest, ListsKeepTheLatestEntryPerFileAndCompareMd5Text) {
    FileVersionManager::addFileToInlayDic(entry("a/b", "m1"));
    FileVersionManager::addFileToLocalDic(entry("a/b", "m1"));
    // Replaces m1 for the same file in the local list only, so the inlay list still matches m1.
    // allFilesDic is keyed by file, so three additions leave one entry.
    FileVersionManager::addFileToLocalDic(entry("a/b", "m2"));
    EXPECT_EQ(FileVersionManager::allFilesDic.size(), 1u);
    EXPECT_TRUE(FileVersionManager::isExistFileInInlay(entry("a/b", "m1")));
    EXPECT_FALSE(FileVersionManager::isExistFileInSd(entry("a/b", "m1")));
    EXPECT_TRUE(FileVersionManager::isExistFileInSd(entry("a/b", "m2")));
    EXPECT_FALSE(FileVersionManager::isExistFileInInlay(entry("a/c", "m1")));
    // md5 texts are compared as they stand.
    EXPECT_FALSE(FileVersionManager::isExistFileInInlay(entry("a/b", "M1")));
}

TEST_F(FileVersionManagerTest, FilesReadFromTheProjectFolder) {
    FileVersionManager& files = FileVersionManager::Instance();
    EXPECT_FALSE(files.needLoadLocal("hotfix"));
    files.addNeedLoadFromLocalFile("hotfix");
    EXPECT_TRUE(files.needLoadLocal("hotfix"));
    // Names are matched whole; sharing the beginning "hotfix" is not enough.
    EXPECT_FALSE(files.needLoadLocal("hotfixpdb"));
    files.allLocalRes = true;
    EXPECT_TRUE(files.needLoadLocal("hotfixpdb"));
}

TEST_F(FileVersionManagerTest, ThePackListsStartEmptyAndAFreshInstanceForgetsThem) {
    for (auto* list : {&FileVersionManager::Instance().inlayPack,
                       &FileVersionManager::Instance().oldUpdatePack,
                       &FileVersionManager::Instance().newUpdatePack}) {
        EXPECT_TRUE(list->files.empty());
        EXPECT_TRUE(list->packMd5.empty());
        // 4000000000 is above the signed 32-bit maximum of 2147483647 but fits an unsigned 32-bit
        // field, so a signed size would break this.
        list->files["a.ab"] = ResUpdateInfo{"a.ab", "m", 4000000000u};
        list->packMd5 = "p";
    }
    EXPECT_EQ(FileVersionManager::Instance().newUpdatePack.files.at("a.ab").size, 4000000000u);
    FileVersionManager::reset();
    // Instance() is asked again because the lists belong to the instance that reset() dropped.
    EXPECT_TRUE(FileVersionManager::Instance().oldUpdatePack.files.empty());
}

}  // namespace
