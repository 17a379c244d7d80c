#include "resources/ResourcePathScrambler.h"

#include <gtest/gtest.h>

#include "resources/GameConfigParams.h"
#include "resources/LoadRequest.h"

namespace {

// Stand-in word lists of the lengths the packaging step uses.
ResourcePathScrambler::Words fixtureWords() {
    ResourcePathScrambler::Words words;
    words.alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    words.ignore = {"skip.png"};
    for (int i = 0; i < 88; ++i) words.prefixes.push_back("p" + std::to_string(i));
    for (int i = 0; i < 81; ++i) words.nouns.push_back("n" + std::to_string(i));
    return words;
}

class ResourcePathScramblerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConfigParams::reset();
        ResourcePathScrambler::setWords(fixtureWords());
        GameConfigParams::setParam("mixres", "1");
        GameConfigParams::setParam("packversion", "1.2.3");
    }
    void TearDown() override {
        GameConfigParams::reset();
        ResourcePathScrambler::setWords({});
    }
};

TEST_F(ResourcePathScramblerTest, EachShapeOfTheLastSegment) {
    const std::pair<const char*, const char*> cases[] = {
        {"/r/ui/a.png", "/r/p35_ui/p18n10dvCqp_1.2.3.png"},   // h even
        {"/r/ui/d.png", "/r/p35_ui/1.2.3p21gvCqp_n10.png"},   // odd, divisible by 3
        {"/r/ui/b.png", "/r/p35_ui/evCqp_p19_1.2.3n10.png"},  // odd, by neither 3 nor 5
        {"/r/ui/f.png", "/r/p35_ui/n101.2.3ivCqp_p23.png"},   // odd, by 5 only
    };
    for (const auto& [path, scrambled] : cases) {
        EXPECT_EQ(LoadRequest::EncodePath(path, "ios", "/r/", false), scrambled) << path;
    }
}

TEST_F(ResourcePathScramblerTest, PathsThatStayAsTheyAre) {
    const char* cases[] = {"/r/ui/skip.png", "/r/single.png", "/r/ui/data.bytes", "/r/ui/list.txt",
                           "/r/ui/pack.bin"};
    for (const char* path : cases) {
        EXPECT_EQ(LoadRequest::EncodePath(path, "ios", "/r/", false), path) << path;
    }
    // At run time only paths inside the installed program are scrambled.
    EXPECT_EQ(LoadRequest::EncodePath("/r/ui/a.png", "ios", "/r/", true), "/r/ui/a.png");
    EXPECT_NE(LoadRequest::EncodePath("/x.app/ui/a.png", "ios", "/x.app/", true),
              "/x.app/ui/a.png");
    GameConfigParams::reset();
    EXPECT_EQ(LoadRequest::EncodePath("/r/ui/a.png", "ios", "/r/", false), "/r/ui/a.png");
    // No key at all: the path stays readable rather than scrambled by nothing.
    GameConfigParams::setParam("mixres", "1");
    EXPECT_EQ(LoadRequest::EncodePath("/r/ui/a.png", "", "/r/", false), "/r/ui/a.png");
}

}  // namespace
