/*
 * Tests decoding, encoding, limits and resizing of Texture on pictures built in memory. Small PNG,
 * JPEG and WebP writers produce headers and tables that a normal encoder would not, such as a huge
 * size over a few bytes of data. Round trips go through the engine's own encoders for PNG and JPEG
 * and through libwebp for WebP. The pixel limit is static state shared by the tests, so it is
 * changed only through a guard that puts the default back.
 */
#include "engine/assets/Texture.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/codec/Zlib.h"
#include "support/LogCapture.h"

namespace {

using engine::Bytes;
using engine::Color32;
using engine::Texture;

// A 3x2 picture with distinct opaque colours.
std::shared_ptr<Texture> sample() {
    auto texture = std::make_shared<Texture>(3, 2);
    const Color32 colours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 128}, {10, 20, 30, 255}};
    // Fills row by row: i = 4 lands at column 4 % 3 = 1, row 4 / 3 = 1.
    for (int i = 0; i < 6; ++i) texture->setPixel(i % 3, i / 3, colours[i]);
    return texture;
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums.
void putBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
// Least significant byte first, as RIFF and the WebP header need.
void putLittle32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void putText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A PNG written by hand, independent of the engine's encoder: the IHDR of the given size and
// form, `chunks` (type and body), then `scanlines` deflated into one IDAT.
Bytes pngFile(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t form,
              const std::vector<std::pair<std::string, Bytes>>& chunks, const Bytes& scanlines) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: body length, type, body, checksum. The length counts the body alone,
    // while the CRC covers type and body.
    auto chunk = [&out](std::string_view type, const Bytes& body) {
        putBig32(out, static_cast<std::uint32_t>(body.size()));
        // Taken after the length is written, so that the CRC leaves the length out.
        std::size_t start = out.size();
        putText(out, type);
        out.insert(out.end(), body.begin(), body.end());
        putBig32(out, static_cast<std::uint32_t>(
                          crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    };
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {depth, form, 0, 0, 0});
    chunk("IHDR", header);
    // These go between IHDR and IDAT because a palette and its transparency must precede the image
    // data.
    for (const auto& [type, body] : chunks) chunk(type, body);
    chunk("IDAT", engine::Zlib::deflate(scanlines).value());
    chunk("IEND", {});
    return out;
}

// A Huffman table segment with these code counts per code length, and that many values.
Bytes huffmanTable(const std::array<std::uint8_t, 16>& counts) {
    std::size_t codes = 0;
    for (auto count : counts) codes += count;
    // The length counts its own 2 bytes, 1 byte for table class and number, the 16 counts and the
    // values. For 257 codes it is 276, stored as 0x01 0x14.
    const auto length = static_cast<std::uint16_t>(2 + 1 + 16 + codes);
    Bytes out = {0xFF, 0xC4, static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length), 0x00};
    out.insert(out.end(), counts.begin(), counts.end());
    // All values are the same, as only their number matters here.
    out.insert(out.end(), codes, 0x01);
    return out;
}

