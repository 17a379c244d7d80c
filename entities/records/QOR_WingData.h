#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "entities/records/S2CUpdateDescCmd.h"

// A wing (Wing) or back ornament (BeiShi) that a player or follower wears.
class QOR_WingData {
  public:
    QOR_WingData(std::int32_t wingid, S2CUpdateDescCmd type) : _wingId(wingid), _wingType(type) {}

    std::int32_t wingId() const { return _wingId; }
    S2CUpdateDescCmd wingType() const { return _wingType; }
    // The model name of the wing or back-ornament table; none for other types.
    std::optional<std::string> srcId() const;
    std::optional<std::string> filePath() const { return srcId(); }
    std::optional<std::string> getWingPoint(std::int32_t gender) const;
    engine::Vector3 pos() const { return {0, 0, 0}; }
    // Wings carry no extra effects.
    std::vector<std::int32_t> getEffects() const { return {}; }

  private:
    std::int32_t _wingId;
    S2CUpdateDescCmd _wingType;
};
