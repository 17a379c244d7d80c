#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/codec/JsonReader.h"
#include "engine/core/Vector3.h"
#include "entities/core/RideState.h"

// A hanger's "player_hanger_cfg" row: its bundle, its model and where it hangs in each riding
// state.
class QOR_PlayerEffectData {
  public:
    struct PosData {
        engine::Vector3 pos;
        // Euler angles in whole degrees.
        engine::Vector3 rot;
        std::optional<std::string> bone;
    };

    explicit QOR_PlayerEffectData(std::string sid);

    const std::string& srcId() const { return _srcId; }
    std::optional<std::string> fileName() const;
    // The bundle's folder.
    std::optional<std::string> typeString() const;
    std::optional<std::string> modelName() const;
    // All zero and no bone for the states without a placement.
    PosData getPosData(RideState state) const;

    std::shared_ptr<const engine::Json> _config;
    std::string _srcId;
    std::int32_t type = 0;

  private:
    const engine::Json* row() const;
};
