/*
 * Holds map data in a singleton made on first use, through shared pointers, so data a caller still
 * holds outlives its replacement here and a reset.
 */
#include "world/QOR_MapRes.h"

#include <utility>

#include "world/MapData.h"

namespace {

std::unique_ptr<QOR_MapRes>& instanceSlot() {
    static std::unique_ptr<QOR_MapRes> slot;
    return slot;
}

}  // namespace

QOR_MapRes& QOR_MapRes::getInstace() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<QOR_MapRes>();
    return *slot;
}

void QOR_MapRes::reset() {
    instanceSlot().reset();
}

void QOR_MapRes::addMapData(std::shared_ptr<MapData> mapData) {
    if (!mapData) return;
    // Read before the move below, which leaves mapData null.
    const std::int32_t id = mapData->mapId;
    _mapDataDic[id] = std::move(mapData);
}

std::shared_ptr<MapData> QOR_MapRes::getMapData(std::int32_t mapId) const {
    auto found = _mapDataDic.find(mapId);
    return found == _mapDataDic.end() ? nullptr : found->second;
}