// A baseline one-component JPEG of the stated size with `tables` before a short scan.
Bytes jpegFile(std::uint16_t width, std::uint16_t height, const Bytes& tables) {
    Bytes out = {0xFF, 0xD8};
    // Quantisation table: 67 = 2 length bytes + 1 table byte + 64 entries, and each entry is 1.
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    out.insert(out.end(), 64, 1);
    // Frame header: 11 = 8 + 3 for the single component. JPEG stores the height before the width.
    out.insert(out.end(), {0xFF, 0xC0, 0x00, 11, 8, static_cast<std::uint8_t>(height >> 8),
                           static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                           static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    out.insert(out.end(), tables.begin(), tables.end());
    // Scan header: 8 = 6 + 2 for the single component, covering coefficients 0 to 63.
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, 63, 0});
    out.insert(out.end(), 8, 0x00);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// 38 bytes: a lossless WebP header of the stated size and a few bytes of image data.
Bytes webpClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes out;
    putText(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes: 38 - 8 = 30.
    putLittle32(out, 30);
    putText(out, "WEBPVP8L");
    // The chunk body starts after 20 bytes, which leaves 38 - 20 = 18.
    putLittle32(out, 18);
    out.push_back(0x2F);
    // Each side is stored less one in 14 bits, the width in the low ones. The shift binds tighter
    // than the or, and a side above 16384 would spill into the next field.
    putLittle32(out, (width - 1) | (height - 1) << 14);
    out.resize(38, 0);
    return out;
}

// Every pixel different, alpha included; an odd width catches row stride faults.
std::shared_ptr<Texture> gradient(int width, int height) {
    // Blue wraps past 255: at x + y = 40 it is 280, stored as 24. Alpha falls by one per step and
    // stays at 215 or more at the sizes used here, never 0; that matters because libwebp's simple
    // lossless call may change the colour under fully transparent pixels.
    auto texture = std::make_shared<Texture>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->setPixel(
                x, y,
                {static_cast<std::uint8_t>(x * 255 / width),
                 static_cast<std::uint8_t>(y * 255 / height),
                 static_cast<std::uint8_t>((x + y) * 7), static_cast<std::uint8_t>(255 - x - y)});
    return texture;
}

// Sets the pixel limit for one test and puts the default back.
struct PixelLimit {
    explicit PixelLimit(std::int64_t pixels) { Texture::setMaxPixels(pixels); }
    // Runs on an early return from a failed ASSERT too. It restores the default rather than the
    // previous value, so guards must not overlap.
    ~PixelLimit() { Texture::setMaxPixels(Texture::kDefaultMaxPixels); }
};

// Hands the pixels to libwebp as rows of width * 4 bytes, which relies on Color32 being four
// packed bytes in RGBA order.
engine::Bytes encodeWebP(const Texture& texture) {
    std::uint8_t* out = nullptr;
    auto size =
        WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(texture.pixels().data()),
                               texture.width(), texture.height(), texture.width() * 4, &out);
    // The library allocates the output, so the bytes are copied out before its own WebPFree
    // releases them.
    engine::Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

TEST(TextureTest, PngAndWebPDecodeToTheSamePixels) {
    auto original = sample();
    for (const auto& [format, bytes] :
         {std::pair{"png", original->encodeToPng()}, std::pair{"webp", encodeWebP(*original)}}) {
        std::string error;
        auto decoded = Texture::decode(bytes, "pic", &error);
        ASSERT_TRUE(decoded) << format << ": " << error;
        EXPECT_EQ(decoded->width(), 3) << format;
        EXPECT_EQ(decoded->height(), 2) << format;
        // Both formats are lossless, so the pixels must match exactly, including the one with
        // alpha 128.
        EXPECT_EQ(decoded->pixels(), original->pixels()) << format;
        EXPECT_EQ(decoded->name(), "pic");
    }
}

TEST(TextureTest, JpegEncodeDecodesCloseToTheOriginal) {
    Texture flat(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flat.setPixel(x, y, {200, 100, 50, 255});
    auto jpeg = flat.encodeToJpg(90);
    // Stops the test before the two marker bytes are read from a buffer that is too short.
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = Texture::decode(jpeg);
    ASSERT_TRUE(back);
    auto p = back->getPixel(8, 8);
    // JPEG is lossy, so the three channel errors together may reach 12.
    EXPECT_LE(std::abs(p.r - 200) + std::abs(p.g - 100) + std::abs(p.b - 50), 12);
}

TEST(TextureTest, UnreadableBytesAreRefusedAndLeaveTextureAlone) {
    auto png = sample()->encodeToPng();
    auto truncated = engine::Bytes(png.begin(), png.begin() + png.size() / 2);
    // Carries the RIFF and WEBP marks, so it looks like WebP but holds nothing that decodes.
    engine::Bytes fakeWebP = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 1, 2, 3};
    auto jpeg = gradient(16, 16)->encodeToJpg();
    auto truncatedJpeg = engine::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    auto webp = encodeWebP(*gradient(16, 16));
    auto truncatedWebP = engine::Bytes(webp.begin(), webp.begin() + webp.size() / 2);
    // Covers empty input, unknown bytes and, for each format, a start that looks right over data
    // that is cut or senseless. Each must return null and fill in the error text.
    for (const auto& bytes : {engine::Bytes{}, engine::Bytes{1, 2, 3, 4}, truncated, fakeWebP,
                              truncatedJpeg, truncatedWebP}) {
        std::string error;
        EXPECT_FALSE(Texture::decode(bytes, {}, &error));
        EXPECT_FALSE(error.empty());
    }
    auto texture = Texture::blank();
    // A failed load must keep the old 2 pixel width; the later good load replaces size and pixels
    // in the same object.
    EXPECT_FALSE(texture->loadImage(truncated));
    EXPECT_EQ(texture->width(), 2);
    EXPECT_TRUE(texture->loadImage(png));
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->getPixel(2, 1), (Color32{10, 20, 30, 255}));
}

