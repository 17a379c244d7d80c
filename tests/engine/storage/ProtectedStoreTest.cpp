/*
 * Tests the store that keeps named strings in a sealed file with its key in a second file beside
 * it. Each test gets its own temporary folder as the storage folder, and reload() makes the store
 * read both files again at the next access. The tests save, then inspect or alter the files
 * directly, reload, and check what the store makes of them. Messages collected by the base fixture
 * show whether a problem was reported.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/storage/FileSystem.h"
#include "engine/storage/ProtectedStore.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"

using engine::ProtectedStore;

namespace {

class ProtectedStoreTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes before the reload so that the next access looks in this test's folder.
        engine::Application::setStorageFolder(folder.path());
        ProtectedStore::reload();
    }
    void TearDown() override {
        // Clears the values in memory, since the store outlives the fixture.
        ProtectedStore::reload();
        EngineTest::TearDown();
    }
    // Binary mode and stream iterators keep every byte, including zeros and white space.
    std::string fileText(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeFile(const char* name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Being a member, the folder outlives TearDown and goes away with the fixture object.
    testsupport::TempFolder folder;
};

// Long and distinctive, so finding it in the sealed file could not be chance.
const std::string kToken = "tok-3f9a1c77-secret-value";

}  // namespace

TEST_F(ProtectedStoreTest, RoundTripThroughTheFileWithoutClearText) {
    ProtectedStore::setString("user42", kToken);
    ProtectedStore::setString("other", "");
    ASSERT_TRUE(ProtectedStore::save());

    std::string sealed = fileText(ProtectedStore::kFileName);
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find(kToken), std::string::npos);
    // Names are sealed as well as values.
    EXPECT_EQ(sealed.find("user42"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat((folder / ProtectedStore::kKeyFileName).c_str(), &info), 0);
    // The mask leaves the permission bits: read and write for the owner, nothing for group and
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ProtectedStore::reload();
    EXPECT_EQ(ProtectedStore::getString("user42"), kToken);
    // An empty value is a stored value, distinct from the empty optional given for an unknown
    // name.
    EXPECT_EQ(ProtectedStore::getString("other"), "");
    EXPECT_FALSE(ProtectedStore::getString("nobody").has_value());
    ProtectedStore::deleteKey("user42");
    ASSERT_TRUE(ProtectedStore::save());
    ProtectedStore::reload();
    EXPECT_FALSE(ProtectedStore::hasKey("user42"));
    EXPECT_TRUE(ProtectedStore::hasKey("other"));
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// A file that cannot be opened with the key at hand reads as an empty store and is reported, but
// reading leaves it on the disk as it was. Putting the right key file back could thus still
// recover the values, until a save replaces the file.
TEST_F(ProtectedStoreTest, DamagedOrForeignFilesReadAsEmptyAndAreNotLostUntilSaved) {
    ProtectedStore::setString("user42", kToken);
    ASSERT_TRUE(ProtectedStore::save());
    std::string good = fileText(ProtectedStore::kFileName);
    std::string key = fileText(ProtectedStore::kKeyFileName);

    struct Damage {
        const char* what;
        std::string file;
        std::string keyFile;
    };
    std::string flipped = good;
    // Changes a single bit in the middle, the smallest damage that must still be noticed.
    flipped[flipped.size() / 2] ^= 1;
    std::string otherKey = key;
    otherKey[0] ^= 0x55;
    // Each case pairs a store file with a key file, so one of the two is wrong while the other
    // stays good.
    const Damage cases[] = {
        {"a changed byte", flipped, key},          {"cut short", good.substr(0, 20), key},
        {"another key", good, otherKey},           {"a short key", good, key.substr(0, 16)},
        {"clear text", "{\"user42\":\"x\"}", key},
    };
    for (const auto& c : cases) {
        writeFile(ProtectedStore::kFileName, c.file);
        writeFile(ProtectedStore::kKeyFileName, c.keyFile);
        ProtectedStore::reload();
        // The files are read by hasKey below, not by the reload, so the expected message comes
        // after this.
        problems.clear();
        EXPECT_FALSE(ProtectedStore::hasKey("user42")) << c.what;
        EXPECT_TRUE(logged("protected store")) << c.what;
        EXPECT_EQ(fileText(ProtectedStore::kFileName), c.file) << c.what;
    }
}

TEST_F(ProtectedStoreTest, KeyFileOpenToOthersIsNarrowedAndStillWorks) {
    ProtectedStore::setString("user42", kToken);
    ASSERT_TRUE(ProtectedStore::save());
    ::chmod((folder / ProtectedStore::kKeyFileName).c_str(), 0644);
    // Makes the next read open the key file again, which is when its permissions are checked and
    // narrowed.
    ProtectedStore::reload();
    EXPECT_EQ(ProtectedStore::getString("user42"), kToken);
    struct stat info {};
    ::stat((folder / ProtectedStore::kKeyFileName).c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(logged("narrowed"));
}

TEST_F(ProtectedStoreTest, ValuesThatAreNotUtf8AreKeptExactly) {
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    const std::string bytes[] = {std::string("\x00\xff\x80tok", 6), "caf\xe9", "\xed\xa0\x80",
                                 "\xe2\x82\xac"};
    ProtectedStore::setString("user42", kToken);
    for (std::size_t i = 0; i < std::size(bytes); ++i)
        ProtectedStore::setString("v" + std::to_string(i), bytes[i]);
    bool saved = false;
    ASSERT_NO_THROW(saved = ProtectedStore::save());
    ASSERT_TRUE(saved);
    ProtectedStore::reload();
    for (std::size_t i = 0; i < std::size(bytes); ++i)
        EXPECT_EQ(ProtectedStore::getString("v" + std::to_string(i)), bytes[i]) << i;
    EXPECT_EQ(ProtectedStore::getString("user42"), kToken);
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// The refusal happens when the value is set, so the bad name cannot make the later save fail or
// cost the other entries.
TEST_F(ProtectedStoreTest, NameThatIsNotUtf8IsRefusedAndTheRestKept) {
    ProtectedStore::setString("user42", kToken);
    ProtectedStore::setString("\xff\xfe", "x");
    EXPECT_FALSE(ProtectedStore::hasKey("\xff\xfe"));
    EXPECT_TRUE(logged("not UTF-8"));
    bool saved = false;
    ASSERT_NO_THROW(saved = ProtectedStore::save());
    ASSERT_TRUE(saved);
    ProtectedStore::reload();
    EXPECT_EQ(ProtectedStore::getString("user42"), kToken);
}
