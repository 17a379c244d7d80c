/*
 * Checks saving files, the local update list, version text and the retry and login steps of
 * QOR_AutoUpdateUtil in a temporary folder. The save tests pass their root explicitly, while the
 * others set the storage folder from which the utility derives its paths. List tests go from text
 * through getAllLocaleFiles into FileVersionManager::allFilesDic, and back to text through
 * saveAllFilesToLocale. The list and the counters are static, so the second fixture resets them
 * around a test.
 */
#include "resources/QOR_AutoUpdateUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MsgUtil.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/storage/FileSystem.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::FileSystem;

// Every file under the folder, relative names sorted.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator does not follow links to folders, so a file reached through a link is listed
    // only at its real place. Sorting makes the result independent of the directory order.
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
    // Backslashes count as separators, so this replaces the file written above instead of creating
    // one with an odd name.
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
    // False is expected for an existing name as well as a new one, and the existing file must not
    // be cut to nothing.
    EXPECT_FALSE(save(root, "a.txt", ""));
    EXPECT_FALSE(save(root, "b.txt", ""));
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "kept");
    EXPECT_FALSE(FileSystem::exists(root / "b.txt"));
}

TEST_F(SaveFileTest, NamesThatLeaveTheRootAreRefused) {
    using namespace std::string_literals;
    ASSERT_TRUE(save(root, "a.txt", "kept"));
    fs::create_directories(temp / "outside");
    // "link/escape.txt" looks as if it were under the root, so it can be refused only by looking
    // at where the link leads.
    fs::create_symlink(temp / "outside", root / "link");
    // These are std::string values, not char pointers, because of "a.txt\0.png": as a C string it
    // would end at "a.txt", a file that exists. The others step up, are absolute, name a drive, or
    // have an empty part, and they do so with both kinds of separator.
    for (std::string name :
         {"../escape.txt"s, "maps/../../escape.txt"s, "..\\escape.txt"s,
          (temp / "abs.txt").string(), "\\abs.txt"s, "C:/escape.txt"s, "c:escape.txt"s,
          "a.txt\0.png"s, "maps//a.jpg"s, "maps/"s, ""s, "link/escape.txt"s}) {
        // Cleared so that a refused name has to log an error of its own.
        log.errors.clear();
        EXPECT_FALSE(save(root, name, "bad")) << name;
        EXPECT_FALSE(log.errors.empty()) << name;
    }
    // Lists the whole temporary folder, not just the root, so a file that escaped to "outside" or
    // beside the root would show.
    EXPECT_EQ(filesUnder(temp.path()), std::vector<std::string>{"MMOResources/Android/a.txt"});
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "kept");
}

TEST_F(SaveFileTest, AFailedWriteReportsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(save(root, "a.txt", "old"));
    {
        // The limit lasts for this block only, so the later saves work again. The old content has
        // 3 bytes and the new one 20, which cannot be written in full.
        testsupport::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(save(root, "a.txt", "a longer new content"));
    }
    EXPECT_EQ(FileSystem::readAllText(root / "a.txt"), "old");
    ASSERT_EQ(log.errors.size(), 1u);
    // A search that may match only at position 0 checks that the message starts with this text.
    EXPECT_EQ(log.errors[0].rfind("文件保存失败:", 0), 0u) << log.errors[0];

    // A file where the file's folder should be.
    ASSERT_TRUE(save(root, "blocker", "file"));
    // The folder "blocker" cannot be made because a file has that name. The next line shows that
    // an empty root is refused too.
    EXPECT_FALSE(save(root, "blocker/x.bin", "content"));
    EXPECT_FALSE(save("", "a.txt", "no root"));
    EXPECT_EQ(filesUnder(temp.path()), (std::vector<std::string>{"MMOResources/Android/a.txt",
                                                                 "MMOResources/Android/blocker"}));
}

using Util = QOR_AutoUpdateUtil;

