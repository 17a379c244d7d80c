/*
 * Exercises the key-value store through its static interface and through the JSON file it writes.
 * The fixture points the application's storage folder at a scratch folder, and reload() makes the
 * store forget what it holds in memory, so the values read next come from the disk. Tests
 * therefore follow the path set, save, reload, get, or write a file by hand and reload to see how
 * it is understood. The store is shared by the whole process, which is why both set-up and
 * tear-down reload it.
 */
#include <fstream>
#include <sstream>

#include "engine/codec/JsonReader.h"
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
        // The folder must be set before the reload, or the store could still take its values from
        // the previous folder.
        engine::Application::setStorageFolder(storage);
        KeyValueStore::reload();
    }
    void TearDown() override {
        // Drops values a test left unsaved, so they cannot show up in the next test.
        KeyValueStore::reload();
        std::filesystem::remove_all(storage);
        EngineTest::TearDown();
    }
    std::filesystem::path file() const { return storage / KeyValueStore::kFileName; }
    // Gives the file's exact text for comparing layout and order; a file that cannot be opened
    // gives an empty string.
    std::string fileText() const {
        std::ifstream in(file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(KeyValueStoreTest, RoundTripThroughTheFile) {
    KeyValueStore::setInt("userId", 42);
    // A whole number on purpose: the file must still show that it was a float, or after the reload
    // it would read back as an int.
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
    // Counts the entries in the folder by walking from the first to the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(storage),
                            std::filesystem::directory_iterator()),
              1);  // no temporary left beside the file
    EXPECT_NE(fileText().find("2"), std::string::npos);

    // A write that fails half-way: the save fails and the old file stays.
    KeyValueStore::setInt("a", 3);
    // 4096 bytes of filler cannot fit under the 1024-byte limit set below, so the write is bound
    // to break off.
    KeyValueStore::setString("filler", std::string(4096, 'x'));
    {
        // The limit holds for this block, so the reload and later tests run without it.
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(KeyValueStore::save());
    }
    // Memory still holds 3 and the filler. Reloading discards them, so the 2 seen next can only
    // come from the file of the last good save.
    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getInt("a"), 2);
    EXPECT_FALSE(KeyValueStore::hasKey("filler"));
}

