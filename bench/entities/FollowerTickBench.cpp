#include <benchmark/benchmark.h>

#include <memory>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/PetData.h"
#include "entities/records/UsData.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

// One "default" tick with N followers, four to a master, spread so that some stand, some
// follow and some teleport: every follower runs its follow rule with a registry lookup of its
// master. The follow rule searches no path, so the cost per follower stays flat.
void BM_DefaultTickWithFollowers(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Random::seed(56);
    QOR_FrameTimerManager::clear();
    ThingUtil::reset();
    QOR_MapConfig::M_width = 40;
    QOR_MapConfig::M_height = 40;
    QOR_SceneRange::updateViewRange(0, 0);
    const auto count = static_cast<std::int64_t>(state.range(0));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t masterId = 100000 + i / 4;
        if (i % 4 == 0) {
            auto master = std::make_shared<UsData>();
            master->roleId = masterId;
            master->kind = AnKind::PLAYER;
            master->px = static_cast<float>(i % 30);
            master->py = static_cast<float>(i / 30 % 30);
            ThingUtil::instance().addUser(master)->loadState = 2;
        }
        auto record = std::make_shared<PetData>();
        record->roleId = i + 1;
        record->followType(i % 2 == 0 ? PetData::kPet : PetData::kSpiritBeast);
        record->master_id(masterId);
        record->spd(1);
        record->px = static_cast<float>(i % 30) + static_cast<float>(i % 4) * 4;
        record->py = static_cast<float>(i / 30 % 30);
        auto thing = ThingUtil::instance().addPet(record);
        thing->loadState = 2;
        thing->rotTime = 0;
    }
    QOR_FrameTimerManager::frameHandle();
    for (auto _ : state) QOR_FrameTimerManager::frameHandle();
    state.counters["followers"] = static_cast<double>(count);
    ThingUtil::reset();
    PlayerData::reset();
    engine::MainLoop::reset();
    QOR_FrameTimerManager::clear();
    QOR_SceneRange::reset();
}
BENCHMARK(BM_DefaultTickWithFollowers)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
