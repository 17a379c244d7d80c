/*
 * Checks the advances and kernings that Font reports against FontMetrics, which reads the same
 * font file at one whole size. A Font comes either from a name and a file path or from a bundle's
 * bytes, and both routes must give the same numbers as the reference. When the file cannot be
 * opened, Font still answers with estimates, and LogCapture shows how often it warned.
 */
#include "engine/assets/Font.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FontMetrics.h"
#include "support/LogCapture.h"
#include "support/OneAssetBundle.h"

using engine::Font;

namespace {

struct FontCase {
    const char* name;
    std::string file;
};

const FontCase fonts[] = {{"built-in", Font::builtIn()->file()},
                          {"DejaVu Sans", FontMetrics::kDejaVuSans}};

}  // namespace

TEST(FontTest, MeasuresWithTheFontsOwnAdvancesAndKerningWithoutVideo) {
    const std::u32string text = U"Sample edition AVATAR To W.\u4e2d\u6587\u3042";
    for (const auto& f : fonts) {
        Font font(f.name, f.file);
        bool kerned = false;
        for (int size : {13, 20, 40}) {
            // The reference is opened anew for each size, because it takes its size at
            // construction while Font takes one on each call.
            const FontMetrics metrics(f.file, size);
            ASSERT_TRUE(metrics.isOpen()) << f.name;
            const float fontSize = static_cast<float>(size);
            for (std::size_t i = 0; i < text.size(); ++i) {
                const std::string at = std::string(f.name) + " size " + std::to_string(size) +
                                       " character " + std::to_string(i);
                EXPECT_EQ(font.advance(text[i], fontSize), metrics.advance(text[i])) << at;
                // The last character has no successor to kern with.
                if (i + 1 == text.size()) continue;
                float kerning = font.kerning(text[i], text[i + 1], fontSize);
                EXPECT_EQ(kerning, metrics.kerning(text[i], text[i + 1])) << at;
                // Remembers whether any pair at any size was kerned; otherwise two sides that both
                // report 0 throughout would pass unnoticed.
                kerned = kerned || kerning != 0;
            }
        }
        // A fractional size scales the metrics of the nearest whole one.
        const FontMetrics twentyOne(f.file, 21);
        // 20.6 rounds to 21, so the expected advance is the one at 21 times 20.6 / 21, about
        // 0.981.
        EXPECT_FLOAT_EQ(font.advance(U'm', 20.6f), twentyOne.advance(U'm') * 20.6f / 21) << f.name;
        EXPECT_EQ(font.advance(U'\n', 20), 0) << f.name;
        // The built-in font kerns none of these pairs; DejaVu Sans kerns some.
        EXPECT_EQ(kerned, f.file == FontMetrics::kDejaVuSans) << f.name;
    }
    // SDL_WasInit returns the mask of running subsystems, so 0 means that measuring never started
    // video.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(FontTest, AFileThatCannotBeOpenedIsMeasuredByEstimateWithOneWarning) {
    LogCapture log;
    Font font("missing", "/nonexistent/missing.ttf");
    // The estimate is half the font size for a Latin letter and the full size for a Chinese
    // character: 10 and 20 at size 20.
    EXPECT_EQ(font.advance(U'a', 20), 10);
    EXPECT_EQ(font.advance(U'\u4e2d', 20), 20);
    EXPECT_EQ(font.kerning(U'A', U'V', 20), 0);
    EXPECT_EQ(font.face(20), nullptr);
    // A second size after the failure must give an estimate again, 30 / 2 = 15, without a second
    // warning.
    EXPECT_EQ(font.advance(U'b', 30), 15);
    auto warnings = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("/nonexistent/missing.ttf") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
}

// A bundle's font has no file of its own: it measures from the bundle's bytes.
TEST(FontTest, ABundlesFontMeasuresFromTheBundlesBytes) {
    LogCapture log;
    std::ifstream in(FontMetrics::kDejaVuSans, std::ios::binary);
    const engine::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    auto bundle = testsupport::oneAssetBundle("ui/font/heiti_font", "heiti_font",
                                              engine::AssetKind::Font, bytes);
    ASSERT_TRUE(bundle);
    auto font = Font::fromBundle(*bundle, "heiti_font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "heiti_font");
    const FontMetrics metrics(FontMetrics::kDejaVuSans, 20);
    // The range covers the literal's terminating null too, so U+0000 is compared as a sixth
    // character.
    for (char32_t c : U"AVil\u4e2d") EXPECT_EQ(font->advance(c, 20), metrics.advance(c)) << int(c);
    EXPECT_NE(font->face(20), nullptr);
    // A name that the bundle does not hold gives null, not a font that estimates.
    EXPECT_EQ(Font::fromBundle(*bundle, "hkyt_font"), nullptr);
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("estimate"), std::string::npos);
}