TEST_F(KeyValueStoreTest, DamagedFilesReadAsEmpty) {
    // In turn: an object that is not closed, a root that is not an object, an empty file, and
    // bytes that are not JSON.
    for (const char* damaged : {"{\"a\": 1", "[1, 2]", "", "\x01\x02garbage"}) {
        std::filesystem::create_directories(storage);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store reads the file.
        std::ofstream(file(), std::ios::trunc) << damaged;
        KeyValueStore::reload();
        // Clearing after the reload loses nothing, because the file is read at the first access
        // that follows, here hasKey, and the message is logged then.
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

// Overwriting a key keeps its place even when the kind changes, as for k3 and k0. Deleting forgets
// the place, so k5 comes back behind k9.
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

// Order has to survive a load as well as a save. The unsupported list is dropped on reading, and
// the new k2 goes to the end.
TEST_F(KeyValueStoreTest, FileReadKeepsItsOrderWhenSavedAgain) {
    std::filesystem::create_directories(storage);
    std::ofstream(file()) << R"({"k1": 1, "list": [1], "k0": "a", "k1": 2})";
    KeyValueStore::reload();
    KeyValueStore::setInt("k2", 2);
    ASSERT_TRUE(KeyValueStore::save());
    // A repeated key keeps its first place and its last value.
    EXPECT_EQ(fileText(), "{\n\t\"k1\": 2,\n\t\"k0\": \"a\",\n\t\"k2\": 2\n}");
}

TEST_F(KeyValueStoreTest, ReadingAnotherKindThanStoredGivesTheDefault) {
    KeyValueStore::setInt("int", 3);
    KeyValueStore::setFloat("float", 2.0f);
    // A digit held as text must not be converted when read as a number.
    KeyValueStore::setString("text", "4");
    enum class As { Int, Float, String };
    struct Read {
        const char* key;
        As as;
    };
    const Read wrongKinds[] = {{"int", As::Float},    {"int", As::String}, {"float", As::Int},
                               {"float", As::String}, {"text", As::Int},   {"text", As::Float}};
    // The first pass reads the values from memory, the second after a trip through the file, since
    // the kind has to be kept in both.
    for (bool fromFile : {false, true}) {
        if (fromFile) {
            ASSERT_TRUE(KeyValueStore::save());
            KeyValueStore::reload();
        }
        for (const Read& read : wrongKinds) {
            // Indexed by the value of As, so the names must stay in the order of the enumerators.
            const char* kinds[] = {"int", "float", "string"};
            SCOPED_TRACE(std::string(read.key) + " read as " + kinds[static_cast<int>(read.as)] +
                         (fromFile ? " from the file" : ""));
            switch (read.as) {
                case As::Int:
                    EXPECT_EQ(KeyValueStore::getInt(read.key, -1), -1);
                    break;
                case As::Float:
                    // The default differs from the stored 3 and from anything "4" could convert
                    // to, so a silent conversion would show.
                    EXPECT_FLOAT_EQ(KeyValueStore::getFloat(read.key, -1.5f), -1.5f);
                    break;
                case As::String:
                    EXPECT_EQ(KeyValueStore::getString(read.key, "none"), "none");
                    break;
            }
        }
    }
}

// Scripts store any bytes as a string: Latin-1 text, cut sequences, overlong and surrogate
// forms, binary with zero bytes.
const std::string kNotUtf8[] = {
    "caf\xe9",          "\xff\xfe",          std::string("\x00\x80\x00", 3),
    "\xe2\x82",         "\xc0\xaf",          "\xed\xa0\x80",
    "\xf4\x90\x80\x80", "ok\xef\xbf\xbd\xff"};

// Byte strings that JSON text cannot carry are stored in another form, an object in place of a
// plain string, and must come back byte for byte.
TEST_F(KeyValueStoreTest, StringsThatAreNotUtf8AreKeptExactly) {
    KeyValueStore::setInt("before", 1);
    for (std::size_t i = 0; i < std::size(kNotUtf8); ++i)
        KeyValueStore::setString("bytes" + std::to_string(i), kNotUtf8[i]);
    // U+FFFD is also what decoders put in place of broken bytes. Here it is real text, so its
    // presence must not make the string count as binary.
    KeyValueStore::setString("text", "\xe2\x82\xac \xef\xbf\xbd");  // valid: a euro sign, U+FFFD
    bool saved = false;
    // The result is assigned inside the macro because ASSERT_NO_THROW yields no value itself.
    ASSERT_NO_THROW(saved = KeyValueStore::save());
    ASSERT_TRUE(saved);
    KeyValueStore::reload();
    for (std::size_t i = 0; i < std::size(kNotUtf8); ++i)
        EXPECT_EQ(KeyValueStore::getString("bytes" + std::to_string(i)), kNotUtf8[i]) << i;
    EXPECT_EQ(KeyValueStore::getString("text"), "\xe2\x82\xac \xef\xbf\xbd");
    EXPECT_EQ(KeyValueStore::getInt("before"), 1);
    // Still a JSON file whose UTF-8 texts are plain strings, as readers of older files expect.
    auto file = engine::JsonReader::parse(fileText());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ((*file)["text"], "\xe2\x82\xac \xef\xbf\xbd");
    EXPECT_EQ((*file)["before"], 1);
    EXPECT_TRUE((*file)["bytes0"].is_object());
    // Storing such strings is normal use, so nothing may have been logged as a problem.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// An object counts as bytes when it has the single member base64 with valid base64 text. "/w=="
// decodes to the one byte 0xff. A wrong alphabet, an extra member or a number in place of the text
// makes the entry be left out, without harming its neighbours.
TEST_F(KeyValueStoreTest, BytesFormOnlyCountsWhenWellMade) {
    std::filesystem::create_directories(storage);
    std::ofstream(file()) << R"({"good": {"base64": "/w=="}, "text": "a", "bad": {"base64": "!"},)"
                          << R"( "more": {"base64": "/w==", "x": 1}, "number": {"base64": 1}})";
    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getString("good"), "\xff");
    EXPECT_EQ(KeyValueStore::getString("text"), "a");
    for (const char* key : {"bad", "more", "number"})
        EXPECT_FALSE(KeyValueStore::hasKey(key)) << key;
}

// Keys have no byte form as values do, so the setters turn such a key away at once and log it. The
// later save then succeeds with the remaining keys.
TEST_F(KeyValueStoreTest, KeyThatIsNotUtf8IsRefusedAndTheRestKept) {
    KeyValueStore::setString("kept", "yes");
    KeyValueStore::setInt("\xff", 1);
    KeyValueStore::setFloat("caf\xe9", 1.0f);
    KeyValueStore::setString("\xc0\xaf", "x");
    EXPECT_FALSE(KeyValueStore::hasKey("\xff"));
    EXPECT_TRUE(logged("not UTF-8"));
    bool saved = false;
    ASSERT_NO_THROW(saved = KeyValueStore::save());
    ASSERT_TRUE(saved);
    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getString("kept"), "yes");
}
