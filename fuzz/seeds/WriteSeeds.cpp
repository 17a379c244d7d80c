// Writes the seed corpus of every fuzz target from the project's own writers:
//   write_seeds OUTPUT_FOLDER
// Each target's seeds go to OUTPUT_FOLDER/<target>/.
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/JpegCodec.h"
#include "engine/assets/PngCodec.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ProtectedStore.h"
#include "engine/storage/ZipWriter.h"
#include "net/ByteBuffer.h"
#include "net/Gate2CltProtocol.h"
#include "net/PacketEncryptor.h"
#include "support/TestPackWriter.h"
#include "world/MptWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;

// One target's folder below the output root, created on construction. Each put writes one file
// into it, and a failed write throws, which main reports before it ends the run.
class SeedFolder {
  public:
    SeedFolder(const fs::path& root, const std::string& target) : folder_(root / target) {
        fs::create_directories(folder_);
    }
    void put(const std::string& name, const Bytes& bytes) const {
        if (!engine::FileSystem::writeAllBytes(folder_ / name, bytes))
            throw std::runtime_error("cannot write seed " + name);
    }
    void put(const std::string& name, std::string_view text) const {
        put(name, Bytes(text.begin(), text.end()));
    }
    // The first byte picks the decoder in targets that hold several.
    void put(const std::string& name, std::uint8_t selector, const Bytes& bytes) const {
        // Braces make a buffer holding this one byte. Selector 1 with bytes 7 and 8 is written as
        // 1, 7, 8.
        Bytes selected{selector};
        selected.insert(selected.end(), bytes.begin(), bytes.end());
        put(name, selected);
    }

  private:
    fs::path folder_;
};

Bytes toBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A frame as the gateway sends it: type, random key byte, little-endian length, scrambled body.
void appendGatewayFrame(Bytes& out, Gate2CltProtocol type, std::uint8_t random, Bytes body) {
    const PacketEncryptor encryptor;
    const auto size = static_cast<std::uint16_t>(body.size());
    // The decrypting call does the scrambling, which relies on a second pass with the same key
    // restoring the body. The key is made from the random byte and the length, so both must be the
    // ones written in the header below.
    encryptor.DecryptGatePacket(body, encryptor.DecrpytGateKey(random, size));
    // Four header bytes, length low byte first: a body of 300 bytes is written as 44, then 1. An
    // empty body leaves the header alone.
    out.insert(out.end(), {static_cast<std::uint8_t>(type), random, static_cast<std::uint8_t>(size),
                           static_cast<std::uint8_t>(size >> 8)});
    out.insert(out.end(), body.begin(), body.end());
}

// A two-byte id, a four-byte value and a string, in the encodings of ByteBuffer.
Bytes scriptBody(std::uint16_t id, std::int32_t value, std::string_view text) {
    ByteBuffer buffer;
    buffer.WriteUShort(id);
    buffer.WriteInt(value);
    buffer.WriteString(text);
    return buffer.CloneBytes();
}

void gatewaySeeds(const fs::path& root) {
    const SeedFolder seeds(root, "gateway_frames");
    Bytes stream;
    appendGatewayFrame(stream, Gate2CltProtocol::eLuaPacket, 7, scriptBody(1, 42, "hello"));
    appendGatewayFrame(stream, Gate2CltProtocol::eRawPacket, 200, scriptBody(3, -1, ""));
    seeds.put("two-frames", stream);
    // The stream is extended, not restarted, so the next seed begins with the two frames already
    // saved.
    appendGatewayFrame(stream, Gate2CltProtocol::ePong, 1, {});
    appendGatewayFrame(stream, Gate2CltProtocol::eServerCode, 9, {0, 0, 0, 5});
    seeds.put("four-frames", stream);
    // Nine bytes are the first header and five bytes of its body, so the cut falls inside the
    // value that follows the id.
    seeds.put("cut-frame", Bytes(stream.begin(), stream.begin() + 9));
}

