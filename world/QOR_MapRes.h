#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class MapData;

// The map cache: every map file is read once per run and kept by its real map identifier.
class QOR_MapRes {
  public:
    static QOR_MapRes& getInstace();
    // An empty cache (tests).
    static void reset();

    // Keyed by mapData->mapId; replaces an earlier entry of that identifier.
    void addMapData(std::shared_ptr<MapData> mapData);
    // Null when absent.
    std::shared_ptr<MapData> getMapData(std::int32_t mapId) const;

  private:
    std::unordered_map<std::int32_t, std::shared_ptr<MapData>> _mapDataDic;
};
