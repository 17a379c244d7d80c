// sampleuipack PACKAGE_DIR FONT_FILE [LANGUAGE_FILE...]: writes the bundles that the start-up
// fetches (the shared atlases, the two fonts, the shader bundle, the glow texture, the
// regulatory table, the language files), the common message box, the regulatory plate, the
// entities' head container and the manifest bundle naming them into the package's resource
// folder, and the loading screen's pictures beside them. Built, not kept in samples/, since
// they hold pictures and a font.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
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

// The regulatory plate under the login scene's background: the text the account service gives.
constexpr std::string_view kPlatePanel = R"({"name": "vexabanhaopanel", "layer": 5,
 "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [1280, 40]}}],
 "children": [{"name": "BanhaoText", "layer": 5,
  "components": [{"class": "engine.ui.RectTransform", "fields": {"sizeDelta": [1200, 36]}},
   {"class": "engine.ui.Text", "fields": {"fontSize": 16, "color": [0.85, 0.85, 0.85, 1],
    "alignment": 4, "raycastTarget": false}}]}]})";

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

// The combat numbers' glyphs, 3 x 5 cells from the top row down: the digits, then "-" and "+".
constexpr const char* kGlyphs[12] = {"111101101101111", "010110010010111", "111001111100111",
                                     "111001111001111", "101101111001001", "111100111001111",
                                     "111100111101111", "111001010010010", "111101111101111",
                                     "111101111001111", "000000111000000", "000010111010000"};
constexpr int kGlyphScale = 4;
constexpr int kCell = 32;

struct NumberStyle {
    const char* prefix;
    engine::Color32 colour;
};

// The floating texts' number sets by attack source, each in its own colour, and the marks
// (dodge, critical, jump dodge) as plain badges.
constexpr NumberStyle kNumberStyles[] = {
    {"sh_", {235, 60, 50, 255}},     {"dfsh_", {255, 220, 90, 255}},
    {"wxsh_", {120, 200, 255, 255}}, {"znsh_", {200, 130, 255, 255}},
    {"jy_", {130, 230, 110, 255}},   {"smhf_", {90, 230, 120, 255}}};
constexpr NumberStyle kMarks[] = {
    {"sh_sb", {200, 200, 200, 255}},   {"dfsh_sb", {200, 200, 200, 255}},
    {"bjsh_bj", {255, 140, 30, 255}},  {"wxsh_lb", {120, 200, 255, 255}},
    {"znsh_xj", {200, 130, 255, 255}}, {"jy", {130, 230, 110, 255}},
    {"hdcri", {240, 240, 120, 255}},   {"tiaoshan", {180, 220, 240, 255}}};

void drawGlyph(engine::Texture& atlas, int left, int top, const char* glyph,
               engine::Color32 colour) {
    for (int cell = 0; cell < 15; ++cell) {
        if (glyph[cell] != '1') continue;
        for (int dy = 0; dy < kGlyphScale; ++dy)
            for (int dx = 0; dx < kGlyphScale; ++dx)
                atlas.setPixel(left + 10 + (cell % 3) * kGlyphScale + dx,
                               top + 6 + (cell / 3) * kGlyphScale + dy, colour);
    }
}

// One row per number set (its ten digits, then its sign where it has one), then a row of
// marks two cells wide; the picture as PNG.
engine::Bytes fightNumbers(engine::Json& sprites) {
    constexpr int kColumns = 16;
    const int rows = static_cast<int>(std::size(kNumberStyles)) + 1;
    engine::Texture atlas(kColumns * kCell, rows * kCell);
    auto add = [&](std::string name, int column, int row, int width) {
        sprites.push_back({{"name", std::move(name)},
                           {"x", column * kCell},
                           {"y", row * kCell},
                           {"width", width * kCell},
                           {"height", kCell}});
    };
    for (int row = 0; row < rows - 1; ++row) {
        const NumberStyle& style = kNumberStyles[row];
        for (int digit = 0; digit < 10; ++digit) {
            drawGlyph(atlas, digit * kCell, row * kCell, kGlyphs[digit], style.colour);
            add(style.prefix + std::to_string(digit), digit, row, 1);
        }
        const std::string prefix = style.prefix;
        const int sign = prefix == "sh_" ? 10 : prefix == "smhf_" ? 11 : -1;
        if (sign < 0) continue;
        drawGlyph(atlas, 10 * kCell, row * kCell, kGlyphs[sign], style.colour);
        add(prefix + (sign == 10 ? "-" : "+"), 10, row, 1);
    }
    for (int mark = 0; mark < static_cast<int>(std::size(kMarks)); ++mark) {
        for (int y = 4; y < kCell - 4; ++y)
            for (int x = 2; x < 2 * kCell - 2; ++x)
                atlas.setPixel(mark * 2 * kCell + x, (rows - 1) * kCell + y, kMarks[mark].colour);
        add(kMarks[mark].prefix, mark * 2, rows - 1, 2);
    }
    return atlas.encodeToPng();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sampleuipack PACKAGE_DIR FONT_FILE [LANGUAGE_FILE...]\n");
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
    for (const char* atlas : {"common", "icon", "emoj", "gamelogin", "mainview"}) {
        ok = ok && package.bundle(std::string("atlasnew/") + atlas, atlas,
                                  engine::AssetKind::SpriteAtlas, picture.encodeToPng(), sprites);
    }
    auto numbers = engine::Json::array();
    engine::Bytes fight = fightNumbers(numbers);
    ok = ok && package.bundle("atlasnew/fightnumber", "fightnumber", engine::AssetKind::SpriteAtlas,
                              std::move(fight), std::move(numbers));
    for (const char* name : {"heiti_font", "hkyt_font"})
        ok = ok &&
             package.bundle(std::string("ui/font/") + name, name, engine::AssetKind::Font, *font);
    // The UI's grey look and the models' hit flash.
    ok = ok &&
         package.bundle(
             "shader",
             {{"UI/Gray", engine::AssetKind::Shader, bytesOf("ui"), {}},
              {"Custom/DiffuseRimlight", engine::AssetKind::Shader, bytesOf("rim light"), {}}});
    ok = ok && package.bundle("effects/texture/glow_185", "glow_185", engine::AssetKind::Texture,
                              picture.encodeToPng());
    // No platform of the sample shows a regulatory logo.
    ok = ok &&
         package.bundle("ui/lang/banhao_cfg", "banhao_cfg", engine::AssetKind::Text, bytesOf("{}"));
    ok = ok && package.bundle("ui/panelpref/vexacommontipspanel", "vexacommontipspanel",
                              engine::AssetKind::Prefab, bytesOf(kTipPanel));
    ok = ok && package.bundle("ui/panelpref/vexabanhaopanel", "vexabanhaopanel",
                              engine::AssetKind::Prefab, bytesOf(kPlatePanel));
    ok = ok && package.bundle("ui/itempref/headcontainer", "headContainer",
                              engine::AssetKind::Prefab, bytesOf(kHeadContainer));
    // Each language file (lines of a source text and its translation) as the bundle
    // "ui/lang/" and its name, holding it as the text asset of that name.
    for (int i = 3; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        auto text = engine::FileSystem::readAllBytes(file);
        if (!text) {
            std::fprintf(stderr, "sampleuipack: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string name = file.stem().string();
        ok = ok && package.bundle("ui/lang/" + name, name, engine::AssetKind::Text, *text);
    }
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