void packetBodySeeds(const fs::path& root) {
    const SeedFolder seeds(root, "packet_bodies");
    // Ids 1 to 10 match the ten calls that the packet_bodies target registers. Each gets the same
    // integer and string whatever its parameter list, so some bodies do not fit their call.
    // Selector 1 is odd and means a script body there; 0 means a raw one.
    for (std::uint16_t id = 1; id <= 10; ++id)
        seeds.put("script-" + std::to_string(id), 1, scriptBody(id, id * 3, "text"));
    seeds.put("raw", 0, scriptBody(300, 7, "raw"));
}

void mapSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "map_file");
    using mptfixture::Layout;
    const auto map = mptfixture::smallMap();
    const std::pair<Layout, const char*> layouts[] = {{Layout::Old, "old"},
                                                      {Layout::V4112, "4112"},
                                                      {Layout::V4369, "4369"},
                                                      {Layout::V4626, "4626"}};
    // The same map in each layout, so these seeds differ only in how it is encoded.
    for (const auto& [layout, name] : layouts) seeds.put(name, mptfixture::write(map, layout));
}

void packSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "packs");
    // One table is not valid JSON, so asking for each table in turn also meets one that cannot be
    // parsed.
    seeds.put("tables", TestPackWriter()
                            .add("common_cfg", R"({"1": {"id": 1, "value": "5"}})")
                            .add("scenes_cfg", R"({"10": {"name": "town", "jump": [1, 2]}})")
                            .add("broken", "{not json")
                            .pack());
    seeds.put(
        "scripts",
        TestPackWriter().add("core", "function preload() end").add("ui/main", "return {}").pack());
}

void languageSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "language");
    seeds.put("pairs", "确定\nOK\n取消\nCancel\n{0}级\nLevel {0}\n");
    // Starts with a UTF-8 byte order mark, ends its lines with CRLF and stops after a key that has
    // no translation line.
    seeds.put("crlf", "\xEF\xBB\xBF确定\r\nOK\r\n重连\r\n");
}

// A gradient, row by row from y = 0: the pixel at x = 3, y = 2 is 48, 32, 128 with alpha 252. The
// casts wrap from 16 on, beyond the sizes used here.
std::vector<engine::Color32> pixels(int width, int height) {
    std::vector<engine::Color32> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back({static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                           128, static_cast<std::uint8_t>(255 - x)});
    return out;
}

Bytes webp(const std::vector<engine::Color32>& picture, int width, int height) {
    std::uint8_t* output = nullptr;
    // The colours are read as raw bytes, so Color32 must be four bytes in the order red, green,
    // blue, alpha. The stride is in bytes, 32 for a row of 8 pixels.
    const std::size_t size = WebPEncodeLosslessRGBA(
        reinterpret_cast<const std::uint8_t*>(picture.data()), width, height, width * 4, &output);
    // Copied out first, because the encoder allocated the buffer and WebPFree has to release it.
    Bytes bytes(output, output + size);
    WebPFree(output);
    return bytes;
}

