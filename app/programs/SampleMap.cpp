// samplemap RESOURCE_DIR SCENE_ID WIDTH HEIGHT: writes a walkable sample map of WIDTH x HEIGHT
// map pixels for the scene (the map file, the mini map and every slice) under
// RESOURCE_DIR/maps/sSCENE_ID. A ring of blocked cells marks the edge; the slices are a
// chequer of greens, so the streaming renderer's work shows in a picture.
#include <webp/encode.h>

#include <cstdio>
#include <string>

#include "engine/core/Color32.h"
#include "engine/storage/FileSystem.h"
#include "world/MapData.h"
#include "world/QOR_MapConfig.h"

namespace {

constexpr int kCell = 30;
// Slice pictures smaller than 256 x 256 pixels are shown blank.
constexpr int kSlicePixels = 256;
constexpr int kMiniPixels = 128;

bool writeWebp(const std::string& path, const std::vector<engine::Color32>& pixels, int size) {
    std::uint8_t* out = nullptr;
    const std::size_t length = WebPEncodeLosslessRGBA(
        reinterpret_cast<const std::uint8_t*>(pixels.data()), size, size, size * 4, &out);
    const bool written = length > 0 && engine::FileSystem::writeAllBytes(
                                           path, engine::ByteView(out, length));
    WebPFree(out);
    return written;
}

std::vector<engine::Color32> fill(int size, engine::Color32 colour) {
    return std::vector<engine::Color32>(static_cast<std::size_t>(size) * size, colour);
}

MapData buildMap(int scene, int width, int height) {
    MapData map;
    map.mapId = scene;
    map.cellWidth = kCell;
    map.cellHeight = kCell;
    map.gridXNum = width / kCell;
    map.gridYNum = height / kCell;
    map.gridWidth = width;
    map.gridHeight = height;
    map.gridData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, 0));
    map.areaData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, 1));
    for (int row = 0; row < map.gridYNum; ++row) {
        for (int column = 0; column < map.gridXNum; ++column) {
            const bool edge = row == 0 || column == 0 || row == map.gridYNum - 1 ||
                              column == map.gridXNum - 1;
            if (edge) map.setFlag(column, row, 1 << eBlock);
        }
    }
    // Two triangles over the walkable inside, in world units.
    const float left = kCell * 0.01f;
    const float bottom = kCell * 0.01f;
    const float right = (map.gridXNum - 1) * kCell * 0.01f;
    const float top = (map.gridYNum - 1) * kCell * 0.01f;
    map.cellVector.emplace_back(engine::Vector2{left, bottom}, engine::Vector2{right, bottom},
                                engine::Vector2{right, top});
    map.cellVector.emplace_back(engine::Vector2{left, bottom}, engine::Vector2{right, top},
                                engine::Vector2{left, top});
    map.cellVector[0].links() = {-1, -1, 1};
    map.cellVector[1].links() = {0, -1, -1};
    return map;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: samplemap RESOURCE_DIR SCENE_ID WIDTH HEIGHT\n");
        return 2;
    }
    const std::string id = argv[2];
    const int scene = std::stoi(id);
    const MapData map = buildMap(scene, std::stoi(argv[3]), std::stoi(argv[4]));
    const std::string folder = std::string(argv[1]) + "/maps/s" + id;
    engine::FileSystem::makeDirectories(folder);
    if (!map.save(folder + "/s" + id + ".mpt")) return 1;
    if (!writeWebp(folder + "/s" + id + "_s.webp", fill(kMiniPixels, {60, 120, 60, 255}),
                   kMiniPixels))
        return 1;
    QOR_MapConfig::updateMapData(map);
    for (int row = 0; row < QOR_MapConfig::imageRow; ++row) {
        for (int column = 0; column < QOR_MapConfig::imageCol; ++column) {
            const bool dark = (row + column) % 2 == 0;
            const engine::Color32 colour = dark ? engine::Color32{48, 96, 40, 255}
                                                : engine::Color32{72, 140, 60, 255};
            const std::string name = folder + "/s" + id + "_" + std::to_string(row) + "_" +
                                     std::to_string(column) + ".webp";
            if (!writeWebp(name, fill(kSlicePixels, colour), kSlicePixels)) return 1;
        }
    }
    return 0;
}
