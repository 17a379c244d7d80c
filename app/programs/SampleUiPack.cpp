// sampleuipack PACKAGE_DIR FONT_FILE: writes the UI bundles that the preload step fetches (the
// shared atlases, the two fonts, the shader bundle) into the package's resource folder. Built,
// not kept in samples/, since they hold pictures and a font.
#include <cstdio>
#include <string>

#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/codec/JsonReader.h"
#include "engine/storage/FileSystem.h"

namespace {

bool writeBundle(const std::string& folder, const std::string& name, const std::string& asset,
                 engine::AssetKind kind, engine::Bytes data, engine::Json sprites = {}) {
    engine::BundleSource source;
    source.name = name;
    source.assets = {{asset, kind, std::move(data), std::move(sprites)}};
    std::string error;
    auto packed = engine::BundlePacker::pack(source, &error);
    if (!packed) {
        std::fprintf(stderr, "sampleuipack: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    std::string path = folder + "/" + name;
    engine::FileSystem::makeDirectories(path.substr(0, path.rfind('/')));
    return engine::FileSystem::writeAllBytes(path, *packed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sampleuipack PACKAGE_DIR FONT_FILE\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/MMOResources/Android";
    auto font = engine::FileSystem::readAllBytes(argv[2]);
    if (!font) {
        std::fprintf(stderr, "sampleuipack: cannot read %s\n", argv[2]);
        return 1;
    }
    engine::Texture picture(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.setPixel(x, y, {220, 160, 60, 255});
    auto sprites = *engine::JsonReader::parse(
        R"([{"name": "white", "x": 0, "y": 0, "width": 4, "height": 4}])");
    bool ok = true;
    for (const char* atlas : {"common", "icon", "fightnumber", "emoj", "gamelogin", "mainview"}) {
        ok = ok && writeBundle(folder, std::string("atlasnew/") + atlas, atlas,
                               engine::AssetKind::SpriteAtlas, picture.encodeToPng(), sprites);
    }
    for (const char* name : {"heiti_font", "hkyt_font"})
        ok = ok && writeBundle(folder, std::string("ui/font/") + name, name,
                               engine::AssetKind::Font, *font);
    engine::Bytes shader{'u', 'i'};
    ok = ok && writeBundle(folder, "shader", "UI/Gray", engine::AssetKind::Shader, shader);
    return ok ? 0 : 1;
}
