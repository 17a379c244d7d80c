#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"

// Collects the log lines written while it lives, with the echo to stderr off.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<engine::LogType> types;
    // The lines logged as errors.
    std::vector<std::string> errors;

  private:
    std::size_t listener_ = 0;
};