// A WAV file of 16-bit samples.
Bytes wav(int channels, int rate, int frames) {
    ByteBuffer buffer;
    // Sample bytes only: 64 mono frames give 128. The header fields below need the low byte first,
    // so they rely on ByteBuffer writing integers that way.
    const auto dataSize = static_cast<std::uint32_t>(frames * channels * 2);
    buffer.WriteBytes(toBytes("RIFF"));
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header make 36, so 128 sample bytes give 164.
    buffer.WriteUInt(36 + dataSize);
    buffer.WriteBytes(toBytes("WAVEfmt "));
    buffer.WriteUInt(16);
    buffer.WriteUShort(1);
    buffer.WriteUShort(static_cast<std::uint16_t>(channels));
    buffer.WriteUInt(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: stereo at 22050 gives 88200 and 4.
    buffer.WriteUInt(static_cast<std::uint32_t>(rate * channels * 2));
    buffer.WriteUShort(static_cast<std::uint16_t>(channels * 2));
    buffer.WriteUShort(16);
    buffer.WriteBytes(toBytes("data"));
    buffer.WriteUInt(dataSize);
    // A rising ramp. The longest sound here has 64 samples and ends at 63 * 97 = 6111; past 337
    // the value would no longer fit 16 bits.
    for (int i = 0; i < frames * channels; ++i)
        buffer.WriteShort(static_cast<std::int16_t>(i * 97));
    return buffer.CloneBytes();
}

void mediaSeeds(const fs::path& root) {
    const SeedFolder pictures(root, "picture");
    const auto picture = pixels(8, 6);
    pictures.put("png", engine::PngCodec::encode(picture, {8, 6}));
    pictures.put("jpeg", engine::JpegCodec::encode(picture, {8, 6}, 80));
    pictures.put("webp", webp(picture, 8, 6));
    const SeedFolder sounds(root, "sound");
    // Both sounds hold 64 samples, as 64 mono frames or 32 stereo ones, so they differ in header
    // and not in data size.
    sounds.put("mono.wav", wav(1, 8000, 64));
    sounds.put("stereo.wav", wav(2, 22050, 32));
}

void bundleSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "bundle");
    const auto picture = pixels(8, 8);
    engine::BundleSource source;
    source.name = "ui/common";
    source.dependencies = {"ui/fonts"};
    // One asset of each of five kinds, so that loading the whole bundle runs each of their
    // decoders. The atlas also carries its sprite list, where sprite a covers a 4 by 4 corner of
    // the 8 by 8 picture.
    source.assets = {
        {"icon", engine::AssetKind::Texture, engine::PngCodec::encode(picture, {8, 8}), {}},
        {"atlas", engine::AssetKind::SpriteAtlas, engine::PngCodec::encode(picture, {8, 8}),
         engine::Json::parse(R"([{"name": "a", "x": 0, "y": 0, "width": 4, "height": 4}])")},
        {"notes", engine::AssetKind::Text, toBytes("some text"), {}},
        {"click", engine::AssetKind::AudioClip, wav(1, 8000, 16), {}},
        {"panel",
         engine::AssetKind::Prefab,
         toBytes(R"({"name": "panel", "components": [], "children": []})"),
         {}}};
    std::string error;
    auto bundle = engine::BundlePacker::pack(source, &error);
    if (!bundle) throw std::runtime_error("seed bundle: " + error);
    seeds.put("assets", *bundle);
    // Repeats the dependency declared above, and lists ui/fonts itself with none.
    const engine::BundleManifest manifest({{"ui/common", {"ui/fonts"}}, {"ui/fonts", {}}});
    auto manifestBundle = engine::BundlePacker::packManifest("Android", manifest, &error);
    if (!manifestBundle) throw std::runtime_error("seed manifest: " + error);
    seeds.put("manifest", *manifestBundle);
}

void zipSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "zip_archive");
    engine::ZipWriter zip;
    zip.addDirectory("lua/");
    zip.addFile("lua/core.lua", std::string_view("function preload() end"));
    zip.addFile("config/a.json", std::string_view(R"({"a": 1})"));
    seeds.put("archive", zip.finish().value());
}

void storeSeeds(const fs::path& root, const fs::path& scratch) {
    const SeedFolder seeds(root, "stores");
    // The stores save below the application's storage folder, so it is pointed at the scratch
    // folder first. Both saves must come before the reads at the end, which pick up the files they
    // wrote.
    engine::Application::setStorageFolder(scratch);
    engine::KeyValueStore::setString("token", "abc");
    engine::KeyValueStore::setInt("count", 3);
    engine::KeyValueStore::setFloat("volume", 0.5f);
    engine::KeyValueStore::save();
    engine::ProtectedStore::setString("token", "secret");
    engine::ProtectedStore::save();
    seeds.put("prefs", 0,
              engine::FileSystem::readAllBytes(scratch / engine::KeyValueStore::kFileName).value());
    seeds.put(
        "protected", 1,
        engine::FileSystem::readAllBytes(scratch / engine::ProtectedStore::kFileName).value());
}

