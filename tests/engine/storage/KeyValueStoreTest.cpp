#include <fstream>
#include <sstream>

#include "engine/storage/KeyValueStore.h"
#include "support/EngineTestFixture.h"
#include "support/FileSizeLimit.h"

using engine::KeyValueStore;

class KeyValueStoreTest : public EngineTest {
  protected:
    std::filesystem::path storage;

    void SetUp() override {
        EngineTest::SetUp();
        storage = scratchFolder("prefs");
        engine::Application::setStorageFolder(storage);
        KeyValueStore::reload();
    }
    void TearDown() override {
        KeyValueStore::reload();
        std::filesystem::remove_all(storage);
        EngineTest::TearDown();
    }
    std::filesystem::path file() const { return storage / KeyValueStore::kFileName; }
    std::string fileText() const {
        std::ifstream in(file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(KeyValueStoreTest, RoundTripThroughTheFile) {
    KeyValueStore::setInt("userId", 42);
    KeyValueStore::setFloat("volume", 2.0f);
    KeyValueStore::setString("lang", "en");
    KeyValueStore::setString("gone", "x");
    KeyValueStore::deleteKey("gone");
    ASSERT_TRUE(KeyValueStore::save());
    KeyValueStore::reload();

    EXPECT_EQ(KeyValueStore::getInt("userId"), 42);
    EXPECT_FLOAT_EQ(KeyValueStore::getFloat("volume"), 2.0f);
    EXPECT_EQ(KeyValueStore::getString("lang"), "en");
    EXPECT_FALSE(KeyValueStore::hasKey("gone"));
    // Another kind than stored reads as the default.
    EXPECT_EQ(KeyValueStore::getInt("volume", -1), -1);
    EXPECT_EQ(KeyValueStore::getString("userId", "none"), "none");
    EXPECT_FLOAT_EQ(KeyValueStore::getFloat("missing", 0.5f), 0.5f);
    KeyValueStore::deleteAll();
    EXPECT_FALSE(KeyValueStore::hasKey("userId"));
}

TEST_F(KeyValueStoreTest, SaveReplacesTheFileWhole) {
    KeyValueStore::setInt("a", 1);
    ASSERT_TRUE(KeyValueStore::save());
    KeyValueStore::setInt("a", 2);
    ASSERT_TRUE(KeyValueStore::save());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage),
                            std::filesystem::directory_iterator()),
              1);  // no temporary left beside the file
    EXPECT_NE(fileText().find("2"), std::string::npos);

    // A write that fails half-way: the save fails and the old file stays.
    KeyValueStore::setInt("a", 3);
    KeyValueStore::setString("filler", std::string(4096, 'x'));
    {
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(KeyValueStore::save());
    }
    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getInt("a"), 2);
    EXPECT_FALSE(KeyValueStore::hasKey("filler"));
}

TEST_F(KeyValueStoreTest, DamagedFilesReadAsEmpty) {
    for (const char* damaged : {"{\"a\": 1", "[1, 2]", "", "\x01\x02garbage"}) {
        std::filesystem::create_directories(storage);
        std::ofstream(file(), std::ios::trunc) << damaged;
        KeyValueStore::reload();
        problems.clear();
        EXPECT_FALSE(KeyValueStore::hasKey("a")) << damaged;
        EXPECT_TRUE(logged("damaged")) << damaged;
    }
    // Values of kinds the store never writes are left out.
    std::ofstream(file(), std::ios::trunc) << R"({"a": 1, "b": [1], "c": {"x": 1}, "d": null})";
    KeyValueStore::reload();
    EXPECT_TRUE(KeyValueStore::hasKey("a"));
    EXPECT_FALSE(KeyValueStore::hasKey("b"));
    EXPECT_FALSE(KeyValueStore::hasKey("d"));
}

TEST_F(KeyValueStoreTest, FileListsKeysInTheOrderTheyWereFirstSet) {
    for (int i = 0; i < 10; ++i) KeyValueStore::setInt("k" + std::to_string(i), i);
    KeyValueStore::setString("k3", "three");
    KeyValueStore::deleteKey("k5");
    KeyValueStore::setFloat("k5", 0.5f);
    KeyValueStore::setInt("k0", -1);
    ASSERT_TRUE(KeyValueStore::save());
    EXPECT_EQ(fileText(),
              "{\n\t\"k0\": -1,\n\t\"k1\": 1,\n\t\"k2\": 2,\n\t\"k3\": \"three\",\n\t\"k4\": 4,\n"
              "\t\"k6\": 6,\n\t\"k7\": 7,\n\t\"k8\": 8,\n\t\"k9\": 9,\n\t\"k5\": 0.5\n}");
}

TEST_F(KeyValueStoreTest, FileReadKeepsItsOrderWhenSavedAgain) {
    std::filesystem::create_directories(storage);
    std::ofstream(file()) << R"({"k1": 1, "list": [1], "k0": "a", "k1": 2})";
    KeyValueStore::reload();
    KeyValueStore::setInt("k2", 2);
    ASSERT_TRUE(KeyValueStore::save());
    // A repeated key keeps its first place and its last value.
    EXPECT_EQ(fileText(), "{\n\t\"k1\": 2,\n\t\"k0\": \"a\",\n\t\"k2\": 2\n}");
}