// An Android client whose local root is a temp folder.
class UpdateFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    void resetAll() {
        // Everything is cleared before the platform and folder are set, since Application::reset
        // would undo those two settings.
        Util::reset();
        UrlManager::reset();
        FileVersionManager::reset();
        engine::Application::reset();
        engine::Application::setPlatform(engine::Platform::Android);
        engine::Application::setStorageFolder(temp.path());
    }
    fs::path listFile() const { return temp / "MMOResources/Android/update.txt"; }
    // The marker tells a list that does not exist from one that is empty, which the tests treat
    // differently.
    std::string listText() const { return FileSystem::readAllText(listFile()).value_or("<none>"); }
    // The local list as "file md5 size version" lines, sorted.
    static std::vector<std::string> entries() {
        std::vector<std::string> lines;
        for (const auto& [name, vo] : FileVersionManager::allFilesDic) {
            lines.push_back(name + " " + vo.md5 + " " + std::to_string(vo.size) + " " +
                            std::to_string(vo.version));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    testsupport::TempFolder temp;
    LogCapture log;
};

TEST_F(UpdateFilesTest, TheLocalListIsReadAndOldLinesAreUpgradedOnDisk) {
    // The version given to lines in the older form, which carry none that is used.
    Util::localBeginVersion = 9;
    // The list is rewritten only when its file exists, so the empty file has to be there before
    // the lines are read.
    Util::createLocaleUpdateFile();
    ASSERT_EQ(listText(), "");
    // The second line has three fields, so it gets version 9; its backslash becomes '/' and the
    // '\r' is dropped. The last line lacks the final comma, which makes it the older form too: its
    // 4 is not used and it also gets 9. The repeated "a/b.ab" keeps its first values, and the
    // empty line is skipped.
    Util::getAllLocaleFiles(
        "a/b.ab,m1,10,7,\n"
        "c\\d.ab,m2,20\r\n"
        "a/b.ab,other,99,8,\n"
        "\n"
        "e.ab,m3,30,4\n");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"a/b.ab m1 10 7", "c/d.ab m2 20 9", "e.ab m3 30 9"}));
    // Written back at once in the five-field form, in the order the lines were read.
    EXPECT_EQ(listText(), "a/b.ab,m1,10,7,\nc/d.ab,m2,20,9,\ne.ab,m3,30,9,\n");

    // The first reader wins.
    Util::getAllLocaleFiles("x.ab,m,1,1,\n");
    EXPECT_EQ(entries().size(), 3u);
}

