// sampleuipack PACKAGE_DIR FONT_FILE: writes the bundles that the start-up fetches (the shared
// atlases, the two fonts, the shader bundle, the glow texture, the regulatory table) and the
// manifest bundle naming them into the package's resource folder. Built, not kept in samples/,
// since they hold pictures and a font.
#include <cstdio>
#include <string>

#include "app/programs/PackageWriter.h"
#include "engine/assets/Texture.h"
#include "engine/codec/JsonReader.h"

namespace {

engine::Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sampleuipack PACKAGE_DIR FONT_FILE\n");
        return 2;
    }
    auto font = engine::FileSystem::readAllBytes(argv[2]);
    if (!font) {
        std::fprintf(stderr, "sampleuipack: cannot read %s\n", argv[2]);
        return 1;
    }
    samples::PackageWriter package("sampleuipack",
                                   std::string(argv[1]) + "/MMOResources/" + samples::kPlatform);
    engine::Texture picture(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.setPixel(x, y, {220, 160, 60, 255});
    auto sprites = *engine::JsonReader::parse(
        R"([{"name": "white", "x": 0, "y": 0, "width": 4, "height": 4}])");
    bool ok = true;
    for (const char* atlas : {"common", "icon", "fightnumber", "emoj", "gamelogin", "mainview"}) {
        ok = ok && package.bundle(std::string("atlasnew/") + atlas, atlas,
                                  engine::AssetKind::SpriteAtlas, picture.encodeToPng(), sprites);
    }
    for (const char* name : {"heiti_font", "hkyt_font"})
        ok = ok &&
             package.bundle(std::string("ui/font/") + name, name, engine::AssetKind::Font, *font);
    ok = ok && package.bundle("shader", "UI/Gray", engine::AssetKind::Shader, bytesOf("ui"));
    ok = ok && package.bundle("effects/texture/glow_185", "glow_185", engine::AssetKind::Texture,
                              picture.encodeToPng());
    // No platform of the sample shows a regulatory logo.
    ok = ok &&
         package.bundle("ui/lang/banhao_cfg", "banhao_cfg", engine::AssetKind::Text, bytesOf("{}"));
    return ok && package.manifest() ? 0 : 1;
}
