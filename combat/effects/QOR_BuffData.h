#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/JsonReader.h"

// One buff on a living entity, with its display settings from "buff_cfg". Main thread only.
class QOR_BuffData {
  public:
    std::int64_t attackor = 0;
    // The duration in seconds as the add event gave it.
    std::int32_t lask_tick = 0;
    // Real time of initData.
    float s_time = 0;

    void initData(std::int32_t id, std::int32_t last_tick);

    std::int32_t buffId() const { return _buffId; }
    // Looks the row up again.
    void buffId(std::int32_t id);

    // Read from the row at every call; 0 or null without one.
    std::int32_t show_sort() const;
    std::optional<std::string> effect() const;
    std::int32_t effectShowEveryOne() const;

    // Whole seconds left on real time, never negative.
    std::int32_t leftTime() const;

    // By rising show_sort, then by rising buff id.
    static std::vector<std::shared_ptr<QOR_BuffData>>& sort(
        std::vector<std::shared_ptr<QOR_BuffData>>& list);

  private:
    std::int32_t _buffId = 0;
    std::shared_ptr<const engine::Json> _config;
};