TEST_F(UpdateFilesTest, TheLocalListRoundTripsAndIsOnlyRewrittenWhenItExists) {
    Util::getAllLocaleFiles("a.ab,m1,10,7,\nb/c.ab,m2,20,8,\n");
    // Nothing was upgraded and there is no file: nothing is written.
    EXPECT_FALSE(FileSystem::exists(listFile()));
    // Having no file to rewrite is not a failure, so the result is true.
    EXPECT_TRUE(Util::saveAllFilesToLocale());
    EXPECT_FALSE(FileSystem::exists(listFile()));

    Util::createLocaleUpdateFile();
    AutoUpdateVo vo;
    vo.file = "new.ab";
    vo.md5 = "m3";
    vo.size = 3;
    vo.version = 12;
    FileVersionManager::addFileToLocalDic(vo);
    ASSERT_TRUE(Util::saveAllFilesToLocale());
    auto before = entries();
    // Needed because a second read is ignored while the list is filled; without it the comparison
    // would just see the old entries.
    FileVersionManager::reset();
    Util::getAllLocaleFiles(listText());
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(before.size(), 3u);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(UpdateFilesTest, TheListKeepsItsReadOrderAndAByteOrderMarkInAName) {
    // Names chosen so that no hash or sort order gives the read order by chance.
    const std::string text =
        "\xEF\xBB\xBFz.ab,m1,1,3,\nm/a.ab,m2,2,3,\nb.ab,m3,3,3,\n"
        "y.ab,m4,4,3,\na.ab,m5,5,3,\n";
    Util::createLocaleUpdateFile();
    ASSERT_TRUE(FileSystem::writeAllBytes(listFile(), engine::asBytes(text)));
    // The mark at the start is taken as part of the first name, so that name is three bytes longer
    // than it looks.
    Util::getAllLocaleFiles(*Util::readListFile(listFile()));
    EXPECT_TRUE(FileVersionManager::allFilesDic.contains("\xEF\xBB\xBFz.ab"));
    ASSERT_TRUE(Util::saveAllFilesToLocale());
    // Compared as raw bytes, so that no text decoding can hide a lost mark or a changed order.
    EXPECT_EQ(engine::asText(*FileSystem::readAllBytes(listFile())), text) << "byte for byte";

    // Reads what was just written: had the mark been dropped on saving, the name would be
    // different this time.
    FileVersionManager::reset();
    Util::getAllLocaleFiles(*Util::readListFile(listFile()));
    EXPECT_TRUE(FileVersionManager::allFilesDic.contains("\xEF\xBB\xBFz.ab")) << "second read";
}

TEST_F(UpdateFilesTest, AListNotWrittenYetIsNoneWithoutAnError) {
    // A missing list gives no value and an empty one gives an empty string, so callers can tell
    // the two apart.
    EXPECT_FALSE(Util::readListFile(listFile().parent_path() / "temp.bytes"));
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // A list that stands is read even when empty.
    ASSERT_TRUE(FileSystem::writeAllText(listFile(), ""));
    EXPECT_EQ(Util::readListFile(listFile()), std::string());
}

TEST_F(UpdateFilesTest, ALineWhoseNumbersDoNotFitIsRefusedWithALogLine) {
    // Sizes must fit 32 bits signed: 2147483647 is the largest accepted and 3000000000 is refused.
    // A refused line logs one error and does not stop the lines after it.
    Util::getAllLocaleFiles(
        "big.ab,m,3000000000,1,\n"
        "word.ab,m,ten,1,\n"
        "badversion.ab,m,5,v,\n"
        "ok.ab,m,2147483647,1,\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"ok.ab m 2147483647 1"});
    EXPECT_EQ(log.errors.size(), 3u);
    EXPECT_NE(log.errors.front().find("big.ab"), std::string::npos);
}

TEST_F(UpdateFilesTest, ShortLinesAreListedUnderTheEmptyName) {
    Util::getAllLocaleFiles("only,two\n");
    // The name and the md5 are empty and both numbers 0, which entries() prints as two spaces
    // followed by "0 0".
    EXPECT_EQ(entries(), std::vector<std::string>{"  0 0"});
}

TEST_F(UpdateFilesTest, VersionLinesAreReadPartByPart) {
    struct Case {
        std::string_view text;
        // No value stands for text that has no such part or whose number does not fit.
        std::optional<std::int64_t> resource;
        std::optional<std::int64_t> program;  // server form: three parts or more
        std::optional<std::string> package;
        std::optional<std::string> installer;
    };
    const Case cases[] = {
        {"1.0.9.1234\nabc.5", 1234, 1000, "1.0.9", "Tervane_1_0_9"},
        {"1.2.3.456", 456, 1002, "1.2.3", "Tervane_1_2_3"},
        {"2.3.0.1\r\n", 1, 2003, "2.3.0", "Tervane_2_3_0"},
        {"456", 456, std::nullopt, std::nullopt, std::nullopt},
        {"0.0.0.0", 0, 0, "0.0.0", "Tervane_0_0_0"},
        {"1.0.9.x", std::nullopt, 1000, "1.0.9", "Tervane_1_0_9"},
        {"1.2", 2, std::nullopt, "1", std::nullopt},
        {"9223372036854775807.9.0.99999999999999999999", std::nullopt, std::nullopt,
         "9223372036854775807.9.0", "Tervane_9223372036854775807_9_0"},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Cuts at the line end, so "abc.5" in the first case is ignored and the "\r\n" of the
        // third does not reach the number.
        auto line = Util::firstLine(c.text);
        EXPECT_EQ(Util::resourceVersion(line), c.resource);
        // The second argument is the least number of parts, which is why "1.2" gives no value
        // here.
        EXPECT_EQ(Util::programVersion(line, 3), c.program);
        EXPECT_EQ(Util::packageVersion(line), c.package);
        EXPECT_EQ(Util::installerName(line), c.installer);
    }
    // The package's text needs two parts only.
    EXPECT_EQ(Util::programVersion("1.2", 2), 1002);
}

TEST_F(UpdateFilesTest, NumberFilesRoundTripAndRefuseWhatIsNoNumber) {
    auto path = temp / "MMOResources/Android/ProgrammeVersion.txt";
    EXPECT_EQ(Util::readNumberFile(path), std::nullopt);
    ASSERT_TRUE(Util::writeNumberFile(path, 1001));
    EXPECT_EQ(FileSystem::readAllText(path), "1001");
    EXPECT_EQ(Util::readNumberFile(path), 1001);
    // The whole content has to be a number: "12x" is refused and not read as 12.
    for (const char* content : {"", "abc", "12x"}) {
        FileSystem::writeAllText(path, content);
        EXPECT_EQ(Util::readNumberFile(path), std::nullopt) << content;
    }
    // The target is itself a folder with something in it, so a file can neither be written there
    // nor moved over it.
    fs::create_directories(temp / "blocked/version.bytes/x");
    EXPECT_FALSE(Util::writeNumberFile(temp / "blocked/version.bytes", 5));
    EXPECT_FALSE(log.errors.empty());
}

// Stands in for the resource update, which the reconnect prompt retries.
class ServerListStep : public engine::Component {
  public:
    int retries = 0;

  protected:
    void Start() override {}
    void Awake() override {
        // The utility reaches the step through this name and not through its type, so the name
        // must match the one it calls. The function uses this object, so it must not be called
        // once the component is destroyed.
        registerOperation("continueLoadServerFile", [this] { ++retries; });
    }
};

TEST_F(UpdateFilesTest, ReconnectRetriesTheServerListThenQuits) {
    auto* object = engine::GameObject::create("AutoUpdate");
    auto* step = object->addComponent<ServerListStep>();
    Util::autoUpdate = step;

    // With loadFileIndex at its reset value nothing is retried, and the count is 2 afterwards.
    Util::reConBack();
    EXPECT_EQ(step->retries, 0);
    EXPECT_EQ(Util::loadServerUpdateCount, 2);

    // With index 2 the next call retries and leaves 1. The call after that does not retry: it asks
    // the application to quit and puts the count at 2 again.
    Util::loadFileIndex = 2;
    Util::reConBack();
    EXPECT_EQ(step->retries, 1);
    EXPECT_EQ(Util::loadServerUpdateCount, 1);
    EXPECT_FALSE(engine::Application::isQuitRequested());
    Util::reConBack();
    EXPECT_EQ(step->retries, 1);
    EXPECT_EQ(Util::loadServerUpdateCount, 2);
    EXPECT_TRUE(engine::Application::isQuitRequested());
    // The fixture does not own the object, so the test removes it.
    engine::Object::destroyImmediate(object);
}

TEST_F(UpdateFilesTest, SmallHelpers) {
    // "a.jpg.ab" counts as an error file although it ends like the accepted "a.ab", so looking at
    // the last extension alone is not enough.
    for (auto [path, error] : {std::pair{"maps/a.mpt", true},
                               {"a.ab", false},
                               {"ui/x.png", true},
                               {"a.jpg.ab", true},
                               {"t.data", true}}) {
        EXPECT_EQ(Util::isErrorFile(path), error) << path;
    }
    // Only the first byte is dropped: "xabc" becomes "abc". Empty input has no byte to drop and
    // stays empty.
    EXPECT_EQ(Util::Decryption(engine::asBytes("xabc")),
              engine::Bytes(engine::asBytes("abc").begin(), engine::asBytes("abc").end()));
    EXPECT_TRUE(Util::Decryption({}).empty());
    EXPECT_EQ(Util::localeAllFile(),
              (temp / "MMOResources/Android").generic_string() + "/update.txt");
}

TEST_F(UpdateFilesTest, WithoutThePackageSceneTheLoginBundleIsQueued) {
    // Set beforehand so that the expectation shows gotoLogin clearing it.
    Util::isUpdating = true;
    Util::gotoLogin();
    EXPECT_FALSE(Util::isUpdating);
    std::vector<std::string> pending;
    auto& loader = LoadManager::getInstance();
    // A request may be waiting or already started at this point, so both queues are collected
    // before comparing.
    for (const auto* list : {&loader.waitForLoading, &loader.loading}) {
        for (const auto& request : *list) pending.push_back(request->url());
    }
    EXPECT_EQ(pending, std::vector<std::string>{"scene/gamelogin"});
    // This fixture's resetAll does not cover the loader, so the queued request has to be removed
    // here or it would reach the next test.
    LoadManager::reset();
}

}  // namespace
