#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/codec/JsonReader.h"

// One sound request: the identifier, its record (a built-in login record or the "sound_cfg"
// row) and the owner that asked for it. The record's fields are read once, when it is built.
class QOR_AudioVo {
  public:
    explicit QOR_AudioVo(std::string id, std::string ownerId = {});

    const std::string& id() const { return id_; }

    // Null without a record, also for a row that was refused as malformed.
    std::shared_ptr<const engine::Json> config;
    std::string ownerId;

    bool hasConfig() const { return config != nullptr; }
    // Draws anew on every read.
    bool canPlay() const;
    int kind() const { return kind_; }
    int player_id() const { return player_id_; }
    bool loop() const { return loop_; }
    bool unique() const { return unique_; }
    float delay_time() const { return delay_time_; }
    int minDistance() const { return minDistance_; }
    int maxDistance() const { return maxDistance_; }
    int px() const { return px_; }
    int py() const { return py_; }
    const std::string& fileName() const { return fileName_; }
    // "audio/" and the file name, kept in the string cache.
    const std::string& path() const;

    // Restarts the draws of canPlay from a known seed (tests).
    static void seedRandom(std::uint32_t seed);

  private:
    static std::shared_ptr<const engine::Json> recordOf(const std::string& id);
    void readFields();

    std::string id_;
    std::string fileName_;
    int play_rate_ = 0;
    int kind_ = 0;
    int player_id_ = 0;
    bool loop_ = false;
    bool unique_ = false;
    float delay_time_ = 0;
    int minDistance_ = 0;
    int maxDistance_ = 0;
    int px_ = 0;
    int py_ = 0;
};
