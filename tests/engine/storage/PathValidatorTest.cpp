/*
 * Checks how relative names are brought into one form and joined to a root folder without leaving
 * it. normalise works on the text of the name alone, while resolve also looks at the real folders,
 * so links are tested there. A refusal is an empty optional plus a log line.
 */
#include "engine/storage/PathValidator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "support/TempFolder.h"

namespace {

using engine::PathValidator;

// One name and its normal form; nullopt means the name must be refused.
struct NameCase {
    std::string input;
    std::optional<std::string> expected;
};

// Backslashes become slashes and "." parts vanish. A ".." part is refused even where the result
// would stay inside, as in `a\..\b`, yet "a..b" is an ordinary name. Empty parts and names with
// nothing left are refused too.
TEST(PathValidatorTest, NormalisesGoodNamesAndRefusesBadOnes) {
    engine::Log::setEcho(false);
    const std::vector<NameCase> cases = {
        {"a.txt", "a.txt"},
        {"maps/s1/s1.mpt", "maps/s1/s1.mpt"},
        {"ui\\lang\\lang_cn", "ui/lang/lang_cn"},
        {"./a/./b", "a/b"},
        {"a..b/c", "a..b/c"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"C:/windows", std::nullopt},
        {"c:relative", std::nullopt},
        {"../up", std::nullopt},
        {"a/../../up", std::nullopt},
        {"a\\..\\b", std::nullopt},
        {"a//b", std::nullopt},
        {"a/", std::nullopt},
        {".", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PathValidator::normalise(c.input), c.expected) << c.input;
    engine::Log::setEcho(true);
}

TEST(PathValidatorTest, ResolveKeepsResultUnderRoot) {
    engine::Log::setEcho(false);
    testsupport::TempFolder root;
    std::filesystem::create_directories(root / "inside");
    // The file itself does not exist, and resolving must not depend on it.
    auto good = PathValidator::resolve(root.path(), "inside/file.bin");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, root.path() / "inside/file.bin");

    // A link placed in the folder must not carry a name out of it.
    std::filesystem::create_directory_symlink("/tmp", root / "escape");
    // As text this name is fine; following the link is what shows that it leads outside.
    EXPECT_FALSE(PathValidator::resolve(root.path(), "escape/x"));
    EXPECT_FALSE(PathValidator::resolve(root.path(), "../x"));
    engine::Log::setEcho(true);
}

TEST(PathValidatorTest, RefusalIsLogged) {
    std::vector<std::string> lines;
    auto id = engine::Log::addListener([&](const std::string& text, const std::string&,
                                           engine::LogType) { lines.push_back(text); });
    // Turning the echo off does not silence listeners, so the line is still collected.
    engine::Log::setEcho(false);
    EXPECT_FALSE(PathValidator::normalise("../secret"));
    engine::Log::setEcho(true);
    // The listener refers to the local vector, so it must go before the test returns.
    engine::Log::removeListener(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("../secret"), std::string::npos);
}

}  // namespace