TEST(TextureTest, RoundTripsOfEveryPixelAndAlpha) {
    // 37 is odd and not a multiple of 8, so JPEG blocks do not line up with the right edge either.
    auto original = gradient(37, 5);
    for (const auto& [format, bytes] :
         {std::pair{"png", original->encodeToPng()}, std::pair{"webp", encodeWebP(*original)}}) {
        auto decoded = Texture::decode(bytes);
        ASSERT_TRUE(decoded) << format;
        EXPECT_EQ(decoded->width(), 37) << format;
        EXPECT_EQ(decoded->pixels(), original->pixels()) << format;
    }
    auto jpeg = Texture::decode(original->encodeToJpg(95));
    ASSERT_TRUE(jpeg);
    ASSERT_EQ(jpeg->width(), 37);
    ASSERT_EQ(jpeg->height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) {
            auto want = original->getPixel(x, y), got = jpeg->getPixel(x, y);
            // Only red and green are compared, with a joint error of up to 40; blue has jumps
            // where it wraps.
            EXPECT_LE(std::abs(want.r - got.r) + std::abs(want.g - got.g), 40) << x << "," << y;
            // JPEG stores no alpha, so decoding fills in 255 although the original varied.
            EXPECT_EQ(got.a, 255) << x << "," << y;
        }
}

// PLTE gives the colours and tRNS one alpha per entry, in the same order. Index 1 therefore
// becomes green with alpha 0: the colour is kept, not cleared.
TEST(TextureTest, PalettedPngAppliesItsTransparency) {
    // Two 8-bit palette entries, the second fully transparent; one row: filter 0, indices 0 1.
    auto png = pngFile(2, 1, 8, 3, {{"PLTE", Bytes{255, 0, 0, 0, 255, 0}}, {"tRNS", Bytes{255, 0}}},
                       Bytes{0, 0, 1});
    std::string error;
    auto decoded = Texture::decode(png, "palette", &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->getPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(decoded->getPixel(1, 0), (Color32{0, 255, 0, 0}));
}

TEST(TextureTest, HeadersPastThePixelLimitAreRefusedBeforeDecoding) {
    // 8192 * 8192 = 67108864, the number that the error text below must state.
    EXPECT_EQ(Texture::maxPixels(), 8192 * 8192);
    // Both sides fit the 14 bit fields of the header, so only their product breaks the limit.
    auto webp = webpClaiming(14142, 14142);  // 200 megapixels
    ASSERT_EQ(webp.size(), 38u);
    const std::pair<const char*, Bytes> cases[] = {
        {"png", pngFile(16000, 16000, 8, 6, {}, Bytes(64, 0))},
        {"jpeg", jpegFile(16000, 16000, {})},
        {"webp", webp},
    };
    for (const auto& [format, bytes] : cases) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(Texture::decode(bytes, format, &error)) << format;
        // The files hold far too little data for their stated size, so naming the limit shows that
        // the header was judged before the pixels were decoded.
        EXPECT_NE(error.find("is past the limit of 67108864 pixels"), std::string::npos)
            << format << ": " << error;
        ASSERT_EQ(log.errors.size(), 1u) << format;
        // The name given to decode, here the format, appears in the log line but not in the
        // returned error.
        EXPECT_EQ(log.errors[0], std::string("picture ") + format + " refused: " + error);
    }
}

