#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Bytes.h"
#include "engine/core/Delegate.h"
#include "engine/storage/ZipArchive.h"

// Unpacks a zip archive held in memory a time slice per call, so that a large archive can be
// unpacked during play without stalling a frame. Every file goes to the callback under its bare
// file name. Main thread only.
class ZipManager {
  public:
    using zipOutDelegate =
        engine::Delegate<void(const std::string& fileName, const engine::Bytes& bytes)>;

    static constexpr double kSliceSeconds = 0.01;
    static constexpr std::size_t kReadChunk = 512;

    static ZipManager& getInstance();

    // Replaces the archive in progress; reads nothing yet. False (logged) when the bytes are not
    // a zip archive.
    bool decompress(std::shared_ptr<const engine::Bytes> datas, zipOutDelegate opFun);
    // 1 when the archive is done (or none is in progress), 0 when there is more to do.
    std::int32_t onEnterFrame();

    bool busy() const { return s != nullptr; }

  private:
    // Hands the entry over, unless it is a folder or damaged.
    void handOver(std::size_t index);
    void finish();

    zipOutDelegate opFun;
    std::unique_ptr<engine::ZipArchive> s;
    std::size_t next = 0;
};
