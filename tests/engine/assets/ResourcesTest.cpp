/*
 * Loads files from a temporary package folder through the static Resources and checks what comes
 * back: a texture, a text asset, or null with a log line. The fixture fills the folder before each
 * test and resets Application and Resources around it, since both keep static state that would
 * leak into the next test. A separate test covers the sizes that Texture2D accepts.
 */
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/DataAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using engine::Application;
using engine::Resources;

namespace {

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::reset();
        Resources::reset();
        // Must follow the reset, which would otherwise be free to undo it; the load paths in the
        // tests are relative to this folder.
        Application::setPackageFolder(folder.path());
        engine::Texture2D picture(2, 3);
        picture.setPixel(1, 2, {200, 100, 50, 255});
        engine::FileSystem::writeAllBytes(folder.path() / "ui" / "logo.png", picture.encodeToPng());
        engine::FileSystem::writeAllText(folder.path() / "texts" / "hello.txt", "hello");
        // The extension promises a picture but the content does not decode, which separates a
        // damaged file from a missing one.
        engine::FileSystem::writeAllText(folder.path() / "ui" / "broken.png", "not a picture");
    }
    void TearDown() override {
        Resources::reset();
        Application::reset();
    }

    testsupport::TempFolder folder;
};

}  // namespace

TEST_F(ResourcesTest, PicturesLoadAsTexturesAndOtherFilesAsTextOnce) {
    // Paths carry no extension; the cast succeeds only if the loader chose a texture for the .png
    // file.
    auto logo = std::dynamic_pointer_cast<engine::Texture2D>(Resources::load("ui/logo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width(), 2);
    EXPECT_EQ(logo->height(), 3);
    EXPECT_EQ(logo->getPixel(1, 2).g, 100);
    EXPECT_EQ(Resources::load("ui/logo"), logo) << "loaded once";
    auto hello = std::dynamic_pointer_cast<engine::DataAsset>(Resources::load("texts/hello"));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text(), "hello");

    // Drops the test's only reference to the text. The logo is still held by a local pointer, so
    // exactly one asset counts as unused.
    hello.reset();
    EXPECT_EQ(Resources::unloadUnusedAssets(), 1u) << "the text, which nobody holds";
    EXPECT_EQ(Resources::load("ui/logo"), logo);
}

TEST_F(ResourcesTest, MissingBrokenAndEscapingPathsLoadNothing) {
    LogCapture log;
    for (const char* path : {"ui/missing", "ui/broken", "../outside", "/etc/hostname"}) {
        std::size_t before = log.lines.size();
        // One path has no file, one does not decode, one climbs out of the folder and one is
        // absolute; each must give null and add its own log line.
        EXPECT_EQ(Resources::load(path), nullptr) << path;
        EXPECT_GT(log.lines.size(), before) << path << " is logged";
    }
}

TEST(Texture2DTest, SizesPastTheTextureLimitsAreRefused) {
    EXPECT_THROW(engine::Texture2D(0, 4), std::invalid_argument);
    EXPECT_THROW(engine::Texture2D(4, engine::Texture::kMaxSide + 1), std::invalid_argument);
    // Each side alone is within kMaxSide here, so it is the product of the two that must be
    // refused.
    EXPECT_THROW(engine::Texture2D(engine::Texture::kMaxSide, engine::Texture::kMaxSide),
                 std::invalid_argument);
    EXPECT_EQ(engine::Texture2D(4, 2).width(), 4);
}
