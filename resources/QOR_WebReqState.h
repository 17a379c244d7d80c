#pragma once

#include <cstddef>
#include <memory>

#include "engine/web/HttpDownload.h"

// One transfer of QOR_HttpHelper: the engine's download that writes the target file (it copies
// the body in blocks itself), and whether this transfer made the marker beside it.
struct QOR_WebReqState {
    static constexpr std::size_t BufferSize = 1024;

    std::unique_ptr<engine::HttpDownload> fs;
    bool tmp = false;
};
