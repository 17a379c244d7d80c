/*
 * Checks the launch parameters, an ordered list of key and value pairs read from lines of
 * "key,value" text. Tests feed text through readFromText, setParam, setData or the launch files,
 * and read it back with getParam, hasParam and getString, which also shows the order. The store is
 * global, so TearDown resets it together with the application folders.
 */
#include "resources/GameConfigParams.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "support/TempFolder.h"

namespace {

using Store = GameConfigParams::Store;

class GameConfigParamsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        GameConfigParams::reset();
        engine::Application::reset();
    }
};

TEST_F(GameConfigParamsTest, OnlyTwoFieldLinesCountInFirstInsertionOrder) {
    // Traced line by line: "#b,2" is a comment, "d,4,5" has three fields and "e" has one, so all
    // three drop out. ",6" and "f," have two fields and stay despite an empty key or value. The
    // final "a,7" overwrites the first entry where it stands. updateserver and api_ip are appended
    // empty when the text lacks them.
    GameConfigParams::readFromText("a,1\r\n#b,2\r\n c,3\r\nd,4,5\r\ne\r\n,6\r\nf,\r\na,7");
    EXPECT_EQ(GameConfigParams::getString(),
              "a,7\r\n c,3\r\n,6\r\nf,\r\nupdateserver,\r\napi_ip,\r\n");
    EXPECT_FALSE(GameConfigParams::hasParam("d"));
    EXPECT_FALSE(GameConfigParams::hasParam("#b"));
    EXPECT_TRUE(GameConfigParams::hasParam("f"));
}

TEST_F(GameConfigParamsTest, LinesAreTakenAsTheyStand) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    // Blanks are trimmed at the two ends of the whole text but not inside it, so " #x" on a second
    // line keeps its blank and is no comment. A line end takes one \r, which leaves "1\r" from
    // "1\r\r\n". Only updateserver and api_ip are URL-decoded, with + becoming a blank; "other"
    // keeps its text.
    for (const Case& c :
         {Case{"x#,1", "x#", "1"}, Case{"x,a#b", "x", "a#b"}, Case{"x, 1", "x", " 1"},
          Case{"a,0\n #x,1", " #x", "1"}, Case{"x,1\r\r\ny,2", "x", "1\r"},
          Case{"\n\n  x,1  \n", "x", "1"},
          Case{"updateserver,http%3A%2F%2Fh%2Fa", "updateserver", "http://h/a"},
          Case{"api_ip,a+b%20c", "api_ip", "a b c"}, Case{"other,a+b%20c", "other", "a+b%20c"}}) {
        GameConfigParams::readFromText(c.text);
        EXPECT_TRUE(GameConfigParams::hasParam(c.key)) << c.text;
        EXPECT_EQ(GameConfigParams::getParam(c.key), c.value) << c.text;
    }
    GameConfigParams::readFromText("#x,1");
    EXPECT_FALSE(GameConfigParams::hasParam("#x"));
}

TEST_F(GameConfigParamsTest, ReadingAgainDropsEveryEarlierValue) {
    GameConfigParams::readFromText("a,1");
    GameConfigParams::setParam("set", "by hand");
    GameConfigParams::readFromText("b,2");
    EXPECT_FALSE(GameConfigParams::hasParam("a"));
    EXPECT_FALSE(GameConfigParams::hasParam("set"));
    EXPECT_EQ(GameConfigParams::getString(), "b,2\r\nupdateserver,\r\napi_ip,\r\n");
}

TEST_F(GameConfigParamsTest, SetParamOverwritesInPlace) {
    GameConfigParams::setParam("one", "1");
    GameConfigParams::setParam("two", "2");
    GameConfigParams::setParam("one", "again");
    // No updateserver or api_ip here: reading text adds those two, setParam does not.
    EXPECT_EQ(GameConfigParams::getString(), "one,again\r\ntwo,2\r\n");
    EXPECT_EQ(GameConfigParams::getParam("missing"), "");
}

TEST_F(GameConfigParamsTest, SetDataSharesTheGivenStore) {
    auto store = std::make_shared<Store>(Store{{"k", "v"}});
    GameConfigParams::setData(store);
    // Added through the test's own pointer after setData, so it is seen only because the store is
    // shared and not copied.
    store->emplace_back("later", "seen");
    EXPECT_EQ(GameConfigParams::getParam("later"), "seen");

    GameConfigParams::setData(nullptr);
    EXPECT_FALSE(GameConfigParams::IsActive());
    EXPECT_FALSE(GameConfigParams::hasParam("k"));
    EXPECT_EQ(GameConfigParams::getParam("k"), "");
    EXPECT_EQ(GameConfigParams::getString(), "");
    // With no store set, reads give empty answers, and the first write creates a new store.
    GameConfigParams::setParam("k", "new");
    EXPECT_TRUE(GameConfigParams::IsActive());
    EXPECT_EQ(GameConfigParams::getParam("k"), "new");
}

TEST_F(GameConfigParamsTest, ForeignEditionsAndPaths) {
    for (const char* value : {"ko", "hk", "en", "ru", "vn", "enhw"}) {
        EXPECT_TRUE(GameConfigParams::isForgien(value)) << value;
    }
    // "EN" shows that case matters; "kor" and "xen" show that the whole value must match a code.
    for (const char* value : {"cn", "", "EN", "kor", "xen"}) {
        EXPECT_FALSE(GameConfigParams::isForgien(value)) << value;
    }
    EXPECT_TRUE(GameConfigParams::isForgienPath("a/trunk_vn/b"));
    EXPECT_TRUE(GameConfigParams::isForgienPath("trunk_ru"));
    EXPECT_FALSE(GameConfigParams::isForgienPath("a/trunk_cn"));
    EXPECT_FALSE(GameConfigParams::isForgienPath("a/trunk_EN"));
}

TEST_F(GameConfigParamsTest, TestFileInStorageReplacesThePackageText) {
    testsupport::TempFolder package, storage;
    engine::Application::setPackageFolder(package.path());
    engine::Application::setStorageFolder(storage.path());
    // Neither file exists yet, so this read has to fail; the log echo is off just for that.
    engine::Log::setEcho(false);
    EXPECT_FALSE(GameConfigParams::readLaunchConfig());
    engine::Log::setEcho(true);

    engine::FileSystem::writeAllText(package / "GameConfig", "from,package");
    ASSERT_TRUE(GameConfigParams::readLaunchConfig());
    EXPECT_EQ(GameConfigParams::getParam("from"), "package");

    // The package file is still there, so reading "test" shows that the storage file takes
    // precedence.
    engine::FileSystem::writeAllText(storage / "TestConfig.txt", "from,test");
    ASSERT_TRUE(GameConfigParams::readLaunchConfig());
    EXPECT_EQ(GameConfigParams::getParam("from"), "test");
}

}  // namespace
