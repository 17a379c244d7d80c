/*
 * Measures what the map view costs as it pans over a large map. loadedMap writes a map file and a
 * tiny preview picture into a temporary package, points the application at it and drives the
 * loader until its queues are empty. The benchmark then moves the visible range back and forth and
 * times each update. With the timer stopped, it compares the slices held before and after to count
 * the changes.
 */
#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "core/QOR_FrameTimerManager.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/records/RoleData.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "world/MapData.h"
#include "world/MapDraw.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapItem.h"
#include "world/QOR_SceneRange.h"

namespace {

constexpr int kSlices = 60;

// Writes the bytes below the package folder and registers the same relative name with the version
// manager, so that the name and the file on disk belong together.
void inPackage(const std::filesystem::path& root, const std::string& name,
               const engine::Bytes& bytes) {
    const auto path = root / "MMOResources/Android" / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is registered.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    AutoUpdateVo vo;
    vo.file = name;
    vo.md5 = "p";
    FileVersionManager::addFileToInlayDic(vo);
}

// A 60 x 60-slice map of 128-pixel tiles in a temp package, every slice marked deleted so that
// the renderer's own work is measured rather than picture loads.
std::shared_ptr<MapDraw> loadedMap(const std::filesystem::path& root) {
    engine::Log::setEcho(false);
    // Another benchmark's hero would lead the view: this one pans over a map of its own.
    RolePlayer::setHero(nullptr);
    engine::Time::useManualClock();
    engine::Application::setPlatform(engine::Platform::Android);
    engine::Application::setPackageFolder(root);
    LoadManager::reset();
    LoadManager::totalErrorSend = 10;

    MapData map;
    map.mapId = 1;
    map.tileSize = 128;
    map.cellWidth = map.cellHeight = 300;
    map.gridWidth = kSlices * 153;
    // The width is 60 * 153 = 9180 pixels. Dividing by the ratio gives about 17323.4, which the
    // cast cuts to 17323; adding one makes 17324, so the last row of slices isn't cut short.
    map.gridHeight = static_cast<std::int32_t>(kSlices * 153 / 0.5299193) + 1;
    // Whole cells only: 9180 / 300 gives 30 columns and 17324 / 300 gives 57 rows.
    map.gridXNum = map.gridWidth / 300;
    map.gridYNum = map.gridHeight / 300;
    map.gridData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, 0));
    map.areaData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, 1));
    for (int c = 0; c < kSlices; ++c)
        for (int r = 0; r < kSlices; ++r)
            map.delList.push_back({static_cast<float>(c), static_cast<float>(r)});
    // Saving to a scratch file lets the game's own writer set the format; the bytes are then read
    // back and placed in the package.
    const auto scratch = root / "s1.mpt";
    map.save(scratch.string());
    std::ifstream in(scratch, std::ios::binary);
    inPackage(root, "maps/s1/s1.mpt", engine::Bytes(std::istreambuf_iterator<char>(in), {}));

    engine::Texture mini(64, 64);
    std::uint8_t* out = nullptr;
    // The encoder allocates the output and hands it over through out, so it has to be released
    // with WebPFree, after inPackage has written it. The stride is 64 pixels of 4 bytes.
    auto size = WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(mini.pixels().data()),
                                       64, 64, 64 * 4, &out);
    inPackage(root, "maps/s1/s1_s.webp", engine::Bytes(out, out + size));
    WebPFree(out);

    PlayerData::getInstance().data()->scene_id = 1;
    auto draw = std::make_shared<MapDraw>();
    draw->setParent(engine::GameObject::create("map"));
    draw->loadMap(1);
    auto& loader = LoadManager::getInstance();
    // Loads finish in the background, so the loader is pumped until nothing is in flight or
    // waiting. The limit of 200 rounds keeps a load that never ends from hanging the benchmark.
    for (int i = 0; i < 200 && !(loader.loading.empty() && loader.waitForLoading.empty()); ++i) {
        loader.waitForInFlight(10);
        loader.OnFrame();
        std::this_thread::yield();
    }
    QOR_MapConfig::M_width = 16.94f;
    QOR_MapConfig::M_height = 17.98f;
    return draw;
}

// Pans the view across the map and back, `step` world units per call, and counts the slices
// each updateView builds, hides and destroys.
void BM_PanAcrossMap(benchmark::State& state) {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/mapdrawbench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    auto draw = loadedMap(root);
    // Benchmark arguments are whole numbers, so steps are given in hundredths: 306 becomes 3.06.
    const float step = static_cast<float>(state.range(0)) / 100;
    const float right = QOR_MapConfig::width - QOR_MapConfig::M_width / 2;
    // The view's centre stops half a view from the edge, at 16.94 / 2 = 8.47 on the left.
    const float left = QOR_MapConfig::M_width / 2;
    float x = left;
    float direction = 1;
    const float y = QOR_MapConfig::height / 2;
    std::int64_t built = 0, hidden = 0, destroyed = 0, calls = 0;
    std::set<int> before, after;
    for (auto _ : state) {
        x += direction * step;
        // The turn is decided after the step, so the view may lie up to one step past a limit when
        // it is updated.
        if (x > right || x < left) direction = -direction;
        QOR_SceneRange::updateViewRange(x, y);
        draw->updateView(false);

        state.PauseTiming();
        after.clear();
        // If the keys go from 1, 2, 3 to 2, 3, 4, one slice was built and one destroyed. Hidden
        // means inactive and already held a call earlier, so a slice that stays hidden counts
        // again on each call.
        for (const auto& [key, item] : draw->_bitmapDic) {
            after.insert(key);
            if (!before.contains(key)) ++built;
            if (!item->go()->activeSelf() && before.contains(key)) ++hidden;
        }
        for (int key : before)
            if (!after.contains(key)) ++destroyed;
        std::swap(before, after);
        ++calls;
        state.ResumeTiming();
    }
    state.counters["built_per_call"] = static_cast<double>(built) / static_cast<double>(calls);
    state.counters["kept_hidden_per_call"] =
        static_cast<double>(hidden) / static_cast<double>(calls);
    state.counters["destroyed_per_call"] =
        static_cast<double>(destroyed) / static_cast<double>(calls);
    // The map is taken down before the managers it was loaded with are reset, and the folder goes
    // last.
    draw->dispose();
    draw.reset();
    engine::MainLoop::reset();
    LoadManager::reset();
    QOR_FrameTimerManager::clear();
    std::filesystem::remove_all(root);
}
// Steps of 0.5, 3.06 (one slice column) and 9 world units.
BENCHMARK(BM_PanAcrossMap)->Arg(50)->Arg(306)->Arg(900)->Unit(benchmark::kMicrosecond);

}  // namespace