void sceneSeeds(const fs::path& root, const fs::path& samples) {
    const SeedFolder seeds(root, "scene_json");
    // Selectors follow the scene_json target: 0 for a scene, 1 for a template, 2 for an animator.
    // Subfolders are not searched, and a missing scenes folder throws.
    for (const auto& entry : fs::directory_iterator(samples / "scenes"))
        seeds.put(entry.path().filename().string(), 0,
                  engine::FileSystem::readAllBytes(entry.path()).value());
    seeds.put("template", 1, toBytes(R"({"name": "root", "active": true, "components": [],
                          "children": [{"name": "child", "components": []}]})"));
    // The names have to agree: the state plays the clip idle, and the transition tests the
    // parameter action.
    seeds.put("animator", 2, toBytes(R"({
        "parameters": [{"name": "action", "type": "int"}],
        "clips": [{"name": "idle", "length": 1.0, "loop": true,
                   "events": [{"time": 0.5, "function": "OnBeat"}]}],
        "layers": [{"name": "Base Layer", "default": "idle",
                    "states": [{"name": "idle", "clip": "idle"}],
                    "transitions": [{"from": "any", "to": "idle",
                        "conditions": [{"parameter": "action", "mode": "equals", "value": 2}]}]}]})"));
}

void updateListSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "update_lists");
    // The lists vary what a line may look like: three or four fields, a trailing comma, a
    // backslash in the path, LF or CRLF endings and a blank line.
    seeds.put("local-list", "a/b.ab,m1,10,7,\nc\\d.ab,m2,20\r\n\ne.ab,m3,30,4\n");
    seeds.put("package-list", "ui/a.ab?lv2,m1,10\nmaps/m1.mapData,m,10\nconfigs\\c.bin,m2,20\r\n");
    seeds.put("version-line", "1.0.1695,12,http://127.0.0.1/game.apk\n");
    // Opens with a line holding just a number. Of the last two lines, one has 0 in its third field
    // and the other leaves it empty.
    seeds.put("server-list", "104\nlocal_same,a,1\nfresh\\dir\\f,c,5\r\nzero,c,0\nnosize,c,\n");
    seeds.put("level-list", "lv1/a.ab,m1,10\nlv2/b.ab,m2,20\nother/c.ab,m3,30\n");
}

void csvSeeds(const fs::path& root) {
    const SeedFolder seeds(root, "csv");
    // The row with id 1 has a comma inside quotes and the limits of three types: the largest
    // uint64, -128 for sbyte and 255 for byte. The last row fills only id and ok.
    seeds.put("types",
              "\xEF\xBB\xBFid,name,rate,ok,big,small,b,s,u\r\n"
              "int,string,double,boolean,uint64,sbyte,byte,short,ushort\r\n"
              "9,ignored,1,true,1,1,1,1,1\r\n"
              "1,\"a, b\",1.5,TRUE,18446744073709551615,-128,255,-3,7\n"
              "//2,comment,0,false,0,0,0,0,0\r"
              "\n"
              "2,,,1,,,,,\n");
    // An empty line and a line of four empty fields come before the one row with values.
    seeds.put("wide", "a,b,c,d\nint64,uint,long,ulong\n\n,,,\n1,2,3,4\n");
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a step throws and 0 on success. The first exception
// skips the remaining steps.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_seeds OUTPUT_FOLDER SAMPLES_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    // Lies inside the output folder and is removed once all the steps have succeeded.
    const fs::path scratch = root / ".scratch";
    try {
        fs::create_directories(scratch);
        gatewaySeeds(root);
        packetBodySeeds(root);
        mapSeeds(root);
        packSeeds(root);
        languageSeeds(root);
        mediaSeeds(root);
        bundleSeeds(root);
        zipSeeds(root);
        storeSeeds(root, scratch);
        sceneSeeds(root, argv[2]);
        updateListSeeds(root);
        csvSeeds(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_seeds: %s\n", error.what());
        return 1;
    }
    fs::remove_all(scratch);
    return 0;
}