TEST(TextureTest, PngTextThatInflatesPastItsLimitIsRefused) {
    auto withText = [](std::size_t letters) {
        // A zTXt body starts with a keyword, a zero that ends it and a zero for the deflate
        // method; the packed text follows.
        Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        auto packed = engine::Zlib::deflate(Bytes(letters, 'a'), 9).value();
        text.insert(text.end(), packed.begin(), packed.end());
        // One RGBA pixel: filter byte 0, then four channel bytes.
        return pngFile(1, 1, 8, 6, {{"zTXt", text}}, Bytes{0, 1, 2, 3, 4});
    };
    // 32 MiB of one letter packs to less than 64 KiB, so the file size alone gives no hint of what
    // it inflates to.
    auto bomb = withText(std::size_t{32} << 20);
    ASSERT_LT(bomb.size(), std::size_t{64} << 10);
    LogCapture log;
    // The same file with a short text decodes, so the refusal below comes from the amount of text.
    // It must log nothing either, as the final count is 1 for both calls.
    EXPECT_TRUE(Texture::decode(withText(1000)));
    std::string error;
    EXPECT_FALSE(Texture::decode(bomb, "bomb", &error));
    EXPECT_NE(error.find("damaged PNG"), std::string::npos) << error;
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(TextureTest, PixelLimitIsASetting) {
    auto picture = sample();  // 6 pixels
    const std::pair<const char*, Bytes> cases[] = {
        {"png", picture->encodeToPng()},
        {"jpeg", picture->encodeToJpg()},
        {"webp", encodeWebP(*picture)},
    };
    for (const auto& [format, bytes] : cases) {
        LogCapture log;
        {
            // The limit is inclusive: 3 * 2 = 6 pixels pass at 6 and fail at 5. The inner scope
            // ends this guard before the next one sets its value.
            PixelLimit limit(6);
            EXPECT_TRUE(Texture::decode(bytes)) << format;
        }
        PixelLimit limit(5);
        std::string error;
        EXPECT_FALSE(Texture::decode(bytes, {}, &error)) << format;
        EXPECT_EQ(error, "3x2 is past the limit of 5 pixels") << format;
        EXPECT_EQ(log.errors.size(), 1u) << format;
    }
}

TEST(TextureTest, JpegWithHuffmanCountsPast256IsRefused) {
    // Codes of 9 and 10 bits: the counts form a possible code but add up past 256 values.
    const std::array<std::uint8_t, 16> tables[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 255, 2},
        {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255},
    };
    // The first table holds 255 + 2 = 257 values, one more than a byte can number; the second
    // holds 765.
    for (const auto& counts : tables) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(Texture::decode(jpegFile(8, 8, huffmanTable(counts)), "huff", &error));
        EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
        EXPECT_EQ(log.errors.size(), 1u) << error;
    }
}

TEST(TextureTest, BlankPixelsAndClamping) {
    auto blank = Texture::blank();
    EXPECT_EQ(blank->width(), 2);
    EXPECT_EQ(blank->height(), 2);
    for (const auto& p : blank->pixels()) EXPECT_EQ(p, Color32{});
    auto t = sample();
    // Reads outside clamp to the nearest edge pixel: (99, 99) gives (2, 1), the last one.
    EXPECT_EQ(t->getPixel(-5, -5), t->getPixel(0, 0));
    EXPECT_EQ(t->getPixel(99, 99), t->getPixel(2, 1));
    t->setPixel(7, 7, {1, 2, 3, 4});  // outside: ignored
    // Had the write been clamped as reads are, pixel (2, 1) would differ now.
    EXPECT_EQ(t->pixels(), sample()->pixels());
}

// Sampling works on pixel centres: output x maps to (x + 0.5) * 2 / 4 - 0.5. For x = 1 that is
// 0.25, so red is 200 * 0.25 = 50; for x = 2 it is 0.75, giving 150. The outer two fall beyond the
// source centres and clamp to the corner colours.
TEST(TextureTest, BilinearResizeInterpolatesAndKeepsCorners) {
    Texture ramp(2, 1);
    ramp.setPixel(0, 0, {0, 0, 0, 255});
    ramp.setPixel(1, 0, {200, 100, 0, 255});
    auto wide = ramp.resized(4, 1);
    ASSERT_EQ(wide->width(), 4);
    EXPECT_EQ(wide->getPixel(0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(wide->getPixel(1, 0), (Color32{50, 25, 0, 255}));
    EXPECT_EQ(wide->getPixel(2, 0), (Color32{150, 75, 0, 255}));
    EXPECT_EQ(wide->getPixel(3, 0), (Color32{200, 100, 0, 255}));

    auto big = sample();
    auto same = big->resized(3, 2);
    // At an unchanged size each centre maps onto itself, so nothing is blended.
    EXPECT_EQ(same->pixels(), big->pixels());
    auto shrunk = big->resized(1, 1);
    EXPECT_EQ(shrunk->width(), 1);
}

}  // namespace
