#include "engine/assets/Texture.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdlib>

namespace {

using engine::Color32;
using engine::Texture;

// A 3x2 picture with distinct opaque colours.
std::shared_ptr<Texture> sample() {
    auto texture = std::make_shared<Texture>(3, 2);
    const Color32 colours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 128}, {10, 20, 30, 255}};
    for (int i = 0; i < 6; ++i) texture->setPixel(i % 3, i / 3, colours[i]);
    return texture;
}

engine::Bytes encodeWebP(const Texture& texture) {
    std::uint8_t* out = nullptr;
    auto size =
        WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(texture.pixels().data()),
                               texture.width(), texture.height(), texture.width() * 4, &out);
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
        EXPECT_EQ(decoded->pixels(), original->pixels()) << format;
        EXPECT_EQ(decoded->name(), "pic");
    }
}

TEST(TextureTest, JpegEncodeDecodesCloseToTheOriginal) {
    Texture flat(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flat.setPixel(x, y, {200, 100, 50, 255});
    auto jpeg = flat.encodeToJpg(90);
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = Texture::decode(jpeg);
    ASSERT_TRUE(back);
    auto p = back->getPixel(8, 8);
    EXPECT_LE(std::abs(p.r - 200) + std::abs(p.g - 100) + std::abs(p.b - 50), 12);
}

TEST(TextureTest, UnreadableBytesAreRefusedAndLeaveTextureAlone) {
    auto png = sample()->encodeToPng();
    auto truncated = engine::Bytes(png.begin(), png.begin() + png.size() / 2);
    engine::Bytes fakeWebP = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 1, 2, 3};
    for (const auto& bytes : {engine::Bytes{}, engine::Bytes{1, 2, 3, 4}, truncated, fakeWebP}) {
        std::string error;
        EXPECT_FALSE(Texture::decode(bytes, {}, &error));
        EXPECT_FALSE(error.empty());
    }
    auto texture = Texture::blank();
    EXPECT_FALSE(texture->loadImage(truncated));
    EXPECT_EQ(texture->width(), 2);
    EXPECT_TRUE(texture->loadImage(png));
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->getPixel(2, 1), (Color32{10, 20, 30, 255}));
}

TEST(TextureTest, BlankPixelsAndClamping) {
    auto blank = Texture::blank();
    EXPECT_EQ(blank->width(), 2);
    EXPECT_EQ(blank->height(), 2);
    for (const auto& p : blank->pixels()) EXPECT_EQ(p, Color32{});
    auto t = sample();
    EXPECT_EQ(t->getPixel(-5, -5), t->getPixel(0, 0));
    EXPECT_EQ(t->getPixel(99, 99), t->getPixel(2, 1));
    t->setPixel(7, 7, {1, 2, 3, 4});  // outside: ignored
    EXPECT_EQ(t->pixels(), sample()->pixels());
}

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
    EXPECT_EQ(same->pixels(), big->pixels());
    auto shrunk = big->resized(1, 1);
    EXPECT_EQ(shrunk->width(), 1);
}

}  // namespace
