// sampleuipack PACKAGE_DIR FONT_FILE: writes the bundles that the start-up fetches (the shared
// atlases, the two fonts, the shader bundle, the glow texture, the regulatory table), the
// common message box, the entities' head container and the manifest bundle naming them into the
// package's resource folder, and the loading screen's pictures beside them. Built, not kept in
// samples/, since they hold pictures and a font.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/programs/PackageWriter.h"
#include "engine/assets/Texture.h"
#include "engine/codec/JsonReader.h"

namespace {

engine::Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The common message box: its message and its two buttons with their captions.
constexpr std::string_view kTipPanel = R"({"name": "vexacommontipspanel", "layer": 5,
 "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [1280, 720]}},
  {"class": "engine.ui.Canvas"}],
 "children": [{"name": "Center", "layer": 5,
  "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [560, 300]}}],
  "children": [{"name": "Bg", "layer": 5,
   "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [560, 300]}},
    {"class": "engine.ui.Image", "fields": {"color": [0.1, 0.1, 0.16, 0.92]}}],
   "children": [
    {"name": "LblDes", "layer": 5, "position": [0, 50, 0],
     "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [500, 140]}},
      {"class": "engine.ui.Text", "fields": {"fontSize": 24, "color": [1, 1, 1, 1],
       "raycastTarget": false}}]},
    {"name": "IgnoredLayout", "layer": 5,
     "components": [{"class": "engine.ui.RectTransform"}],
     "children": [
      {"name": "BtnClose", "layer": 5, "position": [250, 120, 0],
       "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [40, 40]}},
        {"class": "engine.ui.Image", "fields": {"color": [0.6, 0.2, 0.2, 1]}}]},
      {"name": "BtnList", "layer": 5,
       "components": [{"class": "engine.ui.RectTransform"}],
       "children": [
        {"name": "BtnConfirm", "layer": 5, "position": [-110, -90, 0],
         "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [180, 56]}},
          {"class": "engine.ui.Image", "fields": {"color": [0.85, 0.6, 0.2, 1]}}],
         "children": [{"name": "Text", "layer": 5,
          "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [180, 56]}},
           {"class": "engine.ui.Text", "fields": {"fontSize": 22, "color": [1, 1, 1, 1],
            "raycastTarget": false}}]}]},
        {"name": "BtnCancel", "layer": 5, "position": [110, -90, 0],
         "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [180, 56]}},
          {"class": "engine.ui.Image", "fields": {"color": [0.35, 0.35, 0.4, 1]}}],
         "children": [{"name": "Text", "layer": 5,
          "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [180, 56]}},
           {"class": "engine.ui.Text", "fields": {"fontSize": 22, "color": [1, 1, 1, 1],
            "raycastTarget": false}}]}]}]}]}]}]}]})";

// The head of every entity, in world space over its name point: the name row, the pop bubble,
// the boss-hate icon and the HP bar with its rolling back bar.
constexpr std::string_view kHeadContainer = R"({"name": "headContainer", "layer": 5,
 "children": [
  {"name": "Canvas", "layer": 5, "scale": [0.01, 0.01, 0.01],
   "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [200, 60]}},
    {"class": "engine.ui.Canvas", "fields": {"renderMode": 2}}],
   "children": [
    {"name": "Content", "layer": 5,
     "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [200, 60]}}],
     "children": [
      {"name": "nameAndStage", "layer": 5, "position": [0, 10, 0],
       "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [200, 26]}}],
       "children": [{"name": "nameLabel", "layer": 5,
        "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [200, 26]}},
         {"class": "engine.ui.Text", "fields": {"fontSize": 20, "color": [1, 1, 1, 1],
          "raycastTarget": false}}]}]},
      {"name": "BossHateImg", "layer": 5, "position": [0, 40, 0], "active": false,
       "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [24, 24]}},
        {"class": "engine.ui.Image", "fields": {"raycastTarget": false}}]}]},
    {"name": "Pop", "layer": 5, "position": [0, 70, 0], "active": false,
     "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [220, 40]}},
      {"class": "engine.ui.Image", "fields": {"color": [1, 1, 1, 0.9], "raycastTarget": false}}],
     "children": [{"name": "Text", "layer": 5,
      "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [210, 36]}},
       {"class": "engine.ui.Text", "fields": {"fontSize": 18, "color": [0.1, 0.1, 0.1, 1],
        "raycastTarget": false}}]}]}]},
  {"name": "RoleHp", "layer": 5, "scale": [0.01, 0.01, 0.01],
   "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [100, 10]}},
    {"class": "engine.ui.Canvas", "fields": {"renderMode": 2}}],
   "children": [{"name": "Hp", "layer": 5,
    "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [100, 10]}},
     {"class": "engine.ui.Image", "fields": {"color": [0.1, 0.1, 0.1, 0.8],
      "raycastTarget": false}}],
    "children": [
     {"name": "ReduceHp", "layer": 5,
      "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [96, 6]}},
       {"class": "engine.ui.Image", "fields": {"color": [0.95, 0.85, 0.3, 1], "type": 2,
        "fillMethod": 0, "fillAmount": 1, "raycastTarget": false}}]},
     {"name": "NowHp", "layer": 5,
      "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [96, 6]}},
       {"class": "engine.ui.Image", "fields": {"color": [0.86, 0.12, 0.12, 1], "type": 2,
        "fillMethod": 0, "fillAmount": 1, "raycastTarget": false}}]}]}]}]})";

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
    ok = ok && package.bundle("ui/panelpref/vexacommontipspanel", "vexacommontipspanel",
                              engine::AssetKind::Prefab, bytesOf(kTipPanel));
    ok = ok && package.bundle("ui/itempref/headcontainer", "headContainer",
                              engine::AssetKind::Prefab, bytesOf(kHeadContainer));
    // The loading screen's pictures, taken from the package when the downloads lack them.
    engine::Texture loading(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            loading.setPixel(x, y, {20, 24, static_cast<std::uint8_t>(40 + y * 2), 255});
    const engine::Bytes jpeg = loading.encodeToJpg();
    const std::string pictures =
        std::string(argv[1]) + "/MMOResources/" + samples::kPlatform + "/images/loading/";
    engine::FileSystem::makeDirectories(pictures);
    for (int n = 1; n <= 7; ++n) {
        ok = ok && engine::FileSystem::writeAllBytes(
                       pictures + "loading" + std::to_string(n) + ".jpg", jpeg);
    }
    ok = ok && engine::FileSystem::writeAllBytes(pictures + "login_bg.jpg", jpeg);
    return ok && package.manifest() ? 0 : 1;
}
