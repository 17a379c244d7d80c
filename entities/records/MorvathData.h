/*
 * Holds one id, fixed at construction, and derives the model name from it on each request. The
 * attachment point and the offset are constants, whatever argument is passed.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Vector3.h"

// A worn model, named from the sword table.
class MorvathData {
  public:
    explicit MorvathData(std::int32_t morvathId) : _morvathId(morvathId) {}

    std::int32_t morvathId() const { return _morvathId; }
    std::optional<std::string> srcId() const;
    std::optional<std::string> filePath() const { return srcId(); }
    std::string getMorvathPoint(std::int32_t) const { return "root"; }
    engine::Vector3 pos() const { return {0, 0, 0}; }

  private:
    std::int32_t _morvathId;
};
